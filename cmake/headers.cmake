# Each module is seen through the headers it offers and nothing else of the
# tree, so that the build refuses an include across a boundary the layout does
# not allow: the converter sees the platform's interfaces but not their
# implementations, the implementations see nothing of the converter, and the
# program sees nothing of testing/. A target gets an include root of its own
# in the build tree, holding links to the folders (or files) it offers, under
# their usual names ("converter/run.h").

# Offers the headers of folder (a path from the project's root) to target
# with the scope given (PUBLIC, PRIVATE or INTERFACE). With FILES, only the
# files named, for a folder whose sub-folders are modules of their own or
# whose other headers are its own. With ROOT, in the include root of that
# name instead of the target's: for a module that offers some of its headers
# and sees all of them itself.
function(markconv_headers target scope folder)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "ROOT" "FILES")
  if(arg_ROOT)
    set(root ${PROJECT_BINARY_DIR}/headers/${arg_ROOT})
  else()
    set(root ${PROJECT_BINARY_DIR}/headers/${target})
  endif()
  # A tree configured before may hold the folder the other way: a link to it
  # where files are linked now (which would put the links in the source
  # tree), or a folder of links where it is linked whole now.
  if(arg_FILES)
    if(IS_SYMLINK ${root}/${folder})
      file(REMOVE ${root}/${folder})
    endif()
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(file ${arg_FILES})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${file}
           ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
  else()
    cmake_path(GET folder PARENT_PATH parent)
    if(IS_DIRECTORY ${root}/${folder} AND NOT IS_SYMLINK ${root}/${folder})
      file(REMOVE_RECURSE ${root}/${folder})
    endif()
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder}
         SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The folder of the current CMakeLists.txt, from the project's root.
function(markconv_current_folder result)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${result} ${folder} PARENT_SCOPE)
endfunction()
