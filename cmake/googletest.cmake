# GoogleTest for a cross build: the build machine's libgtest-dev is compiled
# for the build machine, so GoogleTest is compiled for the target from
# Debian's sources (the googletest package, which libgtest-dev depends on)
# within this build. Its own CMake files define GTest::gtest and
# GTest::gtest_main, the targets find_package(GTest) gives natively.

set(MARKCONV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, compiled for the target in a cross build")
if(NOT EXISTS ${MARKCONV_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${MARKCONV_GOOGLETEST_SOURCE}"
                      " (Debian's googletest package)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "Build GoogleMock with GoogleTest")
set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the project")
# Only what the tests link is built, and nothing of it is installed.
add_subdirectory(${MARKCONV_GOOGLETEST_SOURCE}
                 ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
