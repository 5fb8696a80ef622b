#include "Quorvel_Zunta/encoding/XOREncrypt.h"

#include "encoding/internal/HexDigits.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kKeySize = 5;
constexpr int kMaxCount = 255;   // the count travels in one key byte
constexpr int kGroupDigits = 4;  // key pair, data pair
constexpr int kBlockDigits = 20; // five groups: one round of the key

BYTE DrawByte() {
    return static_cast<BYTE>(rand() % 255);
}

// One group: the key byte, then the data byte XOR the key byte, as "%02x%02x" writes them (no terminator).
inline void WriteGroup(TCHAR* pszGroup, BYTE cbKey, BYTE cbData) {
    qz::encoding_internal::WriteHexPair(pszGroup, cbKey);
    qz::encoding_internal::WriteHexPair(pszGroup + 2, static_cast<BYTE>(cbKey ^ cbData));
}

// Digit values, -1 for anything that is not a hexadecimal digit.
struct tagDigitValues {
    signed char cbValue[256];
};

constexpr tagDigitValues BuildDigitValues() {
    tagDigitValues table{};
    for (int c = 0; c < 256; ++c) {
        table.cbValue[c] = -1;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table.cbValue[c] = static_cast<signed char>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        table.cbValue[c] = static_cast<signed char>(c - 'a' + 10);
        table.cbValue[c - 'a' + 'A'] = static_cast<signed char>(c - 'a' + 10);
    }
    return table;
}

constexpr tagDigitValues kDigitValues = BuildDigitValues();

// The value of two characters as strtol(base 16) reads a copy of them alone. Two digits, the written form,
// are decoded here; anything else (signs, spaces, stray characters) goes to strtol itself.
long ReadPair(LPCTSTR pszPair) {
    const int high = kDigitValues.cbValue[static_cast<BYTE>(pszPair[0])];
    const int low = kDigitValues.cbValue[static_cast<BYTE>(pszPair[1])];
    if ((high | low) >= 0) {
        return high * 16 + low;
    }
    const char szCopy[3] = {pszPair[0], pszPair[1], 0};
    return strtol(szCopy, nullptr, 16);
}

} // namespace

CXOREncrypt::CXOREncrypt() = default;

WORD CXOREncrypt::EncryptData(LPCTSTR pszSrcData, LPTSTR pszEncrypData, WORD wSize) {
    pszEncrypData[0] = 0;

    const int nCount = lstrlenA(pszSrcData);
    BYTE cbKey[kKeySize];
    for (int i = 1; i < kKeySize; ++i) {
        cbKey[i] = DrawByte();
    }
    // Longer sources would come back shortened, or empty, through the one-byte count: refuse them.
    if (nCount > kMaxCount) {
        return 0;
    }
    cbKey[0] = static_cast<BYTE>(nCount);

    const int nBytes = (nCount + kKeySize - 1) / kKeySize * kKeySize;
    const int nDigits = nBytes * kGroupDigits;
    if (nDigits + 1 > wSize) {
        return static_cast<WORD>(nDigits + 1);
    }
    if (nBytes == 0) {
        return 0;
    }

    // Whole rounds of the key over the source, then the last round, where the fillers are drawn in order.
    const BYTE* pcbSource = reinterpret_cast<const BYTE*>(pszSrcData);
    TCHAR* pszGroup = pszEncrypData;
    int i = 0;
    for (; i + kKeySize <= nCount; i += kKeySize, pszGroup += kBlockDigits) {
        for (int k = 0; k < kKeySize; ++k) {
            WriteGroup(pszGroup + k * kGroupDigits, cbKey[k], pcbSource[i + k]);
        }
    }
    for (int k = 0; i < nBytes; ++i, ++k, pszGroup += kGroupDigits) {
        WriteGroup(pszGroup, cbKey[k], i < nCount ? pcbSource[i] : DrawByte());
    }
    *pszGroup = 0;
    return static_cast<WORD>(nDigits);
}

WORD CXOREncrypt::CrevasseData(LPCTSTR pszEncrypData, LPTSTR pszSrcData, WORD wSize) {
    pszSrcData[0] = 0;

    const int nLength = lstrlenA(pszEncrypData);
    if (nLength < kBlockDigits) {
        return 0;
    }
    // A count pair with a sign reads -15 to -1, for which no text is long enough.
    const long lCount = ReadPair(pszEncrypData);
    if (nLength != (lCount + kKeySize - 1) / kKeySize * kBlockDigits) {
        return 0;
    }
    const WORD wCount = static_cast<WORD>(lCount);
    if (wCount + 1 > wSize) {
        return wCount;
    }

    LPCTSTR pszGroup = pszEncrypData;
    for (int i = 0; i < wCount; ++i, pszGroup += kGroupDigits) {
        const long lKey = ReadPair(pszGroup);
        const long lData = ReadPair(pszGroup + 2);
        pszSrcData[i] = static_cast<TCHAR>(static_cast<BYTE>(lKey ^ lData));
    }
    pszSrcData[wCount] = 0;
    return wCount;
}
