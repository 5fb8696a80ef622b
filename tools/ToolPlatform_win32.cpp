// The tool's platform needs on Windows: paths as the loader gives them, text from the ANSI code page.
#include "tools/ToolPlatform.h"

#include "tools/FileAddress.h"

#include "Quorvel_Zunta.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zunta {

// Returned as given: relative paths stay relative here, and it is FileAddressOf that makes a path
// absolute.
std::string ResolvedFilePath(const std::string& path) {
    return path; // the loader's own full path
}

// Converts by way of UTF-16, since the Windows calls convert only between a code page and wide
// characters. Null, empty and unconvertible text all give an empty string, so a caller cannot tell
// them apart.
std::string ReaderTextToUtf8(const char* text) {
    if (!text || !*text) {
        return {};
    }
    // A first call without a buffer asks for the size. The length -1 makes the count include the
    // terminator, so the buffers below hold terminated text.
    const int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wide <= 0) {
        return {};
    }
    std::vector<wchar_t> units(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, text, -1, units.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::vector<char> out(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, units.data(), -1, out.data(), bytes, nullptr, nullptr);
    // Built from the pointer, not from the vector's range, so that the counted terminator does not
    // become part of the string.
    return std::string(out.data());
}

std::string FileAddressOf(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // On success the length leaves out the terminator; when the buffer is too small it is the size
    // needed, so a value of MAX_PATH or more means that full was not filled.
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    std::string absolute = ReaderTextToUtf8(full); // the ANSI code page's bytes, as UTF-8
    // Only after the conversion: in some ANSI code pages the byte of a backslash can be the second
    // half of a character, while in UTF-8 it is always a backslash.
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    return FileAddressOfAbsolutePath(absolute);
}

namespace {

// The system's message for an error, without its line end and full stop.
std::string SystemMessage(DWORD error) {
    // IGNORE_INSERTS leaves placeholders such as %1 in the message alone, as no arguments are
    // passed for them.
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // "Access is denied.\r\n" becomes "Access is denied", which fits inside a longer line. A
    // failed lookup has length 0 and falls through to the number, as in "error 5".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                                message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}

std::string OpenProblem(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return "no such file";
    }
    return "cannot be read: " + SystemMessage(error);
}

} // namespace

// An empty result means that the file could be opened for reading; otherwise it is the reason,
// worded to follow the path. GetLastError is read directly after the failing call, before another
// call can replace it.
std::string FileProblem(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return OpenProblem(GetLastError());
    }
    // Tested before the open, because CreateFileA refuses a directory with an access error that
    // would hide the real reason.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return "is a directory";
    }
    // The version reader's own sharing: a file that another handle holds open for writing is refused here
    // with the system's reason.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return OpenProblem(GetLastError());
    }
    // The type needs the open handle, so it is asked before the close.
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_DISK ? std::string() : "not a regular file";
}

std::string StandardInputFile() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // A console or a pipe has no path to hand to the version reader, so it gives the empty result,
    // as a missing handle does.
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_DISK) {
        return {};
    }
    char path[MAX_PATH + 8];
    const DWORD length = GetFinalPathNameByHandleA(input, path, sizeof path, FILE_NAME_NORMALIZED);
    // As with GetFullPathNameA, a length that does not fit the buffer is the size needed, and path
    // holds no usable text.
    if (length == 0 || length >= sizeof path) {
        return {};
    }
    std::string name(path, length);
    // "\\?\C:\a.dll" becomes "C:\a.dll", the plain form that a user would have typed.
    if (name.rfind("\\\\?\\", 0) == 0) { // "\\?\" before a drive letter
        name.erase(0, 4);
    }
    return name;
}

// False tells the caller that the size is unknown here, so size is not to be read as "no version
// information".
bool SizeOfRefusedVersionInfo(const std::string& /*path*/, unsigned long& size) {
    size = 0;
    return false;
}

void PrepareStandardStreams() {
    // Text mode would turn "\r\n" into "\n" and end the input at a Ctrl-Z byte, and would write
    // each "\n" as "\r\n". The mode has to be set before the first byte is read or written.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void PrepareWindowing() {}

} // namespace zunta
