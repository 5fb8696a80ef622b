// Lower-case hexadecimal text of bytes, exactly as "%02x" writes it, from a table built at compile time.
// Shared by the encoders' writers; nothing here is exported.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <cstring>

namespace qz::encoding_internal {

struct tagHexPairs {
    char szPairs[512]; // byte b at [2b, 2b + 1], high digit first
};

constexpr tagHexPairs BuildHexPairs() {
    tagHexPairs table{};
    const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 256; ++i) {
        table.szPairs[2 * i] = digits[i >> 4];
        table.szPairs[2 * i + 1] = digits[i & 15];
    }
    return table;
}

inline constexpr tagHexPairs g_HexPairs = BuildHexPairs();

// Writes the two digits of cbValue at pszText[0] and pszText[1]; no terminator.
inline void WriteHexPair(TCHAR* pszText, BYTE cbValue) {
    std::memcpy(pszText, &g_HexPairs.szPairs[2 * cbValue], 2);
}

} // namespace qz::encoding_internal
