// Copies that write around the caches (non-temporal stores), where the processor has them. The instruction
// set is asked here, so that the packet queue, which uses the copy, has no architecture test of its own
// (the layer's spin hint, platform/layer/internal/SpinHint.h, is the layer's one such place).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz::support_internal {

#if defined(__SSE2__) || defined(__aarch64__)
constexpr bool kHasStreamCopy = true;
#else
constexpr bool kHasStreamCopy = false;
#endif

namespace stream_copy_detail {

// One 64-byte block from pSource to pTarget (16-byte aligned), written around the caches.
inline void StreamBlock(uint8_t* pTarget, const uint8_t* pSource) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + 48), d);
#elif defined(__aarch64__)
    // Non-temporal store pairs of 128-bit registers (the loads are ordinary: unaligned is allowed there).
    __asm__ __volatile__("ldp q0, q1, [%[s]]\n\t"
                         "ldp q2, q3, [%[s], #32]\n\t"
                         "stnp q0, q1, [%[t]]\n\t"
                         "stnp q2, q3, [%[t], #32]"
                         :
                         : [s] "r"(pSource), [t] "r"(pTarget)
                         : "v0", "v1", "v2", "v3", "memory");
#else
    std::memcpy(pTarget, pSource, 64);
#endif
}

// Makes the streamed stores visible before any store after the call.
inline void StreamFence() {
#if defined(__SSE2__)
    _mm_sfence(); // streamed stores are weakly ordered, unlike every other store of the processor
#elif defined(__aarch64__)
    __asm__ __volatile__("dmb ishst" ::: "memory");
#endif
}

} // namespace stream_copy_detail

// Copies nBytes from pSource to pTarget (which do not overlap): the head up to pTarget's next 16-byte
// boundary and the tail as usual, every whole 64-byte block between with streamed stores, then a store
// fence, so the streamed bytes are visible before anything written after the call. Where kHasStreamCopy is
// false it is a plain copy.
inline void StreamCopy(uint8_t* pTarget, const uint8_t* pSource, size_t nBytes) {
    if (!kHasStreamCopy) {
        std::memcpy(pTarget, pSource, nBytes);
        return;
    }
    size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(pTarget) & 15); // to a 16-byte boundary
    if (head > nBytes) {
        head = nBytes;
    }
    std::memcpy(pTarget, pSource, head);
    size_t i = head;
    for (; i + 64 <= nBytes; i += 64) {
        stream_copy_detail::StreamBlock(pTarget + i, pSource + i);
    }
    stream_copy_detail::StreamFence();
    std::memcpy(pTarget + i, pSource + i, nBytes - i);
}

} // namespace qz::support_internal
