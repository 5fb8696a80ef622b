// What the zunta tool needs of its platform beyond the library: one implementation a target,
// ToolPlatform_linux.cpp and ToolPlatform_win32.cpp, picked by the build (ModuleFilePath excepted).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Quorvel_Zunta/platform/win32.h"

class CWinFileInfo;

namespace zunta {

// The path of the loaded Quorvel_Zunta module file (the shared library or the DLL), found from the address
// of one of its exported functions; empty when the platform cannot tell.
std::string ModuleFilePath(); // ModuleFile.cpp, the same on every target

// Names and paths are UTF-8 on Windows too (the tool's own encoding, and JSON's); the functions below turn
// them into what the system takes.

// The file of a loaded module as the user should see it: on Linux with links and dots resolved (the loader
// names the module by its SONAME link), the loader's path itself where it cannot be resolved; on Windows the
// loader's full path, taken wide. Empty when the loader cannot tell.
std::string ModuleFileName(HMODULE module);

// The command line's arguments in UTF-8: on Linux argv as it is (its bytes are the names and texts); on
// Windows as the system holds the command line, in UTF-16, and not as the ANSI code page's argv carries it.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// A text of the command line as the library's text calls take it, in text: on Linux the same bytes; on
// Windows in the system's ANSI code page, as any host there hands text over. False with the reason when that
// code page cannot carry the text (it would otherwise become question marks).
bool TextForLibrary(const std::string& argument, std::string& text, std::string& problem);

// A path under which the version reader, which takes the ANSI code page's text on Windows, opens the file
// with the given name: on Linux the name itself; on Windows the name in that code page, or its short (8.3)
// form where the code page cannot carry it. Empty with the reason when there is none.
std::string ReaderPath(const std::string& name, std::string& problem);

// The value of the named string under the translation, in UTF-8 as JSON wants it; false when the block has
// none. On Linux what the reader answers (UTF-8 already); on Windows looked up through the wide version call
// in the reader's block (block, blockSize), so that no character is lost to the ANSI code page.
bool VersionStringUtf8(CWinFileInfo& reader, const unsigned char* block, size_t blockSize,
                       unsigned long translation, const char* key, std::string& value);

// The file with the given name opened for reading in binary mode, or null with errno set.
std::FILE* OpenForReading(const std::string& name);

// Whether anything (a file, a folder) has the given name.
bool PathExists(const std::string& name);

// The reason that a write to standard output failed, given errno after the failed call: the C library's
// text (on Windows a pipe whose reader has gone is named as the broken pipe it is).
std::string WriteFailureReason(int error);

// A file address ("file:///...") for a path, made absolute and encoded by FileAddressOfAbsolutePath
// (tools/FileAddress.h); empty when the path cannot be resolved.
std::string FileAddressOf(const std::string& path);

// Why the file at path cannot be read as a regular file: "no such file", "is a directory", "not a regular
// file", or "cannot be read: " and the platform's reason; empty when it can. Never waits (a FIFO is answered
// at once), and opens the file as the version reader does.
std::string FileProblem(const std::string& path);

// A name under which the file that standard input is can be opened again, when it is a regular file; empty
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
