// Opening a file with CWinFileInfo and reading all eight named strings and both numeric versions, over every
// PE file in wine's 32-bit library folder, against Python's pefile reading the same fields from the same
// files (bench/pefile_versioninfo.py, one process fed through a pipe). One iteration is one pass over the
// whole corpus on either side, so the pipe costs one round trip a pass; items are files.
#include "Quorvel_Zunta.h"
#include "bench/WineCorpus.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Library(benchmark::State& state) {
    const std::vector<std::string>& files = WineCorpus();
    if (files.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    CWinFileInfo reader;
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& file : files) {
            reader.OpenWinFile(file.c_str());
            LPCTSTR texts[] = {reader.GetFileVersion(),    reader.GetProductVersion(),
                               reader.GetInternalName(),   reader.GetCompanyName(),
                               reader.GetLegalCopyright(), reader.GetOriginalFilename(),
                               reader.GetProductName(),    reader.GetFileDescription()};
            DWORD words[4];
            reader.GetFileVersion(words[0], words[1]);
            reader.GetProductVersion(words[2], words[3]);
            benchmark::DoNotOptimize(texts);
            benchmark::DoNotOptimize(words);
            found += texts[0] != nullptr;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
    state.counters["with_file_version"] = static_cast<double>(found);
}

// The pefile process, started once.
class Peer {
public:
    static Peer& Get() {
        static Peer peer;
        return peer;
    }

    bool Ready() const { return in_ != nullptr && out_ != nullptr; }

    // One pass over the corpus; the number of files with a FileVersion string, or -1.
    long Run() {
        if (std::fputs("run\n", in_) < 0 || std::fflush(in_) != 0) {
            return -1;
        }
        char line[64];
        return std::fgets(line, sizeof line, out_) != nullptr ? std::strtol(line, nullptr, 10) : -1;
    }

private:
    Peer() {
        // A peer that has died makes writes to it fail (and the benchmark skip), not end this process.
        signal(SIGPIPE, SIG_IGN);
        char name[] = "/tmp/qz_winfileinfo_corpus_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            return;
        }
        close(fd);
        list_ = name;
        {
            std::ofstream out(list_);
            for (const std::string& file : WineCorpus()) {
                out << file << '\n';
            }
        }
        int toPeer[2], fromPeer[2];
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toPeer[0], 0);
            dup2(fromPeer[1], 1);
            close(toPeer[1]);
            close(fromPeer[0]);
            execl(QZ_PEER_PYTHON, QZ_PEER_PYTHON, QZ_PEER_SCRIPT, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toPeer[0]);
        close(fromPeer[1]);
        in_ = fdopen(toPeer[1], "w");
        out_ = fdopen(fromPeer[0], "r");
        std::fprintf(in_, "%s\n", list_.c_str());
    }

    ~Peer() {
        if (in_ != nullptr) {
            std::fputs("quit\n", in_);
            std::fclose(in_);
        }
        if (out_ != nullptr) {
            std::fclose(out_);
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
        if (!list_.empty()) {
            unlink(list_.c_str());
        }
    }

    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    pid_t pid_ = -1;
    std::string list_;
};

void Pefile(benchmark::State& state) {
    Peer& peer = Peer::Get();
    if (!peer.Ready() || WineCorpus().empty()) {
        state.SkipWithError("pefile peer not available");
        return;
    }
    long found = 0;
    for (auto _ : state) {
        found = peer.Run();
        if (found < 0) {
            state.SkipWithError("pefile peer failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(WineCorpus().size()));
    state.counters["with_file_version"] = static_cast<double>(found);
}

// Wall time on both sides: the library waits on the disk cache, the peer's work is in another process.
BENCHMARK(Library)
    ->Name("OpenAndRead/Quorvel_Zunta/wine_corpus")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Pefile)->Name("OpenAndRead/pefile/wine_corpus")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
