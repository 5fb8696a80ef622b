// The soak's module files: the platform re-reads the version of every module file it knows, hostile copies of
// the module among them, and one file that another thread rewrites while it is read.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace card_platform {

struct FileFigures {
    uint64_t reads = 0;
    uint64_t hostileReads = 0, hostileAccepted = 0;
    uint64_t changingReads = 0, changingAccepted = 0, changingRewrites = 0;
    uint64_t wrong = 0; // a known file read otherwise than at the start, or a changing one read as neither
    std::string firstWrong; // what the first wrong read was
};

class SoakFiles {
public:
    SoakFiles() = default;
    SoakFiles(const SoakFiles&) = delete;
    SoakFiles& operator=(const SoakFiles&) = delete;
    ~SoakFiles() { Remove(); }

    // Makes the folder of hostile copies of `moduleFile` (seeded by `seed`) beside the known `files`. False
    // with why when the folder cannot be written.
    bool Prepare(const std::string& moduleFile, const std::vector<std::string>& files, uint32_t seed,
                 std::string& why);
    // Reads every file once; runs on the reader's thread.
    void ReadRound(FileFigures& figures);
    // Rewrites the changing file with the other of its two contents; runs on the writer's thread.
    void Rewrite(FileFigures& figures);
    // Removes the folder, once no rewrite is under way, and ends the rewrites; the watchdog calls it before
    // it ends the process, while the writer may still run.
    void Remove();

private:
    struct Known {
        std::string path, verdict; // the verdict at the start: "accepted 2.1.0.0", "refused: why"
    };
    std::string folder_;
    std::vector<Known> known_;
    std::vector<std::string> hostile_;
    std::string changing_;
    std::vector<char> contents_[2]; // what the changing file holds in turn
    std::string verdicts_[2];
    int next_ = 0;
    std::mutex writing_;   // held by a rewrite and by the removal: no rewrite puts a file back as it goes
    bool removed_ = false; // guarded by writing_
};

} // namespace card_platform
