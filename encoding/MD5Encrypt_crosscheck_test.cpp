// The digest against OpenSSL's, as an independent reference (a test dependency only; the library computes
// MD5 itself).
#include "Quorvel_Zunta/encoding/MD5Encrypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>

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

} // namespace
