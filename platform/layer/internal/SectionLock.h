// The lock under the Win32 critical section and under the layer's own data: what the lock contract
// (LockContract.h) asks of a port, on Linux over a futex word. The contended paths are in
// CriticalSection_linux.cpp.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

namespace qz::layer_internal {

// The critical section's lock without an owner and levels (LockSection, UnlockSection): under the Win32
// calls, and for the layer's own data. The uncontended paths are inline, as the message queue's posters take
// it on every post.
//
// The state word: kLocked while a thread owns the section; kWoken while a sleeper woken by a leaving owner
// has not yet looked at the section again; above that (kSleepers), the number of threads that sleep or are
// about to; in the top byte (kLeaves), the owners' leaves modulo 256, by which a spinner tells that the
// section changed hands while it looked (EnterContended). A leave frees the section and counts itself in one
// atomic addition.
// Sleepers sleep on the wake counter, which changes only when one is woken, so a sleeper is not made to look
// again each time the owner leaves and enters.
//
// The section is not handed over: a leaving owner frees it and wakes one sleeper, and whoever comes first
// takes it, a running thread before the woken one. At most one woken sleeper is on its way at a time (until
// it clears kWoken, leaves wake nobody), so an owner that enters and leaves again and again while others
// sleep makes one system call per wake-up, not one per leave. No wake-up is lost: a sleeper reads the wake
// counter before it looks at the state, so a wake-up after that look makes its sleep return at once; and a
// wake-up that found nobody asleep clears kWoken again.
constexpr LONG kLocked = 1;
constexpr LONG kWoken = 2;
constexpr LONG kSleeper = 4;
constexpr LONG kSleepers = 0x00FFFFFC;
constexpr LONG kLeave = 0x01000000; // its carry out of the top byte leaves the word, never reaching the rest
constexpr LONG kLeaves = ~0x00FFFFFF;

// The contended paths (CriticalSection_linux.cpp). A terminable enter is a termination point: false when
// TerminateThread has asked the calling thread to end, which then holds no part of the section.
bool EnterContended(LPCRITICAL_SECTION cs, bool terminable);
void WakeOne(LPCRITICAL_SECTION cs, LONG state);

inline bool TryTake(LPCRITICAL_SECTION cs, LONG& state) {
    return __atomic_compare_exchange_n(&cs->State, &state, state | kLocked, false, __ATOMIC_ACQUIRE,
                                       __ATOMIC_RELAXED);
}

// Takes a free section, whether or not threads sleep on it, in one atomic operation that needs no guess of
// the rest of the word: false when it is owned, and then nothing has changed.
inline bool TakeIfFree(LPCRITICAL_SECTION cs) {
    return (__atomic_fetch_or(&cs->State, kLocked, __ATOMIC_ACQUIRE) & kLocked) == 0;
}

inline void LockSection(LPCRITICAL_SECTION cs) {
    if (!TakeIfFree(cs)) {
        EnterContended(cs, false);
    }
}

inline void UnlockSection(LPCRITICAL_SECTION cs) {
    const LONG state = __atomic_add_fetch(&cs->State, kLeave - kLocked, __ATOMIC_SEQ_CST);
    if ((state & kSleepers) != 0) {
        WakeOne(cs, state);
    }
}

class SectionGuard {
public:
    explicit SectionGuard(CRITICAL_SECTION& cs) : cs_(cs) { LockSection(&cs_); }
    ~SectionGuard() { UnlockSection(&cs_); }
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

} // namespace qz::layer_internal
