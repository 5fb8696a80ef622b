// The zunta tool's check of scrambled text. Any input: the check must not read out of bounds, and a text it
// accepts must be one that the library's reader restores in full (its count of characters). Every text that
// the library's writer makes from the input's leading characters must be accepted.
#include "tools/ScrambledText.h"

#include "Quorvel_Zunta.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    if (zunta::CheckScrambledText(text, problem)) {
        char restored[256];
        const WORD count = CXOREncrypt::CrevasseData(text.c_str(), restored, sizeof restored);
        if (count == 0 || count > 255 || static_cast<size_t>(count + 4) / 5 * 20 != text.size()) {
            std::abort();
        }
    } else if (problem.empty()) {
        std::abort(); // a refusal always says why
    }

    const std::string source = text.substr(0, std::min<size_t>(text.find('\0'), 255));
    char scrambled[4 * 255 + 1];
    if (CXOREncrypt::EncryptData(source.c_str(), scrambled, sizeof scrambled) > 0 &&
        !zunta::CheckScrambledText(scrambled, problem)) {
        std::abort();
    }
    return 0;
}
