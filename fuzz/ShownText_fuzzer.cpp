// The zunta tool's showing of names and strings from outside. Any input: what is shown is UTF-8 without a
// control character, and reads back, as the shell reads its quoting, to the input itself (so that no two
// inputs are shown alike); a text shown as it is never begins as a quoted one does.
#include "tools/ShownText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The shell's reading of a quoted text: '...' as it is, $'...' with \a to \r and \ooo. False on anything
// else.
bool ReadBack(const std::string& shown, std::string& text) {
    static const std::string kLetters = "abtnvfr";
    text.clear();
    for (size_t at = 0; at < shown.size();) {
        if (shown.compare(at, 2, "$'") == 0) {
            for (at += 2; at < shown.size() && shown[at] != '\''; ++at) {
                if (shown[at] != '\\' || at + 1 >= shown.size()) {
                    return false;
                }
                const size_t letter = kLetters.find(shown[at + 1]);
                if (letter != std::string::npos) {
                    text += static_cast<char>(7 + letter);
                    ++at;
                    continue;
                }
                if (at + 3 >= shown.size()) {
                    return false;
                }
                int value = 0;
                for (size_t i = at + 1; i <= at + 3; ++i) {
                    if (shown[i] < '0' || shown[i] > '7') {
                        return false;
                    }
                    value = value * 8 + (shown[i] - '0');
                }
                text += static_cast<char>(value);
                at += 3;
            }
            if (at >= shown.size()) {
                return false; // not closed
            }
        } else if (shown[at] == '\'') {
            const size_t end = shown.find('\'', at + 1);
            if (end == std::string::npos) {
                return false;
            }
            text.append(shown, at + 1, end - at - 1);
            at = end;
        } else if (shown.compare(at, 2, "\\'") == 0) {
            text += '\'';
            at += 2;
            continue;
        } else {
            return false;
        }
        ++at; // the closing quote
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = zunta::Shown(text);
    if (!zunta::IsUtf8(shown)) {
        std::abort();
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(shown[i]);
        const bool c1 = c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7F || c1) {
            std::abort();
        }
    }
    if (shown == text) {
        if (!text.empty() && (text[0] == '\'' || text[0] == '$')) {
            std::abort();
        }
        return 0;
    }
    std::string back;
    if ((shown[0] != '\'' && shown[0] != '$') || !ReadBack(shown, back) || back != text) {
        std::abort();
    }
    return 0;
}
