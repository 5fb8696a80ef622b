# Linux on 64-bit ARM, cross-built with Debian's g++-aarch64-linux-gnu and tested under qemu-user. The target's
# C and C++ libraries are Debian's cross packages under /usr/aarch64-linux-gnu, where cmake/qemu-aarch64-run.sh
# runs the target's programs under qemu-user with the root's own loader and C library (no binfmt registration).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QZ_CROSS_TRIPLET aarch64-linux-gnu)
set(QZ_CROSS_SYSROOT /usr/${QZ_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${QZ_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QZ_CROSS_TRIPLET}-g++)
set(CMAKE_OBJDUMP ${QZ_CROSS_TRIPLET}-objdump)
set(CMAKE_LIBRARY_ARCHITECTURE ${QZ_CROSS_TRIPLET})

# Appended, so a host's own -DCMAKE_FIND_ROOT_PATH (an unpacked package, a sysroot) is searched as well.
list(APPEND CMAKE_FIND_ROOT_PATH ${QZ_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every test program runs under qemu-user, through the script (which starts qemu-aarch64 from PATH).
find_program(QZ_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-aarch64-run.sh)
