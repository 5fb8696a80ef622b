# Cross build of the Windows DLL with mingw-w64 (posix threads), tested under wine. Shared by the toolchain files
# of each architecture, which set QZ_MINGW_ARCH (i686, x86_64) and include this file: every tool name follows
# from the target triplet, nothing else here depends on the architecture.
if(NOT QZ_MINGW_ARCH)
    message(FATAL_ERROR "set QZ_MINGW_ARCH (i686 or x86_64) before including MingwToolchain.cmake")
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QZ_MINGW_ARCH})

set(QZ_MINGW_PREFIX ${QZ_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${QZ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QZ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QZ_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${QZ_MINGW_PREFIX}-objdump)
set(CMAKE_LINKER ${QZ_MINGW_PREFIX}-ld)

# Appended, so a host's own -DCMAKE_FIND_ROOT_PATH (an unzipped package, a sysroot) is searched as well.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QZ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# CMake packages also from CMAKE_PREFIX_PATH as given (an unzipped package anywhere), not only under the roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every test binary runs through wine with a prefix of the build tree's own (cmake/wine-run.sh picks the wine
# loader that fits the tree's architecture).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
