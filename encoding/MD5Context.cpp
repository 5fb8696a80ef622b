#include "encoding/internal/MD5Context.h"

#include <cstring>

namespace {

inline DWORD RotateLeft(DWORD x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline DWORD LoadWord(const BYTE* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

} // namespace

// Each step is a = b + ((a + f(b, c, d) + x + t) <<< s). MD5 is bound by the latency of that chain through
// b, so each step first adds what is already known (a, the message word and the constant) and computes as
// much of f as does not need b; only the last operations of f, the rotation and the final add wait for b.
//   F(b, c, d) = (b & c) | (~b & d) = d ^ (b & (c ^ d))
//   G(b, c, d) = (b & d) | (c & ~d): the two terms share no bit, so each is added on its own, (c & ~d) early
//   H(b, c, d) = b ^ c ^ d, with c ^ d early
//   I(b, c, d) = c ^ (b | ~d), with ~d early
#define QZ_MD5_X(k) LoadWord(pcbBlocks + 4 * (k))
#define QZ_MD5_F(a, b, c, d, x, t, s)                                                                        \
    do {                                                                                                     \
        a += (x) + (t);                                                                                      \
        a += (d) ^ ((b) & ((c) ^ (d)));                                                                      \
        a = RotateLeft(a, s) + (b);                                                                          \
    } while (0)
#define QZ_MD5_G(a, b, c, d, x, t, s)                                                                        \
    do {                                                                                                     \
        a += (x) + (t);                                                                                      \
        a += (c) & ~(d);                                                                                     \
        a += (b) & (d);                                                                                      \
        a = RotateLeft(a, s) + (b);                                                                          \
    } while (0)
#define QZ_MD5_H(a, b, c, d, x, t, s)                                                                        \
    do {                                                                                                     \
        a += (x) + (t);                                                                                      \
        a += (b) ^ ((c) ^ (d));                                                                              \
        a = RotateLeft(a, s) + (b);                                                                          \
    } while (0)
#define QZ_MD5_I(a, b, c, d, x, t, s)                                                                        \
    do {                                                                                                     \
        a += (x) + (t);                                                                                      \
        a += (c) ^ ((b) | ~(d));                                                                             \
        a = RotateLeft(a, s) + (b);                                                                          \
    } while (0)

void CMD5Context::TransformBlock(DWORD dwState[4], const BYTE cbBlock[64]) {
    TransformBlocks(dwState, cbBlock, 1);
}

// The state stays in registers from one block to the next: through memory, the store and reload of each
// block's result would lengthen the chain. The message words are read where they are used, four bytes at
// a time, so that a block just written in pieces is not read back in wider loads than it was stored with.
void CMD5Context::TransformBlocks(DWORD dwState[4], const BYTE* pcbBlocks, DWORD dwBlocks) {
    DWORD A = dwState[0], B = dwState[1], C = dwState[2], D = dwState[3];
    for (; dwBlocks > 0; --dwBlocks, pcbBlocks += 64) {
        DWORD a = A, b = B, c = C, d = D;

        // Round 1
        QZ_MD5_F(a, b, c, d, QZ_MD5_X(0), 0xd76aa478, 7);
        QZ_MD5_F(d, a, b, c, QZ_MD5_X(1), 0xe8c7b756, 12);
        QZ_MD5_F(c, d, a, b, QZ_MD5_X(2), 0x242070db, 17);
        QZ_MD5_F(b, c, d, a, QZ_MD5_X(3), 0xc1bdceee, 22);
        QZ_MD5_F(a, b, c, d, QZ_MD5_X(4), 0xf57c0faf, 7);
        QZ_MD5_F(d, a, b, c, QZ_MD5_X(5), 0x4787c62a, 12);
        QZ_MD5_F(c, d, a, b, QZ_MD5_X(6), 0xa8304613, 17);
        QZ_MD5_F(b, c, d, a, QZ_MD5_X(7), 0xfd469501, 22);
        QZ_MD5_F(a, b, c, d, QZ_MD5_X(8), 0x698098d8, 7);
        QZ_MD5_F(d, a, b, c, QZ_MD5_X(9), 0x8b44f7af, 12);
        QZ_MD5_F(c, d, a, b, QZ_MD5_X(10), 0xffff5bb1, 17);
        QZ_MD5_F(b, c, d, a, QZ_MD5_X(11), 0x895cd7be, 22);
        QZ_MD5_F(a, b, c, d, QZ_MD5_X(12), 0x6b901122, 7);
        QZ_MD5_F(d, a, b, c, QZ_MD5_X(13), 0xfd987193, 12);
        QZ_MD5_F(c, d, a, b, QZ_MD5_X(14), 0xa679438e, 17);
        QZ_MD5_F(b, c, d, a, QZ_MD5_X(15), 0x49b40821, 22);

        // Round 2
        QZ_MD5_G(a, b, c, d, QZ_MD5_X(1), 0xf61e2562, 5);
        QZ_MD5_G(d, a, b, c, QZ_MD5_X(6), 0xc040b340, 9);
        QZ_MD5_G(c, d, a, b, QZ_MD5_X(11), 0x265e5a51, 14);
        QZ_MD5_G(b, c, d, a, QZ_MD5_X(0), 0xe9b6c7aa, 20);
        QZ_MD5_G(a, b, c, d, QZ_MD5_X(5), 0xd62f105d, 5);
        QZ_MD5_G(d, a, b, c, QZ_MD5_X(10), 0x02441453, 9);
        QZ_MD5_G(c, d, a, b, QZ_MD5_X(15), 0xd8a1e681, 14);
        QZ_MD5_G(b, c, d, a, QZ_MD5_X(4), 0xe7d3fbc8, 20);
        QZ_MD5_G(a, b, c, d, QZ_MD5_X(9), 0x21e1cde6, 5);
        QZ_MD5_G(d, a, b, c, QZ_MD5_X(14), 0xc33707d6, 9);
        QZ_MD5_G(c, d, a, b, QZ_MD5_X(3), 0xf4d50d87, 14);
        QZ_MD5_G(b, c, d, a, QZ_MD5_X(8), 0x455a14ed, 20);
        QZ_MD5_G(a, b, c, d, QZ_MD5_X(13), 0xa9e3e905, 5);
        QZ_MD5_G(d, a, b, c, QZ_MD5_X(2), 0xfcefa3f8, 9);
        QZ_MD5_G(c, d, a, b, QZ_MD5_X(7), 0x676f02d9, 14);
        QZ_MD5_G(b, c, d, a, QZ_MD5_X(12), 0x8d2a4c8a, 20);

        // Round 3
        QZ_MD5_H(a, b, c, d, QZ_MD5_X(5), 0xfffa3942, 4);
        QZ_MD5_H(d, a, b, c, QZ_MD5_X(8), 0x8771f681, 11);
        QZ_MD5_H(c, d, a, b, QZ_MD5_X(11), 0x6d9d6122, 16);
        QZ_MD5_H(b, c, d, a, QZ_MD5_X(14), 0xfde5380c, 23);
        QZ_MD5_H(a, b, c, d, QZ_MD5_X(1), 0xa4beea44, 4);
        QZ_MD5_H(d, a, b, c, QZ_MD5_X(4), 0x4bdecfa9, 11);
        QZ_MD5_H(c, d, a, b, QZ_MD5_X(7), 0xf6bb4b60, 16);
        QZ_MD5_H(b, c, d, a, QZ_MD5_X(10), 0xbebfbc70, 23);
        QZ_MD5_H(a, b, c, d, QZ_MD5_X(13), 0x289b7ec6, 4);
        QZ_MD5_H(d, a, b, c, QZ_MD5_X(0), 0xeaa127fa, 11);
        QZ_MD5_H(c, d, a, b, QZ_MD5_X(3), 0xd4ef3085, 16);
        QZ_MD5_H(b, c, d, a, QZ_MD5_X(6), 0x04881d05, 23);
        QZ_MD5_H(a, b, c, d, QZ_MD5_X(9), 0xd9d4d039, 4);
        QZ_MD5_H(d, a, b, c, QZ_MD5_X(12), 0xe6db99e5, 11);
        QZ_MD5_H(c, d, a, b, QZ_MD5_X(15), 0x1fa27cf8, 16);
        QZ_MD5_H(b, c, d, a, QZ_MD5_X(2), 0xc4ac5665, 23);

        // Round 4
        QZ_MD5_I(a, b, c, d, QZ_MD5_X(0), 0xf4292244, 6);
        QZ_MD5_I(d, a, b, c, QZ_MD5_X(7), 0x432aff97, 10);
        QZ_MD5_I(c, d, a, b, QZ_MD5_X(14), 0xab9423a7, 15);
        QZ_MD5_I(b, c, d, a, QZ_MD5_X(5), 0xfc93a039, 21);
        QZ_MD5_I(a, b, c, d, QZ_MD5_X(12), 0x655b59c3, 6);
        QZ_MD5_I(d, a, b, c, QZ_MD5_X(3), 0x8f0ccc92, 10);
        QZ_MD5_I(c, d, a, b, QZ_MD5_X(10), 0xffeff47d, 15);
        QZ_MD5_I(b, c, d, a, QZ_MD5_X(1), 0x85845dd1, 21);
        QZ_MD5_I(a, b, c, d, QZ_MD5_X(8), 0x6fa87e4f, 6);
        QZ_MD5_I(d, a, b, c, QZ_MD5_X(15), 0xfe2ce6e0, 10);
        QZ_MD5_I(c, d, a, b, QZ_MD5_X(6), 0xa3014314, 15);
        QZ_MD5_I(b, c, d, a, QZ_MD5_X(13), 0x4e0811a1, 21);
        QZ_MD5_I(a, b, c, d, QZ_MD5_X(4), 0xf7537e82, 6);
        QZ_MD5_I(d, a, b, c, QZ_MD5_X(11), 0xbd3af235, 10);
        QZ_MD5_I(c, d, a, b, QZ_MD5_X(2), 0x2ad7d2bb, 15);
        QZ_MD5_I(b, c, d, a, QZ_MD5_X(9), 0xeb86d391, 21);

        A += a;
        B += b;
        C += c;
        D += d;
    }
    dwState[0] = A;
    dwState[1] = B;
    dwState[2] = C;
    dwState[3] = D;
}

#undef QZ_MD5_X
#undef QZ_MD5_F
#undef QZ_MD5_G
#undef QZ_MD5_H
#undef QZ_MD5_I
