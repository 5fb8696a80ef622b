// The digest against OpenSSL's, as an independent reference (a test dependency only; the library computes
// MD5 itself).
#include "encoding/MD5Context.h"
#include "encoding/MD5Encrypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char* digest) {
    std::string s;
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        s += pair;
    }
    return s;
}

std::string Reference(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr), 1);
    return Hex(digest);
}

TEST(MD5EncryptCrossCheck, RandomTextsMatchTheReference) {
    std::mt19937 random(1321);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int n = 0; n < 10000; ++n) {
        // Mostly short texts, where the padding boundaries lie; every tenth up to a few kilobytes.
        const size_t length = random() % (n % 10 ? 300 : 5000);
        std::string text(length, ' ');
        for (char& c : text) {
            c = static_cast<char>(byte(random));
        }
        char out[33];
        CMD5Encrypt::EncryptData(text.c_str(), out);
        ASSERT_EQ(std::string(out), Reference(text)) << "text " << n << ", length " << length;
    }
}

// More than 2^32 bits, in pieces that take the count's high word through both of its paths: a call of
// 2^29 bytes or more (the shifted length) and a low word that wraps (the carry).
TEST(MD5EncryptCrossCheck, MessagesPast2To32Bits) {
    const size_t kSize = (size_t(1) << 29) + 100;
    std::vector<BYTE> data(kSize);
    for (size_t i = 0; i < kSize; ++i) {
        data[i] = static_cast<BYTE>(i * 2654435761u >> 24);
    }
    unsigned char reference[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest(data.data(), kSize, reference, &length, EVP_md5(), nullptr), 1);

    const std::vector<size_t> splits[] = {{7, kSize - 37, 30}, {(size_t(1) << 29) - 3, 53, 50}};
    for (const std::vector<size_t>& pieces : splits) {
        CMD5Context context;
        size_t at = 0;
        for (size_t piece : pieces) {
            context.AppendData(data.data() + at, DWORD(piece));
            at += piece;
        }
        ASSERT_EQ(at, kSize);
        BYTE digest[16];
        context.FinishDigest(digest);
        EXPECT_EQ(Hex(digest), Hex(reference)) << "first piece " << pieces[0];
    }
}

} // namespace
