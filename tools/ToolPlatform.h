// What the zunta tool needs of its platform beyond the library: one implementation a target,
// ToolPlatform_linux.cpp and ToolPlatform_win32.cpp, picked by the build.
#pragma once

#include <string>

namespace zunta {

// The path of the loaded Quorvel_Zunta module file (the shared library or the DLL), found from the address
// of one of its exported functions; empty when the platform cannot tell.
std::string ModuleFilePath();

// Text that the version reader hands out, in UTF-8 for JSON: on Linux it already is; on Windows it is in the
// process's ANSI code page.
std::string ReaderTextToUtf8(const char* text);

// A file address ("file:///...") for a path, made absolute; empty when the path cannot be resolved.
std::string FileAddressOf(const std::string& path);

// Called before the first window: keeps the desktop's accessibility bus out of a run without a session.
void PrepareWindowing();

} // namespace zunta
