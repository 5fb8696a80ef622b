/*
 * Compares the MD5 digests of fixed and generated texts with known values. The tests go through
 * Digest, which also checks that the call stays within its 33 characters, while Pattern supplies
 * texts of a chosen length for the block boundaries.
 */
#include "Quorvel_Zunta/encoding/MD5Encrypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Digest(const char* pszText) {
    // Longer than the 33 characters the call writes, so a write just past the terminator lands in
    // this array and shows at index 33.
    char out[40];
    std::memset(out, 'x', sizeof out);
    CMD5Encrypt::EncryptData(pszText, out);
    EXPECT_EQ(out[32], 0);
    EXPECT_EQ(out[33], 'x') << "only 33 characters are written";
    return std::string(out, 32);
}

// Length n of a text that is neither periodic in 64 nor one repeated byte.
std::string Pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // Begins "A12D45G78J" and repeats after 390 characters.
        s.push_back(static_cast<char>(i % 3 ? '0' + i % 10 : 'A' + i % 26));
    }
    return s;
}

TEST(MD5Encrypt, KnownDigests) {
    std::string high;
    for (int c = 0x80; c <= 0xff; ++c) {
        high.push_back(static_cast<char>(c));
    }
    // MD5 appends one 0x80 byte and an eight-byte length: 55 + 1 + 8 = 64 just fills a block,
    // while 56 characters spill into a second. No text here may contain a zero byte, as only
    // c_str() is passed on.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        // The test suite of RFC 1321.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding in one block or two, and many blocks.
        {Pattern(55), "92c4ae020fac4d830630b9aee464251b"},
        {Pattern(56), "4344e8edd807cc230fe70b0a2f06b0b7"},
        {Pattern(63), "0241a83a2afaff8dd01ac87b708c4e32"},
        {Pattern(64), "c5684bafd0365e011e0815fbb2d4789f"},
        {Pattern(65), "3976016c1bcb14bd451db7325fdcbb4d"},
        {Pattern(1000), "d9d6ed19662dc71a80f8a4c3340821b8"},
        {Pattern(4113), "19a826c8a2fbf8973bc25aa09b47b0f6"},
        // Bytes above 0x7f, unchanged; a first digest byte below 0x10.
        {high, "16f404156c0500ac48efa2d3abc5fbcf"},
        {"zero29", "0d7d35e1cf3ab4b13da4ca22cb0c1736"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Digest(c.text.c_str()), c.digest) << "length " << c.text.size();
    }
}

TEST(MD5Encrypt, NullIsTheEmptyText) {
    EXPECT_EQ(Digest(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
