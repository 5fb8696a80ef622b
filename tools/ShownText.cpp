#include "tools/ShownText.h"

#include <cstddef>

namespace zunta {
namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none there.
size_t SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Whether the sequence of length bytes at text[at] is a character to show as it is: not a control.
bool IsPlain(const std::string& text, size_t at, size_t length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (length == 1) {
        return lead >= 0x20 && lead != 0x7F;
    }
    // C1 controls, U+0080 to U+009F: C2 80 to C2 9F.
    return !(length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F);
}

bool NeedsQuoting(const std::string& text) {
    if (!text.empty() && (text[0] == '\'' || text[0] == '$')) {
        return true;
    }
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0 || !IsPlain(text, at, length)) {
            return true;
        }
        at += length;
    }
    return false;
}

void AppendEscaped(unsigned char c, std::string& out) {
    static const char kLetters[] = "abtnvfr"; // \a (7) to \r (13)
    out += '\\';
    if (c >= 7 && c <= 13) {
        out += kLetters[c - 7];
        return;
    }
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

} // namespace

bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string Shown(const std::string& text) {
    if (!NeedsQuoting(text)) {
        return text;
    }
    enum class Quote { kNone, kPlain, kEscaped } open = Quote::kNone;
    std::string out;
    const auto enter = [&](Quote wanted) {
        if (open == wanted) {
            return;
        }
        if (open != Quote::kNone) {
            out += '\'';
        }
        if (wanted == Quote::kPlain) {
            out += '\'';
        } else if (wanted == Quote::kEscaped) {
            out += "$'";
        }
        open = wanted;
    };
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 1 && text[at] == '\'') {
            // Closed, escaped and opened again, so that a quoted text always begins with a quote.
            enter(Quote::kPlain);
            out += "'\\''";
        } else if (length != 0 && IsPlain(text, at, length)) {
            enter(Quote::kPlain);
            out.append(text, at, length);
        } else {
            enter(Quote::kEscaped);
            for (size_t i = at; i < at + (length == 0 ? 1 : length); ++i) {
                AppendEscaped(static_cast<unsigned char>(text[i]), out);
            }
        }
        at += length == 0 ? 1 : length;
    }
    enter(Quote::kNone);
    return out;
}

} // namespace zunta
