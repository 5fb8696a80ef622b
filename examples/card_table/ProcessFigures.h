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

// Whether the process runs under wine, whose forced ends keep part of the thread's address space.
bool RunsUnderWine();

} // namespace card_platform
