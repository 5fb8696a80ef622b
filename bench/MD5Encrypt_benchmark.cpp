// CMD5Encrypt::EncryptData against OpenSSL's MD5, both from a zero-terminated text to its 32 hex digits:
//  - OpenSSL_MD5: the one-shot MD5() call;
//  - OpenSSL_EVP: EVP_Digest with EVP_md5(), the interface OpenSSL recommends.
// Both peers measure the text's length as EncryptData does and write the digest with the library's own
// digit table, so the comparison is of the digest alone. Texts of 8, 64, 1000 bytes and 1 MiB.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "Quorvel_Zunta.h"
#include "encoding/internal/HexDigits.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstring>
#include <string>

namespace {

std::string Text(size_t length) {
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('!' + (i * 7919 % 94));
    }
    return text;
}

void WriteHex(const unsigned char digest[16], char out[33]) {
    for (int i = 0; i < 16; ++i) {
        qz::encoding_internal::WriteHexPair(out + 2 * i, digest[i]);
    }
    out[32] = 0;
}

template <typename Digest>
void Run(benchmark::State& state, Digest digest) {
    const std::string text = Text(static_cast<size_t>(state.range(0)));
    char out[33];
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        digest(text.c_str(), out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Library(benchmark::State& state) {
    Run(state, [](const char* text, char out[33]) { CMD5Encrypt::EncryptData(text, out); });
}

void OpenSslMd5(benchmark::State& state) {
    Run(state, [](const char* text, char out[33]) {
        unsigned char digest[MD5_DIGEST_LENGTH];
        MD5(reinterpret_cast<const unsigned char*>(text), std::strlen(text), digest);
        WriteHex(digest, out);
    });
}

void OpenSslEvp(benchmark::State& state) {
    const EVP_MD* md5 = EVP_md5();
    Run(state, [md5](const char* text, char out[33]) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(text, std::strlen(text), digest, &length, md5, nullptr);
        WriteHex(digest, out);
    });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(8)->Arg(64)->Arg(1000)->Arg(1 << 20);
}

} // namespace

BENCHMARK(Library)->Name("MD5/Quorvel_Zunta")->Apply(Sizes);
BENCHMARK(OpenSslMd5)->Name("MD5/OpenSSL_MD5")->Apply(Sizes);
BENCHMARK(OpenSslEvp)->Name("MD5/OpenSSL_EVP")->Apply(Sizes);
