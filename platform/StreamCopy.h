// Copies that write around the caches (non-temporal stores), where the processor has them: the one place
// that asks which instruction set the code is compiled for, so that the code using it has no architecture
// test of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz_platform {

#if defined(__SSE2__)
constexpr bool kHasStreamCopy = true;
#else
constexpr bool kHasStreamCopy = false;
#endif

// Copies nBytes from pSource to pTarget (which do not overlap): the head up to pTarget's next 16-byte
// boundary and the tail as usual, every whole 64-byte block between with streamed stores, then a store
// fence, so the streamed bytes are visible before anything written after the call. Where kHasStreamCopy is
// false it is a plain copy.
inline void StreamCopy(uint8_t* pTarget, const uint8_t* pSource, size_t nBytes) {
#if defined(__SSE2__)
    size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(pTarget) & 15); // to a 16-byte boundary
    if (head > nBytes) {
        head = nBytes;
    }
    std::memcpy(pTarget, pSource, head);
    size_t i = head;
    for (; i + 64 <= nBytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + i + 48), d);
    }
    _mm_sfence(); // streamed stores are weakly ordered: make them visible before anything after them
    std::memcpy(pTarget + i, pSource + i, nBytes - i);
#else
    std::memcpy(pTarget, pSource, nBytes);
#endif
}

} // namespace qz_platform
