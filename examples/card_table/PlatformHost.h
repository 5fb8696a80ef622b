// What the platform stand-in needs of its system beyond the library: loading a module file by name, and the
// process's own figures for the soak. One file per system: PlatformHost_posix.cpp, PlatformHost_win32.cpp.
#pragma once

#include <string>

namespace card_platform {

// A loaded module file, or null with *why set.
void* LoadModuleFile(const std::string& path, std::string& why);
// The address of the module's export, or null.
void* FindExport(void* module, const char* name);
void UnloadModuleFile(void* module);

// Done once before the first window: what the system's window libraries want of their host.
void PrepareWindowing();

// The process's figures at one moment. Fields a system cannot tell are -1.
struct ProcessFigures {
    double addressSpaceMiB; // reserved and mapped
    double residentMiB;     // in memory now
    long descriptors;       // open file descriptors (Windows: handles)
    long threads;
    long liveObjects; // kernel objects of the platform's calls (Windows: handles)
};
ProcessFigures ReadProcessFigures();

// Whether the process runs under wine, whose forced ends keep address space (see Soak.cpp).
bool RunsUnderWine();

} // namespace card_platform
