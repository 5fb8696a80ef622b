/*
 * Checks the scrambled text format and its reader: round trips, size limits, malformed texts and
 * the use made of rand(). Run calls either function on a buffer filled with a marker and packs the
 * result, the text and the state of the remaining bytes into an Outcome, which Encrypt and
 * Crevasse wrap for the two directions. Scrambled texts consist of four-digit groups, a key pair
 * and then a data pair, in rounds of five. The tests of the draws depend on the process-wide
 * rand() state, so they reseed it right before the call they measure.
 */
#include "Quorvel_Zunta/encoding/XOREncrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Must not be zero, because Run takes the first zero in the buffer as the end of the text.
constexpr char kUntouched = '\x55';

// A call's result and what it left in a destination of wSize characters (at least one), which starts
// filled with kUntouched; `rest` tells whether anything past the text's terminator was written.
struct Outcome {
    // From the writer: the digits written, the room needed with the terminator when wSize is too
    // small, or 0. From the reader: the character count, even when the text did not fit, or 0 for
    // a malformed text.
    WORD wResult;
    std::string text;
    bool restUntouched;
};

template <typename Call>
Outcome Run(Call call, const char* pszInput, WORD wSize) {
    // Both functions store a terminator at index 0 before they look at wSize, so size 0 still
    // needs one real character.
    std::vector<char> out(wSize > 0 ? wSize : 1, kUntouched);
    Outcome o{call(pszInput, out.data(), wSize), std::string(), true};
    o.text.assign(out.data(), std::find(out.begin(), out.end(), 0) - out.begin());
    // Starts behind the terminator. After a failed call the text is empty, so everything from
    // index 1 on must still hold the marker: "abc" scrambled into 20 characters checks indexes 1
    // to 19.
    for (size_t i = o.text.size() + 1; i < out.size(); ++i) {
        o.restUntouched = o.restUntouched && out[i] == kUntouched;
    }
    return o;
}

Outcome Encrypt(const char* pszSource, WORD wSize) {
    return Run(CXOREncrypt::EncryptData, pszSource, wSize);
}
Outcome Crevasse(const char* pszText, WORD wSize) {
    return Run(CXOREncrypt::CrevasseData, pszText, wSize);
}

// Restores with a destination of exactly count + 1, keeping bytes past an embedded zero.
std::string RestoreRaw(const std::string& text, size_t count) {
    std::vector<char> out(count + 1, kUntouched);
    EXPECT_EQ(CXOREncrypt::CrevasseData(text.c_str(), out.data(), WORD(count + 1)), count) << text;
    return std::string(out.data(), count);
}

// Room for the longest accepted source: 255 groups of four digits and the terminator, 1021
// characters. Callers keep to 255 characters, since a longer source gives an empty text.
std::string Scramble(const std::string& source) {
    const Outcome o = Encrypt(source.c_str(), 4 * 255 + 1);
    EXPECT_EQ(o.wResult, o.text.size());
    return o.text;
}

// The offset counts characters, not groups: group g has its key pair at 4 * g and its data pair at
// 4 * g + 2.
int Pair(const std::string& text, size_t at) {
    return std::stoi(text.substr(at, 2), nullptr, 16);
}

std::string Letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(static_cast<char>('A' + i % 26));
    }
    return s;
}

