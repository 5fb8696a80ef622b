// Replays a fuzz target's seed corpus as a regression table, without libFuzzer: every file of the folders
// given is handed to LLVMFuzzerTestOneInput once, in name order. A target checks its answers itself and traps
// on a wrong one, so a seed that once found a fault fails this program on any target and compiler.
//   Usage: <target>_seeds FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> seeds;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
            if (entry.is_regular_file()) {
                seeds.push_back(entry.path());
            }
        }
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
        std::sort(seeds.begin(), seeds.end());
        for (const auto& seed : seeds) {
            std::ifstream in(seed, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            if (!in.eof() && in.fail()) {
                std::fprintf(stderr, "%s: cannot be read\n", seed.string().c_str());
                return 1;
            }
            std::printf("%s\n", seed.filename().string().c_str());
            std::fflush(stdout); // a trap names the seed it died on
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("seeds replayed: %zu\n", replayed);
    return replayed > 0 ? 0 : 1; // no seed at all is a broken table, not a pass
}
