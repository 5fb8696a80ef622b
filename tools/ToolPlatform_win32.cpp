// The tool's platform needs on Windows: the command line and names as the system holds them (UTF-16), in
// UTF-8 inside the tool; texts handed to the library in the ANSI code page, and only where it carries them.
#include "tools/ToolPlatform.h"

#include "tools/FileAddress.h"

#include "Quorvel_Zunta.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace zunta {
namespace {

// False when text is not UTF-8.
bool ToWide(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (units <= 0) {
        return false;
    }
    wide.resize(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], units);
    return true;
}

std::string ToUtf8(const wchar_t* wide, size_t units) {
    if (units == 0) {
        return {};
    }
    const int count = static_cast<int>(units);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, count, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string ToUtf8(const std::wstring& wide) {
    return ToUtf8(wide.data(), wide.size());
}

// The text in the ANSI code page, false when the code page cannot carry every character of it (nothing is
// replaced, nor approximated by a character that merely looks alike).
bool ToCodePage(const std::wstring& wide, std::string& text) {
    text.clear();
    if (wide.empty()) {
        return true;
    }
    const UINT codePage = GetACP();
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL replaced = FALSE;
    BOOL* replacedFlag = codePage == CP_UTF8 ? nullptr : &replaced;
    const int count = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(codePage, flags, wide.data(), count, nullptr, 0, nullptr, replacedFlag);
    if (bytes <= 0 || replaced) {
        return false;
    }
    text.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(codePage, flags, wide.data(), count, &text[0], bytes, nullptr, replacedFlag);
    return !replaced;
}

std::string CodePageCannotCarry() {
    return "the system's code page (" + std::to_string(GetACP()) + ") cannot carry it";
}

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

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(ToUtf8(wide[i], std::wcslen(wide[i])));
    }
    LocalFree(wide);
    return arguments;
}

bool TextForLibrary(const std::string& argument, std::string& text, std::string& problem) {
    std::wstring wide;
    if (!ToWide(argument, wide) || !ToCodePage(wide, text)) {
        problem = CodePageCannotCarry();
        return false;
    }
    return true;
}

std::string ReaderPath(const std::string& name, std::string& problem) {
    std::wstring wide;
    if (!ToWide(name, wide)) {
        problem = "the name is not UTF-8";
        return {};
    }
    std::string path;
    if (ToCodePage(wide, path)) {
        return path;
    }
    // The short form of every part that the code page cannot carry (where the volume keeps short names).
    const DWORD units = GetShortPathNameW(wide.c_str(), nullptr, 0);
    std::wstring shortName(units, L'\0');
    if (units == 0 || GetShortPathNameW(wide.c_str(), &shortName[0], units) + 1 != units) {
        problem =
            "cannot be handed to the version reader: " + CodePageCannotCarry() + ", and it has no short name";
        return {};
    }
    shortName.resize(units - 1);
    if (!ToCodePage(shortName, path)) {
        problem = "cannot be handed to the version reader: " + CodePageCannotCarry() + ", nor its short name";
        return {};
    }
    return path;
}

bool VersionStringUtf8(CWinFileInfo& reader, const unsigned char* block, size_t blockSize,
                       unsigned long translation, const char* key, std::string& value) {
    // The reader's answer says whether the string is there; its text is the code page's.
    if (reader.QueryValue(key) == nullptr) {
        return false;
    }
    char narrow[CWinFileInfo::kPathBufferSize] = {};
    std::snprintf(narrow, sizeof narrow, "\\StringFileInfo\\%08lx\\%s", translation, key);
    const std::wstring path(narrow, narrow + std::strlen(narrow)); // the key is one of the standard ones
    void* found = nullptr;
    UINT length = 0;
    value.clear();
    if (!VerQueryValueW(block, path.c_str(), &found, &length) || found == nullptr) {
        return true; // an empty value
    }
    // Only text that lies inside the block, up to its terminator, is taken, whatever the query claims.
    const unsigned char* at = static_cast<const unsigned char*>(found);
    if (at < block || at >= block + blockSize) {
        return true;
    }
    std::wstring text;
    for (; at + sizeof(wchar_t) <= block + blockSize; at += sizeof(wchar_t)) {
        wchar_t unit = 0;
        std::memcpy(&unit, at, sizeof unit);
        if (unit == L'\0') {
            value = ToUtf8(text);
            return true;
        }
        text += unit;
    }
    return true; // no terminator inside the block
}

std::FILE* OpenForReading(const std::string& name) {
    std::wstring wide;
    if (!ToWide(name, wide)) {
        errno = EINVAL;
        return nullptr;
    }
    return _wfopen(wide.c_str(), L"rb");
}

bool PathExists(const std::string& name) {
    std::wstring wide;
    return ToWide(name, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string WriteFailureReason(int error) {
    // The C runtime calls a write into a pipe whose reader has gone an invalid argument.
    const DWORD system = GetLastError();
    if (system == ERROR_NO_DATA || system == ERROR_BROKEN_PIPE || system == ERROR_PIPE_NOT_CONNECTED) {
        return std::strerror(EPIPE);
    }
    return std::strerror(error != 0 ? error : EIO);
}

std::string ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) { // a path longer than MAX_PATH is cut short: the room grows until it is not
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return ToUtf8(path);
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

std::string FileAddressOf(const std::string& path) {
    std::wstring wide;
    if (!ToWide(path, wide)) {
        return {};
    }
    const DWORD units = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(units, L'\0');
    if (units == 0 || GetFullPathNameW(wide.c_str(), units, &full[0], nullptr) + 1 != units) {
        return {};
    }
    full.resize(units - 1);
    std::string absolute = ToUtf8(full);
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    return FileAddressOfAbsolutePath(absolute);
}

std::string FileProblem(const std::string& path) {
    std::wstring wide;
    if (!ToWide(path, wide)) {
        return "cannot be read: the name is not UTF-8";
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return OpenProblem(GetLastError());
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return "is a directory";
    }
    // The version reader's own sharing: a file that another handle holds open for writing is refused here
    // with the system's reason.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return OpenProblem(GetLastError());
    }
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_DISK ? std::string() : "not a regular file";
}

std::string StandardInputFile() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_DISK) {
        return {};
    }
    const DWORD units = GetFinalPathNameByHandleW(input, nullptr, 0, FILE_NAME_NORMALIZED);
    std::wstring name(units, L'\0');
    if (units == 0 || GetFinalPathNameByHandleW(input, &name[0], units, FILE_NAME_NORMALIZED) + 1 != units) {
        return {};
    }
    name.resize(units - 1);
    if (name.rfind(L"\\\\?\\", 0) == 0) { // "\\?\" before a drive letter
        name.erase(0, 4);
    }
    return ToUtf8(name);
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
