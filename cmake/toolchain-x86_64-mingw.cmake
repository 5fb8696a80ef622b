# The 64-bit Windows DLL (mingw-w64, posix threads), tested under 64-bit wine.
set(QZ_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