// 43 bytes from 0x80 to 0xfe, which would come back wrong if a signed char were widened on the
// way.
std::string HighBytes() {
    std::string s;
    for (int c = 0x80; c <= 0xff; c += 3) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

TEST(XOREncrypt, TextsComeBackFromTheDocumentedForm) {
    const std::string cases[] = {"abc",        "hello",      "hello!",    Letters(19), Letters(20),
                                 Letters(254), Letters(255), HighBytes(), "x"};
    for (const std::string& source : cases) {
        SCOPED_TRACE("length " + std::to_string(source.size()));
        // The source is filled up to whole rounds of five: 6 characters become 10 groups and 40
        // digits, while 255 need no filler.
        const size_t count = source.size(), bytes = (count + 4) / 5 * 5;
        const Outcome o = Encrypt(source.c_str(), WORD(4 * bytes + 1));
        ASSERT_EQ(o.wResult, 4 * bytes);
        ASSERT_EQ(o.text.size(), 4 * bytes);
        EXPECT_EQ(o.text.find_first_not_of("0123456789abcdef"), std::string::npos);
        for (size_t i = 0; i < bytes; ++i) {
            const int key = Pair(o.text, 4 * i);
            // The first key byte of each round is the count itself; the other four are drawn once
            // and repeat in every round.
            if (i % 5 == 0) {
                EXPECT_EQ(key, int(count)) << "group " << i;
            } else {
                EXPECT_NE(key, 0xff) << "group " << i; // rand() % 255
                EXPECT_EQ(key, Pair(o.text, 4 * (i % 5))) << "group " << i;
            }
            // Groups past the count hold random fillers, so only their keys can be checked.
            if (i < count) {
                EXPECT_EQ(key ^ Pair(o.text, 4 * i + 2), static_cast<unsigned char>(source[i]))
                    << "group " << i;
            }
        }
        const Outcome back = Crevasse(o.text.c_str(), WORD(count + 1));
        EXPECT_EQ(back.wResult, count);
        EXPECT_EQ(back.text, source);
    }
}

TEST(XOREncrypt, WorkedExamples) {
    const Outcome abc = Encrypt("abc", 21);
    EXPECT_EQ(abc.wResult, 20);
    // The count 3 is the key and 'a' is 0x61, so the data pair is 0x61 ^ 0x03 = 0x62. The later
    // groups have drawn keys and cannot be predicted here.
    EXPECT_EQ(abc.text.substr(0, 4), "0362");
    EXPECT_EQ(Crevasse(abc.text.c_str(), 4).text, "abc");

    const Outcome six = Encrypt("abcdef", 41);
    EXPECT_EQ(six.wResult, 40);
    // Group 5 starts the second round at character 20 and carries the count key 06 again.
    EXPECT_EQ(six.text.substr(20, 2), six.text.substr(0, 2));
}

// The writer: results and destination at the size boundaries, empty and refused sources.
TEST(XOREncrypt, WriterSizesAndRefusals) {
    const std::string s255 = Letters(255), s256 = Letters(256), s300 = Letters(300);
    // When written is false, wResult is the room needed or 0, and the text must be empty. The
    // order of the writer's checks shows at size 0: 300 characters are refused with 0 before the
    // size is looked at, while the empty source fails the size check first and asks for 1.
    struct Case {
        const char* name;
        const char* source;
        WORD wSize;
        WORD wResult;
        bool written;
    } cases[] = {
        {"abc, exact size", "abc", 21, 20, true},
        {"abc, one short", "abc", 20, 21, false},
        {"abc, size 0", "abc", 0, 21, false},
        {"five, exact size", "hello", 21, 20, true},
        {"six, one short", "hello!", 40, 41, false},
        {"255, exact size", s255.c_str(), 1021, 1020, true},
        {"255, size 4 x 255", s255.c_str(), 1020, 1021, false},
        {"empty", "", 100, 0, false},
        {"null", nullptr, 100, 0, false},
        {"empty, size 0", "", 0, 1, false},
        {"256 refused", s256.c_str(), 2000, 0, false},
        {"300 refused, size 0", s300.c_str(), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Encrypt(c.source, c.wSize);
        EXPECT_EQ(o.wResult, c.wResult);
        EXPECT_EQ(o.text.size(), c.written ? c.wResult : 0u);
        EXPECT_TRUE(o.restUntouched);
    }
}

// The reader: the destination sizes at the boundary, and texts that break the length rule.
TEST(XOREncrypt, ReaderSizesAndMalformedTexts) {
    const std::string abc = Scramble("abc"), six = Scramble("abcdef"), max = Scramble(Letters(255));
    struct Case {
        const char* name;
        std::string text;
        // Selects a null pointer for the call, which a std::string cannot express.
        bool null;
        WORD wSize;
        WORD wResult;
        bool written;
    } cases[] = {
        {"exact size", abc, false, 4, 3, true},
        {"size of the count", abc, false, 3, 3, false},
        {"size 0", abc, false, 0, 3, false},
        {"255, exact size", max, false, 256, 255, true},
        {"255, size 255", max, false, 255, 255, false},
        {"19 characters", abc.substr(0, 19), false, 100, 0, false},
        {"count 00", "00" + abc.substr(2), false, 100, 0, false},
        {"count 06 in 20", "06" + abc.substr(2), false, 100, 0, false},
        {"four digits more", abc + "0a0b", false, 100, 0, false},
        {"six cut to 20", six.substr(0, 20), false, 100, 0, false},
        {"negative count", "-1" + abc.substr(2), false, 100, 0, false},
        {"empty", "", false, 100, 0, false},
        {"null", "", true, 100, 0, false},
    };
    // The length must be exactly 20 digits for each started round of five: count 06 demands 40,
    // and both 00 and -1 demand 0, so none of them fits a text of 20. A destination that is too
    // small is no malformed text: it gets the count back and no characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Crevasse(c.null ? nullptr : c.text.c_str(), c.wSize);
        EXPECT_EQ(o.wResult, c.wResult);
        EXPECT_EQ(o.text.size(), c.written ? c.wResult : 0u);
        EXPECT_TRUE(o.restUntouched);
    }
}

TEST(XOREncrypt, ReaderTakesUpperCaseAndIgnoresTheKeyPattern) {
    const std::string source = "Mixed Case 0123456789";
    const std::string lower = Scramble(source);
    std::string upper = lower;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Holds for any draw: the last character '9' falls under the count key 21, and 0x39 ^ 0x15 =
    // 0x2c contains a letter.
    ASSERT_NE(upper, lower);
    EXPECT_EQ(Crevasse(upper.c_str(), 100).text, source);

    // A changed key pair in group 1 changes only the second character, by the same XOR.
    std::string changed = lower;
    const int key = Pair(lower, 4);
    // Decoding gives data ^ key, so flipping bits 0x21 in the key flips the same bits in the
    // character: 'i' (0x69) becomes 'H' (0x48). Group 6 has its own copy of this key and stays as
    // it was.
    const int other = key ^ 0x21;
    changed.replace(4, 2, std::string(1, "0123456789abcdef"[other >> 4]) + "0123456789abcdef"[other & 15]);
    std::string expected = source;
    expected[1] = static_cast<char>(expected[1] ^ 0x21);
    const Outcome o = Crevasse(changed.c_str(), 100);
    EXPECT_EQ(o.wResult, source.size());
    EXPECT_EQ(o.text, expected);
}

// Pairs that are not two hexadecimal digits read as strtol reads them; the low eight bits of the XOR are
// kept. Group 1 of "a?c" carries key 00 and the pair under test.
TEST(XOREncrypt, ReaderReadsOtherPairsAsStrtolDoes) {
    struct Case {
        const char* pair;
        unsigned char restored;
    } cases[] = {{"62", 'b'}, {"6B", 'k'},  {"zz", 0}, {"7z", 7}, {" f", 15},
                 {"+a", 10},  {"-1", 0xff}, {"0x", 0}, {"x1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        // 0362 gives count 3 and 'a', 0063 gives 'c', and the eight zeros are the two filler
        // groups that bring the length to 20. Under key 00 the pair's own value comes out, and
        // where that is 0 only RestoreRaw keeps the characters behind it.
        const std::string text = std::string("0362") + "00" + c.pair + "0063" + "00000000";
        EXPECT_EQ(RestoreRaw(text, 3), std::string("a") + char(c.restored) + "c");
    }
    // A key pair with a sign: -1 ^ 0x41, low eight bits.
    EXPECT_EQ(RestoreRaw("0362-141006300000000", 3), std::string("a") + char(0xbe) + "c");
}

// The draws, in the order fixed for the format: four key bytes, then one filler per position. The
// prediction draws the same rand() sequence, so it holds for any runtime's generator.
TEST(XOREncrypt, DrawOrderIsKeysThenFillers) {
    const std::string sources[] = {"abc", "hello", "hello!", Letters(17)};
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        srand(20261222);
        const size_t count = source.size(), bytes = (count + 4) / 5 * 5;
        int key[5] = {int(count)};
        for (int i = 1; i < 5; ++i) {
            key[i] = rand() % 255;
        }
        std::string expected;
        char group[5];
        for (size_t i = 0; i < bytes; ++i) {
            // The conditional draws only for positions past the count, so "abc" takes two fillers
            // after its four keys and "hello" takes none.
            const int data = i < count ? static_cast<unsigned char>(source[i]) : rand() % 255;
            std::snprintf(group, sizeof group, "%02x%02x", key[i % 5], key[i % 5] ^ data);
            expected += group;
        }
        // The draw after the last predicted one. Meeting it again after the call proves that the
        // writer drew exactly as many numbers, for "abc" six.
        const int next = rand();

        srand(20261222);
        EXPECT_EQ(Encrypt(source.c_str(), WORD(expected.size() + 1)).text, expected);
        EXPECT_EQ(rand(), next);
    }
}

// Calls that produce nothing still draw the four key bytes, and only those.
TEST(XOREncrypt, FailedWritesDrawTheKeyOnly) {
    const std::string longSource = Letters(300);
    const struct {
        const char* name;
        const char* source;
        WORD wSize;
    } cases[] = {{"too small", "abc", 20},
                 {"empty", "", 100},
                 {"null", nullptr, 100},
                 {"refused", longSource.c_str(), 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srand(7);
        for (int i = 0; i < 4; ++i) {
            rand();
        }
        // The writer draws its keys before it checks length and size, so after each of these
        // failures the generator must stand at its fifth number. Checking first would shift the
        // sequence for later calls.
        const int fifth = rand();
        srand(7);
        Encrypt(c.source, c.wSize);
        EXPECT_EQ(rand(), fifth);
    }
}

} // namespace
