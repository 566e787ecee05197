# Cross build for ppc64el (POWER, little-endian) Linux with Debian's
# g++-powerpc64le-linux-gnu; the tests run under qemu-user (Debian's
# qemu-user-static).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)

# Libraries, headers and CMake packages come from the target's sysroot only,
# never from the build machine; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/powerpc64le-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L tells qemu where the target's dynamic loader and shared libraries are.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-ppc64le-static -L /usr/powerpc64le-linux-gnu)
