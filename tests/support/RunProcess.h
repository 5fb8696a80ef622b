// Runs a program as a separate process, the way a user runs it from a shell: standard input from given
// bytes, standard output and standard error captured apart, the exit status. One implementation a target
// (RunProcess_posix.cpp, RunProcess_win32.cpp).
#pragma once

#include <string>
#include <vector>

namespace qztest {

struct ProcessResult {
    int status = -1; // the exit status; -1 when the program could not be run or did not exit by itself
    std::string out; // standard output, with line ends as "\n"
    std::string err; // standard error, likewise
};

// Runs a program of the target: where the build machine cannot start one itself (a cross build tested under
// qemu-user), through the command the build gives (QZ_TEST_LAUNCHER). The program's name and the arguments
// are bytes on Linux, UTF-8 on Windows.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = std::string());

#ifdef _WIN32
// RunProcess with standard output into a pipe whose reader takes the first line and goes away (closes its
// end), as `| head -1` does; out holds that line.
ProcessResult RunProcessIntoReaderThatLeaves(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& input);
#else
// Runs a program of the build machine (a shell, a system tool) as it is.
ProcessResult RunHostProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input = std::string());

// A program of the target as a shell of the build machine starts it: the launcher's words, then the program.
std::string TargetCommandLine(const std::string& program);
#endif

} // namespace qztest
