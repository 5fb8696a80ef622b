// A message of more than 2^32 bits against OpenSSL's digest (a test dependency only). It takes 512 MiB and
// some seconds, so it carries the label of the long tests.
#include "encoding/internal/HexDigits.h"
#include "encoding/internal/MD5Context.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char* digest) {
    std::string s(32, ' ');
    for (int i = 0; i < 16; ++i) {
        qz::encoding_internal::WriteHexPair(&s[2 * i], digest[i]);
    }
    return s;
}

// Pieces that take the count's high word through both of its paths: a call of 2^29 bytes or more (the
// shifted length) and a low word that wraps (the carry).
TEST(MD5ContextLongMessage, MessagesPast2To32Bits) {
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
