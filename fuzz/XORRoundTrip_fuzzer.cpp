// CXOREncrypt round trip. The first two bytes of the input seed rand(); the rest, without its zero bytes,
// is the text. Texts of 0 to 255 characters must come back exactly, in a text of the documented form and
// length; longer ones must be refused with the destination left empty. The destination sizes at the
// boundary are tried on every input.
#include "Quorvel_Zunta.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail() {
    std::abort();
}

int Digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    Fail(); // only lower-case digits are ever written
}

int Pair(const char* p) {
    return Digit(p[0]) * 16 + Digit(p[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    srand(data[0] | data[1] << 8);
    std::string source;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] != 0) {
            source.push_back(static_cast<char>(data[i]));
        }
    }
    const size_t count = source.size();
    const size_t digits = (count + 4) / 5 * 20;

    std::vector<char> scrambled(4 * 255 + 1, '\x55');
    const WORD wWritten = CXOREncrypt::EncryptData(source.c_str(), scrambled.data(), WORD(scrambled.size()));
    if (count > 255 || count == 0) {
        if (wWritten != 0 || scrambled[0] != 0 || scrambled[1] != '\x55') {
            Fail();
        }
        return 0;
    }
    if (wWritten != digits || std::strlen(scrambled.data()) != digits) {
        Fail();
    }
    for (size_t i = 0; i < digits / 4; ++i) {
        const int key = Pair(&scrambled[4 * i]);
        const int scrambledByte = Pair(&scrambled[4 * i + 2]);
        if (i % 5 == 0 ? key != int(count) : key == 0xff) {
            Fail();
        }
        if (i < count && (key ^ scrambledByte) != static_cast<unsigned char>(source[i])) {
            Fail();
        }
    }

    // Exactly the size needed, then one less, for the writer.
    std::vector<char> exact(digits + 1);
    if (CXOREncrypt::EncryptData(source.c_str(), exact.data(), WORD(digits + 1)) != digits) {
        Fail();
    }
    std::vector<char> small(digits);
    if (CXOREncrypt::EncryptData(source.c_str(), small.data(), WORD(digits)) != digits + 1 || small[0] != 0) {
        Fail();
    }

    // Reading back into exactly count + 1 characters, then into count.
    std::vector<char> restored(count + 1);
    if (CXOREncrypt::CrevasseData(scrambled.data(), restored.data(), WORD(count + 1)) != count ||
        std::memcmp(restored.data(), source.data(), count) != 0 || restored[count] != 0) {
        Fail();
    }
    std::vector<char> tooSmall(count);
    if (CXOREncrypt::CrevasseData(scrambled.data(), tooSmall.data(), WORD(count)) != count ||
        tooSmall[0] != 0) {
        Fail();
    }
    return 0;
}
