// CXOREncrypt::CrevasseData on any bytes. The first byte of the input picks the destination size (0 to 255,
// the destination always holding at least one character); the rest, up to its first zero byte, is the text.
// Text and destination are heap blocks of exactly their size, so any read or write beyond them is caught.
// Every result is checked against a plain reading of the format done here with strtol.
#include "Quorvel_Zunta.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long Pair(const char* p) {
    const char copy[3] = {p[0], p[1], 0};
    return std::strtol(copy, nullptr, 16);
}

[[noreturn]] void Fail() {
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const WORD wSize = data[0];
    std::vector<char> text(data + 1, data + size);
    text.push_back(0);
    std::vector<char> out(wSize > 0 ? wSize : 1, '\x55');

    const WORD wResult = CXOREncrypt::CrevasseData(text.data(), out.data(), wSize);

    const size_t length = std::strlen(text.data());
    long count = length >= 20 ? Pair(text.data()) : 0;
    if (count <= 0 || length != size_t((count + 4) / 5 * 20)) {
        count = 0;
    }
    if (wResult != count) {
        Fail();
    }
    if (count == 0 || count + 1 > wSize) {
        // Nothing produced, or the destination too small: it holds the empty string and nothing else.
        if (out[0] != 0) {
            Fail();
        }
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i] != '\x55') {
                Fail();
            }
        }
        return 0;
    }
    for (long i = 0; i < count; ++i) {
        const char expected = static_cast<char>((Pair(&text[4 * i]) ^ Pair(&text[4 * i + 2])) & 0xff);
        if (out[i] != expected) {
            Fail();
        }
    }
    if (out[count] != 0) {
        Fail();
    }
    return 0;
}
