// What the platform stand-in needs of its system beyond the library: loading a module file by name, and what
// the window libraries want of their host. One file per system: PlatformHost_posix.cpp,
// PlatformHost_win32.cpp.
#pragma once

#include <string>

namespace card_platform {

// A loaded module file, or null with *why set.
void* LoadModuleFile(const std::string& path, std::string& why);
// The address of the module's export, or null.
void* FindExport(void* module, const char* name);
void UnloadModuleFile(void* module);

// Why this build of the platform makes no window, or null when it may.
const char* WhyNoWindows();
// Done once before the first window: what the system's window libraries want of their host.
void PrepareWindowing();

} // namespace card_platform
