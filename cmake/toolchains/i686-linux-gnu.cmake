# Cross build for i386 (32-bit x86) Linux with Debian's g++-i686-linux-gnu;
# the tests run under qemu-user (Debian's qemu-user-static).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# Libraries, headers and CMake packages come from the target's sysroot only,
# never from the build machine; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L tells qemu where the target's dynamic loader and shared libraries are.
# The build machine's own cache of libraries (/etc/ld.so.cache) names its
# 32-bit x86 C library (/lib32, from libc6-i386, which wine brings), which
# does not match the loader of the cross libraries: LD_LIBRARY_PATH, searched
# before the cache, keeps the loader to its own.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386-static -L /usr/i686-linux-gnu
    -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib)
