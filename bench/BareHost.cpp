// A host that links the module and, started without arguments, does nothing: what loading the library costs
// a process before its main (ZuntaTool_benchmark starts it).
#include <Quorvel_Zunta.h>

#include <cstdio>

int main(int argc, char** argv) {
    // A use of the module, so the link keeps it however the linker treats unused libraries.
    if (argc > 1) {
        TCHAR digest[33];
        CMD5Encrypt::EncryptData(argv[1], digest);
        std::puts(digest);
    }
    return 0;
}
