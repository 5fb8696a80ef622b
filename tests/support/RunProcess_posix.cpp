/*
 * Runs a child process with its standard streams on temporary files and returns its exit status
 * and output. RunProcess and RunHostProcess differ only in the launcher words they pass to Run,
 * which writes the input file, forks, waits, reads the two output files back and removes all
 * three. With files instead of pipes, neither side can block on a full pipe.
 */
#include "tests/support/RunProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qztest {
namespace {

std::string TempFile(const std::string& contents) {
    char name[] = "/tmp/qz-zunta-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        size_t done = 0;
        while (done < contents.size()) {
            const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        close(fd);
    }
    return name;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The words of QZ_TEST_LAUNCHER, the command that starts a program of the target here (qemu-user on a
// cross build), or none.
std::vector<std::string> Launcher() {
    std::vector<std::string> words;
    const std::string joined = QZ_TEST_LAUNCHER;
    size_t start = 0;
    // Splits at '|' only, so a word may hold spaces. For "a|bc" the first word ends at 1 and the
    // next starts at 2 and runs to the length, 4; start = 5 then ends the loop.
    while (start < joined.size()) {
        const size_t bar = joined.find('|', start);
        const size_t end = bar == std::string::npos ? joined.size() : bar;
        words.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

const std::vector<std::string>& TargetLauncher() {
    static const std::vector<std::string> launcher = Launcher();
    return launcher;
}

ProcessResult Run(const std::vector<std::string>& launcher, const std::string& program,
                  const std::vector<std::string>& arguments, const std::string& input) {
    const std::string in = TempFile(input), out = TempFile(""), err = TempFile("");
    // Built before the fork, so that the child has little more than system calls left to make.
    // argv[0] is the launcher's first word, or the program when there is no launcher; execv does
    // not search PATH for it.
    std::vector<char*> argv;
    for (const std::string& word : launcher) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ProcessResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fds[] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_TRUNC),
                           open(err.c_str(), O_WRONLY | O_TRUNC)};
        for (int i = 0; i < 3; ++i) {
            if (fds[i] < 0 || dup2(fds[i], i) < 0) {
                // _exit skips the exit handlers and the stdio buffers copied from the parent,
                // whose pending output could otherwise be written twice.
                _exit(126);
            }
            close(fds[i]);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal has no exit status, so result.status stays -1. The wait comes
    // before the reads so that the child has finished writing.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = Slurp(out);
    result.err = Slurp(err);
    for (const std::string& path : {in, out, err}) {
        std::remove(path.c_str());
    }
    return result;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input) {
    return Run(TargetLauncher(), program, arguments, input);
}

ProcessResult RunHostProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input) {
    return Run({}, program, arguments, input);
}

std::string TargetCommandLine(const std::string& program) {
    std::string line;
    for (const std::string& word : TargetLauncher()) {
        // Joined without quoting: words "a" and "b" with program "p" give "a b p".
        line += word + " ";
    }
    return line + program;
}

} // namespace qztest
