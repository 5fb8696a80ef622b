/*
 * Runs a program as a child process with its standard input taken from a temporary file, and
 * collects its exit status and what it wrote. One entry point sends both outputs to files and
 * reads them after the program has ended; the other takes standard output through a pipe, up to
 * the first newline, and then closes its end while the program may still be writing. Both delete
 * their temporary files once the handles to them are closed.
 */
#include "tests/support/RunProcess.h"

#include "Quorvel_Zunta/platform/win32.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qztest {
namespace {

// One argument as the C runtime splits a command line: quoted, with backslashes doubled before a quote.
std::string Quote(const std::string& argument) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // A quote after n backslashes gets 2n + 1 of them, so \" becomes \\\"; before any other
        // character they stay as they are.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

std::string TempPath(const char* tag) {
    char folder[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // With 0 as the number the system picks an unused name and creates the file, which reserves
    // it.
    GetTempFileNameA(folder, tag, 0, name);
    return name;
}

HANDLE Open(const std::string& path, bool write) {
    // The handles must be inheritable, or the child could not use them as its standard streams.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A UTF-8 text as the system's wide calls take it.
std::wstring Wide(const std::string& text) {
    // MultiByteToWideChar fails on a length of zero.
    if (text.empty()) {
        return {};
    }
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    std::string text = out.str(), lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a carriage return only before a line feed: "a\r\n" gives "a\n", while a lone one
        // stays.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines += text[i];
        }
    }
    return lines;
}

// A temporary file holding the program's standard input.
std::string InputFile(const std::string& input) {
    const std::string path = TempPath("qzi");
    // Closed on return, so the text is written out before the child opens the file.
    std::ofstream file(path, std::ios::binary);
    file << input;
    return path;
}

// The command line as the system holds it, so that a text or name beyond the ANSI code page reaches the
// program whole.
std::wstring WideCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string commandLine = Quote(program);
    for (const std::string& argument : arguments) {
        commandLine += " " + Quote(argument);
    }
    return Wide(commandLine);
}

// Waits for the started process, takes its exit status and closes its handles.
void Finish(PROCESS_INFORMATION& process, ProcessResult& result) {
    // Before the process ends, its exit code would read as STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) {
        result.status = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input) {
    const std::string in = InputFile(input), out = TempPath("qzo"), err = TempPath("qze");
    // CreateProcessW may write into this buffer, so it cannot be a constant string.
    std::wstring wideCommandLine = WideCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Open(in, false);
    startup.hStdOutput = Open(out, true);
    startup.hStdError = Open(err, true);
    PROCESS_INFORMATION process{};
    ProcessResult result;
    if (CreateProcessW(nullptr, &wideCommandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        Finish(process, result);
    }
    // DeleteFileA below fails while these are open, since Open does not share deletion.
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        CloseHandle(handle);
    }
    result.out = Slurp(out);
    result.err = Slurp(err);
    for (const std::string& path : {in, out, err}) {
        DeleteFileA(path.c_str());
    }
    return result;
}

ProcessResult RunProcessIntoReaderThatLeaves(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& input) {
    const std::string in = InputFile(input), err = TempPath("qze");
    std::wstring wideCommandLine = WideCommandLine(program, arguments);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE reader = nullptr, writer = nullptr;
    ProcessResult result;
    if (!CreatePipe(&reader, &writer, &inherit, 0)) {
        return result;
    }
    // If the child inherited this end, the pipe would keep a reader after the host closes its own,
    // and the program's writes would not fail.
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Open(in, false);
    startup.hStdOutput = writer;
    startup.hStdError = Open(err, true);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, &wideCommandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process) != FALSE;
    // With this copy open, ReadFile would never see the end of output that has no newline.
    CloseHandle(writer); // the program holds the only writing end
    if (started) {
        char c = 0;
        DWORD got = 0;
        // Single bytes keep the read from going past the newline; "ok\r\n" keeps its carriage
        // return here.
        while (ReadFile(reader, &c, 1, &got, nullptr) && got == 1) {
            result.out += c;
            if (c == '\n') {
                break;
            }
        }
        // Must come before Finish: a program blocked on a full pipe would never exit, and the wait
        // has no limit.
        CloseHandle(reader);
        reader = nullptr;
        Finish(process, result);
    }
    // Still set only when the program did not start.
    if (reader != nullptr) {
        CloseHandle(reader);
    }
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdError);
    result.err = Slurp(err);
    DeleteFileA(in.c_str());
    DeleteFileA(err.c_str());
    return result;
}

} // namespace qztest
