# Linux on the build machine, with clang and its own C++ library, libc++ (Debian's clang, libc++-dev and
# libc++abi-dev): what a host built with that compiler does, since the library's C++ ABI is its compiler's
# and its C++ library's. A host of such a build uses the same file (-DCMAKE_TOOLCHAIN_FILE).
# Not a cross build: the programs run here as they are.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# In the compile and the link of every C++ target, so that no object of the tree sees libstdc++.
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
