// CXOREncrypt on a 255-character text (the longest the format carries) against the same format written
// the plain way: snprintf("%02x%02x") per group for the writer, strtol per digit pair for the reader. The
// peers draw the same rand() values in the same order, so both sides pay for the generator alike.
#include "Quorvel_Zunta.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The first key byte carries the text length, so 255 is the most it can hold. Each text byte
// becomes four hex digits, giving 1020, and the output buffers add one for the terminator.
constexpr int kCount = 255;
constexpr int kDigits = 4 * kCount;

std::string Text() {
    std::string text(kCount, ' ');
    for (int i = 0; i < kCount; ++i) {
        // Stays within '!' to '~' (33 to 126), so no zero byte cuts the text short for strlen.
        text[i] = static_cast<char>('!' + (i * 31 % 94));
    }
    return text;
}

// The writer as snprintf gives it: draws, then one "%02x%02x" group per byte.
unsigned SnprintfEncrypt(const char* source, char* out, unsigned size) {
    out[0] = 0;
    const unsigned count = static_cast<unsigned>(std::strlen(source));
    // key[0] is the length, not a draw: it comes out as the first two digits, where the reader
    // looks for it.
    unsigned char key[5] = {static_cast<unsigned char>(count)};
    for (int i = 1; i < 5; ++i) {
        key[i] = static_cast<unsigned char>(rand() % 255);
    }
    // Rounds up to whole groups of five: 7 characters give 10 bytes and 40 digits. The bytes past
    // the text are filled with draws.
    const unsigned bytes = (count + 4) / 5 * 5;
    if (4 * bytes + 1 > size) {
        // Too small a buffer: out stays empty and the result is the size needed, terminator
        // included, whereas success returns the digits alone.
        return 4 * bytes + 1;
    }
    for (unsigned i = 0; i < bytes; ++i) {
        const unsigned char data = i < count ? static_cast<unsigned char>(source[i]) : rand() % 255;
        // The size 5 is four digits and a terminator, which the next group overwrites; the last
        // one ends the string.
        std::snprintf(out + 4 * i, 5, "%02x%02x", key[i % 5], key[i % 5] ^ data);
    }
    return 4 * bytes;
}

long StrtolPair(const char* pair) {
    // Copied out because strtol would otherwise run on into the digits that follow.
    const char copy[3] = {pair[0], pair[1], 0};
    return std::strtol(copy, nullptr, 16);
}

unsigned StrtolCrevasse(const char* text, char* out, unsigned size) {
    out[0] = 0;
    const unsigned length = static_cast<unsigned>(std::strlen(text));
    if (length < 20) {
        return 0;
    }
    const long count = StrtolPair(text);
    // The length must match the stored count exactly: a count of 7 needs 11 / 5 * 20 = 40 digits.
    if (count <= 0 || length != (count + 4) / 5 * 20) {
        return 0;
    }
    if (unsigned(count) + 1 > size) {
        return unsigned(count);
    }
    for (long i = 0; i < count; ++i) {
        // Each key byte stands beside its data byte, so the five-byte key need not be rebuilt.
        out[i] = static_cast<char>(StrtolPair(text + 4 * i) ^ StrtolPair(text + 4 * i + 2));
    }
    out[count] = 0;
    return unsigned(count);
}

void LibraryEncrypt(benchmark::State& state) {
    const std::string text = Text();
    char out[kDigits + 1];
    srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CXOREncrypt::EncryptData(text.c_str(), out, sizeof out));
        benchmark::ClobberMemory();
    }
}

void PeerEncrypt(benchmark::State& state) {
    const std::string text = Text();
    char out[kDigits + 1];
    srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SnprintfEncrypt(text.c_str(), out, sizeof out));
        benchmark::ClobberMemory();
    }
}

std::string Scrambled() {
    char out[kDigits + 1];
    // Runs before the timed loops, so the readers' figures hold no encryption.
    CXOREncrypt::EncryptData(Text().c_str(), out, sizeof out);
    return out;
}

void LibraryCrevasse(benchmark::State& state) {
    const std::string text = Scrambled();
    char out[kCount + 1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(CXOREncrypt::CrevasseData(text.c_str(), out, sizeof out));
        benchmark::ClobberMemory();
    }
}

void PeerCrevasse(benchmark::State& state) {
    const std::string text = Scrambled();
    char out[kCount + 1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrtolCrevasse(text.c_str(), out, sizeof out));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(LibraryEncrypt)->Name("XOREncrypt/Quorvel_Zunta/255");
BENCHMARK(PeerEncrypt)->Name("XOREncrypt/snprintf/255");
BENCHMARK(LibraryCrevasse)->Name("XORCrevasse/Quorvel_Zunta/255");
BENCHMARK(PeerCrevasse)->Name("XORCrevasse/strtol/255");
