/*
 * Finds the first fault in a text and words it for the user, with positions counted from 1. The
 * tests run in a fixed order because later ones rest on earlier ones: pairs are read as numbers
 * only once every character is known to be a digit, and groups are indexed only once the length
 * fits the count. No state is kept between calls, and problem is written only on a fault.
 */
#include "tools/ScrambledText.h"

#include <cstdio>

namespace zunta {
namespace {

// Four digits a group: the key byte, then the data byte under that key; the key repeats every five groups.
constexpr size_t kGroupDigits = 4;
constexpr size_t kKeyBytes = 5;
constexpr size_t kDigitsPerKeyRound = kGroupDigits * kKeyBytes;

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Both characters must be digits already: a -1 from DigitValue would pass into the sum unnoticed.
int PairValue(const std::string& text, size_t at) {
    return DigitValue(text[at]) * 16 + DigitValue(text[at + 1]);
}

std::string Describe(char c) {
    char text[32];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
        std::snprintf(text, sizeof text, "'%c'", c);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02x", byte);
    }
    return text;
}

} // namespace

bool CheckScrambledText(const std::string& text, std::string& problem) {
    if (text.empty()) {
        problem = "empty text; a scrambled text has at least 20 digits";
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (DigitValue(text[i]) < 0) {
            problem = "character " + std::to_string(i + 1) + " (" + Describe(text[i]) +
                      ") is not a hexadecimal digit";
            return false;
        }
    }
    if (text.size() % kDigitsPerKeyRound != 0) {
        problem =
            std::to_string(text.size()) + " digits long; a scrambled text is a multiple of 20 digits long";
        return false;
    }
    const int count = PairValue(text, 0);
    // Rounds up to whole key rounds: a count of 6 gives (6 + 4) / 5 = 2 rounds, so 40 digits.
    const size_t needed = (static_cast<size_t>(count) + kKeyBytes - 1) / kKeyBytes * kDigitsPerKeyRound;
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(count));
    if (count == 0) {
        problem = "the count (characters 1-2) is 00: the text carries nothing";
        return false;
    }
    if (needed != text.size()) {
        problem = "the count (characters 1-2) is " + std::string(pair) + ", " + std::to_string(count) +
                  " characters, which take " + std::to_string(needed) + " digits; the text has " +
                  std::to_string(text.size());
        return false;
    }
    // The first five groups set the key, so the walk starts at the sixth: its digits 20-21 are
    // held against digits 0-1. Values are compared, not characters, so letter case does not
    // matter.
    for (size_t group = kKeyBytes; group * kGroupDigits < text.size(); ++group) {
        const size_t at = group * kGroupDigits, first = (group % kKeyBytes) * kGroupDigits;
        if (PairValue(text, at) != PairValue(text, first)) {
            problem = "group " + std::to_string(group + 1) + " (characters " + std::to_string(at + 1) + "-" +
                      std::to_string(at + 2) + ") has key " + text.substr(at, 2) + " where group " +
                      std::to_string(group % kKeyBytes + 1) + " has " + text.substr(first, 2) +
                      ": the key repeats every five groups";
            return false;
        }
    }
    return true;
}

} // namespace zunta
