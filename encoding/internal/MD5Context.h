// CMD5Context: the MD5 message digest of RFC 1321, taken in piece by piece.
//
// Construct, AppendData any number of times, FinishDigest once: it writes the 16 digest bytes and puts the
// context back in its initial state, ready for the next message. Messages up to 2^64 - 1 bits; the bit count
// wraps beyond that, as the RFC's count does.
//
// Internal to the library: not exported. One context belongs to one thread at a time; it holds no pointer
// to anything outside itself. All but the block transform is defined inline below, so that the digest of a
// short text costs little more than its one transform.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <cstring>

class CMD5Context {
public:
    CMD5Context();

    // Takes in dwLength bytes at pcbData (which may be null when dwLength is 0).
    void AppendData(const BYTE* pcbData, DWORD dwLength);

    // Ends the message: pads it, appends its bit count, writes A, B, C, D low byte first into cbDigest,
    // then resets the context.
    void FinishDigest(BYTE cbDigest[16]);

protected:
    // The RFC's block transform: the four rounds over one 64-byte block, its sixteen words little-endian.
    static void TransformBlock(DWORD dwState[4], const BYTE cbBlock[64]);
    // The same over dwBlocks consecutive blocks.
    static void TransformBlocks(DWORD dwState[4], const BYTE* pcbBlocks, DWORD dwBlocks);

    void Initialize();
    void Reset();
    static void StoreWord(BYTE* p, DWORD x);

    DWORD m_dwState[4];    // A, B, C, D
    DWORD m_dwBitCount[2]; // bits taken in, modulo 2^64, low word first
    BYTE m_cbBuffer[64];   // the bytes of the block not yet complete, then zeros
    BYTE m_cbPadding[64];  // 0x80 and 63 zeros, taken in by FinishDigest
};

inline void CMD5Context::StoreWord(BYTE* p, DWORD x) {
    p[0] = static_cast<BYTE>(x);
    p[1] = static_cast<BYTE>(x >> 8);
    p[2] = static_cast<BYTE>(x >> 16);
    p[3] = static_cast<BYTE>(x >> 24);
}

inline CMD5Context::CMD5Context() {
    std::memset(m_cbBuffer, 0, sizeof m_cbBuffer);
    Initialize();
}

inline void CMD5Context::Initialize() {
    m_dwState[0] = 0x67452301;
    m_dwState[1] = 0xefcdab89;
    m_dwState[2] = 0x98badcfe;
    m_dwState[3] = 0x10325476;
    m_dwBitCount[0] = m_dwBitCount[1] = 0;
    m_cbPadding[0] = 0x80;
    std::memset(&m_cbPadding[1], 0, sizeof m_cbPadding - 1);
}

// Nothing of the finished message stays behind, and the buffer is zero past the (empty) index again.
inline void CMD5Context::Reset() {
    std::memset(m_cbBuffer, 0, sizeof m_cbBuffer);
    Initialize();
}

inline void CMD5Context::AppendData(const BYTE* pcbData, DWORD dwLength) {
    DWORD dwIndex = (m_dwBitCount[0] >> 3) & 0x3f;

    const DWORD dwBits = dwLength << 3;
    m_dwBitCount[0] += dwBits;
    if (m_dwBitCount[0] < dwBits) {
        ++m_dwBitCount[1];
    }
    m_dwBitCount[1] += dwLength >> 29;

    const DWORD dwPart = 64 - dwIndex;
    DWORD i = 0;
    if (dwLength >= dwPart) {
        // An empty buffer needs no copy: its first block is read from the input like the others.
        if (dwIndex > 0) {
            std::memcpy(&m_cbBuffer[dwIndex], pcbData, dwPart);
            TransformBlock(m_dwState, m_cbBuffer);
            std::memset(m_cbBuffer, 0, sizeof m_cbBuffer);
            i = dwPart;
        }
        // Whole blocks straight from the input.
        const DWORD dwBlocks = (dwLength - i) / 64;
        TransformBlocks(m_dwState, pcbData + i, dwBlocks);
        i += dwBlocks * 64;
        dwIndex = 0;
    }
    if (dwLength > i) {
        std::memcpy(&m_cbBuffer[dwIndex], pcbData + i, dwLength - i);
    }
}

inline void CMD5Context::FinishDigest(BYTE cbDigest[16]) {
    BYTE cbBits[8];
    StoreWord(cbBits, m_dwBitCount[0]);
    StoreWord(cbBits + 4, m_dwBitCount[1]);

    // Pad to 56 bytes modulo 64 and append the count, straight into the buffer: what AppendData would do
    // with the first 56 - index (or 120 - index) bytes of the padding block and then the count. The buffer
    // is zero past the index already, so of the padding only its first byte needs writing.
    const DWORD dwIndex = (m_dwBitCount[0] >> 3) & 0x3f;
    m_cbBuffer[dwIndex] = m_cbPadding[0];
    if (dwIndex >= 56) {
        TransformBlock(m_dwState, m_cbBuffer);
        std::memset(m_cbBuffer, 0, 56);
    }
    std::memcpy(&m_cbBuffer[56], cbBits, 8);
    TransformBlock(m_dwState, m_cbBuffer);

    for (int i = 0; i < 4; ++i) {
        StoreWord(cbDigest + 4 * i, m_dwState[i]);
    }
    Reset();
}
