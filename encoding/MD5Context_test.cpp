/*
 * Checks the MD5 context through its public calls: a message gives one digest however it is cut,
 * finishing makes the context ready for the next message, and the bit count carries from its low
 * word into its high word. Digests are compared as hex text with fixed values. The carry test
 * instead sets and reads the count through a derived class and finishes no digest.
 */
#include "encoding/internal/MD5Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reaches the bit count, to take it past 2^32 bits without hashing half a gigabyte.
class ContextProbe : public CMD5Context {
public:
    DWORD Low() const { return m_dwBitCount[0]; }
    DWORD High() const { return m_dwBitCount[1]; }
    // Replaces the count alone; no bytes are hashed to match it, so a digest finished afterwards
    // would not be that of a real message.
    void SetBitCount(DWORD dwLow, DWORD dwHigh) {
        m_dwBitCount[0] = dwLow;
        m_dwBitCount[1] = dwHigh;
    }
};

std::string Hex(const BYTE cbDigest[16]) {
    std::string s;
    // Two digits and the terminator that snprintf adds.
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", cbDigest[i]);
        s += pair;
    }
    return s;
}

std::string Finish(CMD5Context& context) {
    BYTE cbDigest[16];
    context.FinishDigest(cbDigest);
    return Hex(cbDigest);
}

const BYTE* Bytes(const std::string& s) {
    return reinterpret_cast<const BYTE*>(s.data());
}

// 200 bytes: three whole blocks and a tail, with every byte value pattern distinct.
std::string Message() {
    std::string s;
    for (int i = 0; i < 200; ++i) {
        s.push_back(static_cast<char>(i * 37 + 11));
    }
    return s;
}
constexpr const char* kMessageDigest = "f9914cd8b67085ceb02d1eba3ff2dc0c";

TEST(MD5Context, PiecesInAnySplitGiveTheDigestOfTheWhole) {
    const std::string message = Message();
    CMD5Context context;
    context.AppendData(Bytes(message), DWORD(message.size()));
    ASSERT_EQ(Finish(context), kMessageDigest);

    // One context serves every split, so each digest also depends on the FinishDigest before it
    // having reset the state.
    for (size_t first = 0; first <= message.size(); ++first) {
        for (size_t second : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65)}) {
            // Keeps the second piece inside the message: with first = 180, a second of 64 becomes
            // 20 and the third piece is empty.
            second = std::min(second, message.size() - first);
            context.AppendData(Bytes(message), DWORD(first));
            context.AppendData(nullptr, 0);
            context.AppendData(Bytes(message) + first, DWORD(second));
            context.AppendData(Bytes(message) + first + second, DWORD(message.size() - first - second));
            EXPECT_EQ(Finish(context), kMessageDigest) << "split at " << first << " and " << first + second;
        }
    }
    for (char c : message) {
        context.AppendData(reinterpret_cast<const BYTE*>(&c), 1);
    }
    EXPECT_EQ(Finish(context), kMessageDigest) << "byte by byte";
}

TEST(MD5Context, FinishingResetsTheContext) {
    ContextProbe context;
    context.AppendData(Bytes("abc"), 3);
    EXPECT_EQ(Finish(context), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(context.Low(), 0u);
    EXPECT_EQ(context.High(), 0u);
    context.AppendData(Bytes("abc"), 3);
    EXPECT_EQ(Finish(context), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Finish(context), "d41d8cd98f00b204e9800998ecf8427e") << "nothing taken in since";
}

TEST(MD5Context, BitCountCarriesIntoTheHighWord) {
    ContextProbe context;
    context.SetBitCount(0xfffffff8u - 8 * 64, 0); // 64 bytes and one short of 2^32 bits
    std::vector<BYTE> block(65, 0x61);
    // 65 bytes add 520 bits: 0xfffffdf8 + 0x208 is exactly 2^32, so the low word wraps to 0 and
    // the high word takes 1.
    context.AppendData(block.data(), 65);
    EXPECT_EQ(context.Low(), 0u);
    EXPECT_EQ(context.High(), 1u);
    context.AppendData(block.data(), 3);
    EXPECT_EQ(context.Low(), 24u);
    EXPECT_EQ(context.High(), 1u);
}

} // namespace
