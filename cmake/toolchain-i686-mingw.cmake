# The 32-bit Windows DLL (mingw-w64, posix threads), tested under wine.
set(QZ_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
