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

// A file address ("file:///...") for a path, made absolute and encoded by FileAddressOfAbsolutePath
// (tools/FileAddress.h); empty when the path cannot be resolved.
std::string FileAddressOf(const std::string& path);

// Why the file at path cannot be read as a regular file: "no such file", "is a directory", "not a regular
// file", or "cannot be read: " and the platform's reason; empty when it can. Never waits (a FIFO is answered
// at once), and opens the file as the version reader does.
std::string FileProblem(const std::string& path);

// A path under which the file that standard input is can be opened again, when it is a regular file; empty
// when it is not (a pipe, a terminal) or the platform cannot tell.
std::string StandardInputFile();

// The size that the platform's version calls report for a file that the reader refused, where the platform
// can tell it without trusting the file; false where it cannot (Windows: the system's calls trust the file,
// so a file the reader refused is never handed to them).
bool SizeOfRefusedVersionInfo(const std::string& path, unsigned long& size);

// Standard input and output carry bytes unchanged (on Windows binary mode: a 0x1A byte does not end the
// input, and line ends are not rewritten).
void PrepareStandardStreams();

// Called before the first window: keeps the desktop's accessibility bus out of a run without a session.
void PrepareWindowing();

} // namespace zunta
