# The zip for Windows (cpack -G ZIP): markconv-VERSION-win64.zip holds a
# folder of that name with markconv.exe, the read-me for Windows users, the
# Windows manual as plain text and the copyright, each text with CR LF line
# ends.

install(TARGETS markconv RUNTIME DESTINATION .)

markconv_manual_page(${CMAKE_CURRENT_BINARY_DIR}/markconv.1)
find_program(MARKCONV_GROFF groff REQUIRED)
set(texts README.txt markconv.txt COPYRIGHT.txt)
set(sources ${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt
            ${CMAKE_CURRENT_BINARY_DIR}/markconv.1
            ${PROJECT_SOURCE_DIR}/debian/copyright)
foreach(text source IN ZIP_LISTS texts sources)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/windows_text.cmake)
  add_custom_command(
      OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${text}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${source}
              -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${text}
              -DGROFF=${MARKCONV_GROFF} -P ${script}
      DEPENDS ${source} ${script})
  list(APPEND outputs ${CMAKE_CURRENT_BINARY_DIR}/${text})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${outputs})
install(FILES ${outputs} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME markconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME markconv-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(MARKCONV_TESTS)
  add_test(NAME ZipTest
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/zip_test.sh
                   ${PROJECT_BINARY_DIR} ${CMAKE_OBJDUMP}
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  markconv_under_wine(ZipTest)
endif()
