/*
 * Builds a set of damaged module copies in a temporary folder, then reads these and the known
 * files again and again, comparing the known ones with the verdicts taken at the start. Prepare
 * must finish before the reading and rewriting begin, because it fills the paths, contents and
 * verdicts they use. Reads take no lock, so they can overlap a rewrite; rewriting and removal
 * share one lock.
 */
#include "SoakFiles.h"

#include "ModuleFiles.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace card_platform {
namespace {

constexpr int kTruncated = 8, kVersionBytesFlipped = 12, kAnyBytesFlipped = 8;

// Folds acceptance, version and refusal reason into one string, so a single comparison notices a
// change in any of them.
std::string VerdictOf(const std::string& path, CWinFileInfo& reader) {
    const ModuleVerdict verdict = CheckModuleFile(path, reader);
    return verdict.accepted ? "accepted " + verdict.version : "refused: " + verdict.why;
}

std::vector<char> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening with trunc empties the file before the new bytes arrive, so a concurrent reader can find
// it empty or partly written.
bool WriteWhole(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Where the version tree starts: its key "VS_VERSION_INFO" in UTF-16, six bytes into the node.
size_t VersionTreeAt(const std::vector<char>& bytes) {
    // sizeof counts the terminator, so the search compares 15 characters, which take 30 bytes in
    // the file.
    static const char kKey[] = "VS_VERSION_INFO";
    for (size_t at = 0; at + 2 * (sizeof kKey - 1) <= bytes.size(); ++at) {
        size_t i = 0;
        while (i < sizeof kKey - 1 && bytes[at + 2 * i] == kKey[i] && bytes[at + 2 * i + 1] == 0) {
            ++i;
        }
        if (i == sizeof kKey - 1) {
            return at >= 6 ? at - 6 : 0;
        }
    }
    // Zero also stands for not found, and Prepare then spreads its flips over the whole file.
    return 0;
}

} // namespace

bool SoakFiles::Prepare(const std::string& moduleFile, const std::vector<std::string>& files, uint32_t seed,
                        std::string& why) {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(error) / ("card_platform_soak_" + std::to_string(seed));
    std::filesystem::create_directories(folder, error);
    if (error) {
        why = "cannot make a folder for the hostile module files: " + error.message();
        return false;
    }
    // Set only once the folder exists; Remove deletes nothing while it is empty.
    folder_ = folder.string();
    CWinFileInfo reader;
    for (const std::string& file : files) {
        known_.push_back({file, VerdictOf(file, reader)});
    }

    const std::vector<char> module = ReadWhole(moduleFile);
    // The 64-byte minimum keeps the random ranges below valid and covers the short fallback
    // content of the changing file.
    if (module.size() < 64) {
        why = "cannot read the module file";
        return false;
    }
    // One generator serves every copy in turn, so an added or reordered draw changes all the
    // copies after it.
    std::mt19937 random(seed);
    const size_t tree = VersionTreeAt(module);
    auto write = [&](const std::vector<char>& bytes) {
        const std::string path = (folder / ("hostile" + std::to_string(hostile_.size()) + ".dll")).string();
        hostile_.push_back(path);
        return WriteWhole(path, bytes);
    };
    bool written = true;
    for (int i = 0; i < kTruncated; ++i) {
        // The first cut leaves just one character of a found key, which starts at tree + 6. The
        // others keep from 0 to size - 1 bytes, never the whole module.
        const size_t cut =
            i == 0 ? tree + 8 : std::uniform_int_distribution<size_t>(0, module.size() - 1)(random);
        written &=
            write(std::vector<char>(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    for (int i = 0; i < kVersionBytesFlipped + kAnyBytesFlipped; ++i) {
        std::vector<char> bytes = module;
        const bool inTree = i < kVersionBytesFlipped && tree > 0;
        const size_t low = inTree ? tree : 0,
                     high = inTree ? std::min(module.size(), tree + 700) : module.size();
        // The flips grow from 1 to 16 and start over: copy 15 gets 16, copy 16 gets 1.
        for (int flip = 0; flip < 1 + i % 16; ++flip) {
            // The mask is 1 to 255, never 0, so each flip alters its byte. The distribution
            // includes its upper bound, hence high - 1.
            bytes[std::uniform_int_distribution<size_t>(low, high - 1)(random)] ^=
                static_cast<char>(1 + random() % 255);
        }
        written &= write(bytes);
    }

    changing_ = (folder / "changing.dll").string();
    contents_[0] = module;
    contents_[1] = known_.size() > 1 ? ReadWhole(known_[1].path)
                                     : std::vector<char>(module.begin(), module.begin() + 64);
    // Content 0 is written last so that the file agrees with next_ being 0; the first Rewrite then
    // switches to content 1.
    written &= WriteWhole(changing_, contents_[1]);
    verdicts_[1] = VerdictOf(changing_, reader);
    written &= WriteWhole(changing_, contents_[0]);
    verdicts_[0] = VerdictOf(changing_, reader);
    if (!written) {
        why = "cannot write the hostile module files in " + folder_;
        return false;
    }
    return true;
}

void SoakFiles::ReadRound(FileFigures& figures) {
    CWinFileInfo reader;
    for (const Known& file : known_) {
        const std::string verdict = VerdictOf(file.path, reader);
        ++figures.reads;
        // The counter is raised only on a mismatch, and its old value lets only the first one be
        // described.
        if (verdict != file.verdict && figures.wrong++ == 0) {
            figures.firstWrong = Inert(file.path.c_str()) + " read as \"" + verdict + "\", at the start \"" +
                                 file.verdict + "\"";
        }
    }
    for (const std::string& file : hostile_) {
        // Either verdict is acceptable for a damaged copy, so acceptances are counted but never as
        // wrong.
        const ModuleVerdict verdict = CheckModuleFile(file, reader);
        ++figures.reads;
        ++figures.hostileReads;
        figures.hostileAccepted += verdict.accepted;
    }
    const std::string verdict = VerdictOf(changing_, reader);
    ++figures.reads;
    ++figures.changingReads;
    figures.changingAccepted += verdict == verdicts_[0];
    // Read while it changes: one of its two contents, or refused as no version resource.
    if (verdict != verdicts_[0] && verdict != verdicts_[1] && verdict != "refused: no version resource" &&
        figures.wrong++ == 0) {
        figures.firstWrong = "the changing file read as \"" + verdict + "\"";
    }
}

void SoakFiles::Rewrite(FileFigures& figures) {
    std::lock_guard<std::mutex> guard(writing_);
    if (removed_) {
        return;
    }
    // The turn advances even if the write fails, so the next call tries the other content.
    next_ = 1 - next_;
    // On Windows a reader may hold the file: the rewrite then waits for the next turn.
    figures.changingRewrites += WriteWhole(changing_, contents_[next_]);
}

void SoakFiles::Remove() {
    std::lock_guard<std::mutex> guard(writing_);
    // Set under the lock even when there is no folder, so a later Rewrite returns without
    // recreating the file. Repeated calls do no harm.
    removed_ = true;
    if (!folder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        folder_.clear();
    }
}

} // namespace card_platform
