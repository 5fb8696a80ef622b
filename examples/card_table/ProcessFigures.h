// What the soak samples of its own process, and what it must know of the system it runs on. One file per
// system: ProcessFigures_linux.cpp, ProcessFigures_win32.cpp.
#pragma once

namespace card_platform {

// The process's figures at one moment. A figure the system cannot tell is -1.
struct ProcessFigures {
    double addressSpaceMiB; // reserved and mapped
    double residentMiB;     // in memory now
    double descriptors;     // open file descriptors (Windows: handles)
    double threads;
    double liveObjects; // kernel objects behind the platform's calls (Windows: handles)
};
ProcessFigures ReadProcessFigures();

// The emulator the process runs under: "wine", "qemu-user", or null when it runs on the system itself. Both
// keep something of every thread that ends (see Soak.cpp).
const char* Emulator();

// The address space a process may use, in MiB; -1 when it is too large to matter (a 64-bit process).
double AddressSpaceLimitMiB();

} // namespace card_platform
