// The zunta tool end to end, each side a whole process started and waited for, output checked:
// - `zunta verinfo --json` over every PE file of wine's 32-bit library folder in one call, against the
//   file-version benchmark's peer script (bench/pefile_versioninfo.py, Python's pefile) reading the same
//   fields from the same files in one process of its own;
// - `zunta md5` over 100,000 lines of standard input, against md5sum-style per-line hashing with Python's
//   hashlib (bench/md5_lines.py);
// - and, for the floor under both, a start of each side that does no work;
// - a host that links the module and does nothing (bench/BareHost.cpp) against a program of the system that
//   does nothing either (true): what the library adds to every host's start.
// Wall time: the work is in the child processes. One iteration is one run of the command.
#include "bench/WineCorpus.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kMd5Lines = 100000;

std::string TempFile(const std::string& contents) {
    char name[] = "/tmp/qz-zunta-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        std::ofstream(name, std::ios::binary) << contents;
        close(fd);
    }
    return name;
}

// Runs argv with standard input from the file `in` and standard output into the file `out` (standard error
// dropped); the exit status, or -1.
int Run(const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

size_t LineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

// Runs the command once an iteration; skips with an error when a run fails or answers the wrong number of
// lines.
void RunEach(benchmark::State& state, const std::vector<std::string>& argv, const std::string& input,
             size_t expectedLines, bool anyStatus) {
    const std::string in = TempFile(input), out = TempFile("");
    for (auto _ : state) {
        const int status = Run(argv, in, out);
        if (status < 0 || (!anyStatus && status != 0)) {
            state.SkipWithError(("exit status " + std::to_string(status) + " from " + argv[0]).c_str());
            break;
        }
    }
    if (LineCount(out) != expectedLines) {
        state.SkipWithError(("wrong output from " + argv[0]).c_str());
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

void VerinfoZunta(benchmark::State& state) {
    const std::vector<std::string>& files = WineCorpus();
    if (files.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::vector<std::string> argv = {QZ_ZUNTA, "verinfo", "--json"};
    argv.insert(argv.end(), files.begin(), files.end());
    // Status 1: most of wine's modules have no version resource, which the tool reports as a failure.
    RunEach(state, argv, "", files.size(), true);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}

void VerinfoPefile(benchmark::State& state) {
    const std::vector<std::string>& files = WineCorpus();
    if (files.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::string list;
    for (const std::string& file : files) {
        list += file + "\n";
    }
    const std::string listFile = TempFile(list);
    RunEach(state, {QZ_PEER_PYTHON, QZ_PEFILE_SCRIPT}, listFile + "\nrun\nquit\n", 1, false);
    std::remove(listFile.c_str());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}

std::string Md5Input() {
    std::string input;
    for (int i = 0; i < kMd5Lines; ++i) {
        input += "player " + std::to_string(i) + " bids " + std::to_string(i % 7 + 1) + " hearts\n";
    }
    return input;
}

void Md5Zunta(benchmark::State& state) {
    RunEach(state, {QZ_ZUNTA, "md5"}, Md5Input(), kMd5Lines, false);
    state.SetItemsProcessed(state.iterations() * kMd5Lines);
}

void Md5Hashlib(benchmark::State& state) {
    RunEach(state, {QZ_PEER_PYTHON, QZ_MD5_SCRIPT}, Md5Input(), kMd5Lines, false);
    state.SetItemsProcessed(state.iterations() * kMd5Lines);
}

// What a process start costs either side, without work: the floor under both comparisons above.
void StartZunta(benchmark::State& state) {
    RunEach(state, {QZ_ZUNTA, "md5", ""}, "", 1, false);
}
void StartPython(benchmark::State& state) {
    RunEach(state, {QZ_PEER_PYTHON, "-c", "import hashlib; print()"}, "", 1, false);
}

void StartBareHost(benchmark::State& state) {
    RunEach(state, {QZ_BARE_HOST}, "", 0, false);
}
void StartTrue(benchmark::State& state) {
    RunEach(state, {"/bin/true"}, "", 0, false);
}

BENCHMARK(VerinfoZunta)
    ->Name("VerinfoJson/Quorvel_Zunta/wine_corpus")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(VerinfoPefile)
    ->Name("VerinfoJson/pefile/wine_corpus")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Md5Zunta)->Name("Md5Lines/Quorvel_Zunta/100000")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Md5Hashlib)->Name("Md5Lines/hashlib/100000")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartZunta)->Name("Start/Quorvel_Zunta/empty")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartPython)->Name("Start/python3/empty")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartBareHost)->Name("HostStart/Quorvel_Zunta/bare")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartTrue)->Name("HostStart/true/bare")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
