# A Windows build cross-built on Linux runs its tests under Wine
# (CMAKE_CROSSCOMPILING_EMULATOR): in a Wine prefix of the build tree, with one
# persistent wineserver that the fixture "wine" starts before the first test
# and stops after the last, so no test waits for Wine to start or to finish.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(MARKCONV_WINE ON)
  set(MARKCONV_WINE_ENVIRONMENT
      WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix
      WINEDEBUG=-all
      # Unix names are UTF-8 to Wine, and its code pages those of en-US:
      # ANSI 1252, OEM 437.
      LC_ALL=C.UTF-8
      # No dialog offering to install .NET or a web browser engine.
      WINEDLLOVERRIDES=mscoree,mshtml=)
  foreach(step start stop)
    add_test(NAME wine_${step}
             COMMAND bash ${PROJECT_SOURCE_DIR}/testing/wine/wine_server.sh
                     ${step})
    set_tests_properties(wine_${step} PROPERTIES
        ENVIRONMENT "${MARKCONV_WINE_ENVIRONMENT}")
  endforeach()
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
else()
  set(MARKCONV_WINE OFF)
endif()

# Makes the given tests (of the current directory) run under that Wine; every
# test of a Windows build needs it, or it would start a Wine of its own.
# Called after a test's own ENVIRONMENT is set, it keeps that.
function(markconv_under_wine)
  if(MARKCONV_WINE)
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED wine)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
                 ${MARKCONV_WINE_ENVIRONMENT})
  endif()
endfunction()
