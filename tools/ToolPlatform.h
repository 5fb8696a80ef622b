// What the zunta tool needs of its platform beyond the library: one implementation a target,
// ToolPlatform_linux.cpp and ToolPlatform_win32.cpp, picked by the build (ModuleFilePath excepted).
#pragma once

#include <string>

namespace zunta {

// The path of the loaded Quorvel_Zunta module file (the shared library or the DLL), found from the address
// of one of its exported functions; empty when the platform cannot tell.
std::string ModuleFilePath(); // ModuleFile.cpp, the same on every target

// A file's path as the user should see it: on Linux with links and dots resolved (the loader names the
// module by its SONAME link), the path itself where it cannot be resolved; on Windows as the loader gave it.
std::string ResolvedFilePath(const std::string& path);

// Text that the version reader hands out, in UTF-8 for JSON: on Linux it already is; on Windows it is in the
// process's ANSI code page.
std::string ReaderTextToUtf8(const char* text);

// A file address ("file:///...") for a path, made absolute; empty when the path cannot be resolved.
std::string FileAddressOf(const std::string& path);

// Called before the first window: keeps the desktop's accessibility bus out of a run without a session.
void PrepareWindowing();

} // namespace zunta
