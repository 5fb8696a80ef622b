// Critical sections of the Linux layer (Quorvel_Zunta/platform/win32api/Threads.h): a futex lock of the
// layer's own, so that its uncontended path is one atomic operation and it never allocates. The uncontended
// paths are in internal/SectionLock.h, which the layer's other thread files share.
#include "platform/layer/internal/SectionLock.h"
#include "platform/layer/internal/SpinHint.h"
#include "platform/layer/internal/SystemCalls.h"
#include "platform/layer/internal/Termination.h"
#include "platform/layer/internal/ThreadIds.h"

#include <cerrno>
#include <linux/futex.h>

namespace qz::layer_internal {

namespace {

long Futex(LONG* address, int op, LONG value) {
    return sys::futex(address, op, value, nullptr);
}

} // namespace

// A thread that finds the section owned looks again, while no other thread sleeps on it, after 1, 2, 4, ...
// up to kMaxSpinDelay pauses, and then every kMaxSpinDelay pauses, some 2 * kMaxSpinDelay pauses in all (tens
// of microseconds on current x86 cores) before it sleeps. A critical section is usually a few instructions
// long, so the owner is likely to leave meanwhile; the growing delays keep the spinner off the state's cache
// line, which the owner needs for every enter and leave (looking after every pause made two threads on one
// section about half as fast as a pthread mutex in bench/ThreadLock_benchmark). Once others sleep, a
// newcomer sleeps at once: more spinners would only take the line from the owner.
//
// A spinner that sees kLeaves changed knows that the section was left and taken again while it looked: its
// owner takes it again and again, and each early look of the spinner's takes the line from that owner and
// often the section too, so that section and data move between the two cores every few takes (two threads
// on one section ran at a pthread mutex's speed and took two processors' time for it). Such a spinner looks
// only every kMaxSpinDelay pauses from then on: the owner keeps the section for hundreds of takes in a row
// (two threads then ran at about twice a pthread mutex's speed, for about half its processor time a take).
constexpr int kMaxSpinDelay = 256;

bool EnterContended(LPCRITICAL_SECTION cs, bool terminable) {
    const LONG found = __atomic_load_n(&cs->State, __ATOMIC_RELAXED);
    int delay = 1;
    for (int spent = 0; spent < 2 * kMaxSpinDelay; spent += delay) {
        LONG state = __atomic_load_n(&cs->State, __ATOMIC_RELAXED);
        if ((state & kLocked) == 0 && TryTake(cs, state)) {
            return true;
        }
        if ((state & kSleepers) != 0) {
            break;
        }
        if (((state ^ found) & kLeaves) != 0) {
            delay = kMaxSpinDelay;
        }
        for (int i = 0; i < delay; ++i) {
            Pause();
        }
        if (delay < kMaxSpinDelay) {
            delay *= 2;
        }
    }
    // A sleeper is counted in the state: the region keeps the count whole until it is taken back.
    const LayerCall call;
    // Only an enter outside the layer's other regions ends there: inside one, the caller needs the section.
    ThreadObject* self = terminable && t_state.depth == 1 ? Terminable() : nullptr;
    const WaitRegistration registration(self, &cs->Wakes);
    __atomic_add_fetch(&cs->State, kSleeper, __ATOMIC_SEQ_CST);
    bool woken = false; // woken by a leave, and kWoken not yet cleared by this thread
    for (;;) {
        if (self && self->terminate.load()) {
            // Leaves without the section; a wake-up meant for this sleeper goes on to the next one.
            const LONG state =
                __atomic_sub_fetch(&cs->State, woken ? kSleeper | kWoken : kSleeper, __ATOMIC_SEQ_CST);
            if (woken) {
                WakeOne(cs, state);
            }
            return false;
        }
        const LONG wakes = __atomic_load_n(&cs->Wakes, __ATOMIC_SEQ_CST);
        LONG state = __atomic_load_n(&cs->State, __ATOMIC_SEQ_CST);
        if ((state & kLocked) == 0) {
            const LONG taken = (state | kLocked) - kSleeper;
            if (__atomic_compare_exchange_n(&cs->State, &state, woken ? taken & ~kWoken : taken, false,
                                            __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
                return true;
            }
            continue;
        }
        if (woken) {
            __atomic_and_fetch(&cs->State, ~kWoken, __ATOMIC_SEQ_CST);
            woken = false;
            continue; // the state has changed: look again before sleeping
        }
        // `wakes` was read before this look at the state, so a wake-up since makes the sleep return at once.
        // A return for another reason than a changed counter counts as a wake-up (a signal, a spurious
        // return): clearing kWoken once too often costs one more wake-up, never a lost one.
        woken = Futex(&cs->Wakes, FUTEX_WAIT_PRIVATE, wakes) == 0 || errno != EAGAIN;
    }
}

// After the owner's last leave, with `state` the word it left: wakes one sleeper unless the section is taken
// again (its next owner wakes one when it leaves) or a woken sleeper is already on its way.
void WakeOne(LPCRITICAL_SECTION cs, LONG state) {
    const LayerCall call; // a kWoken left set would keep every sleeper asleep
    while ((state & kSleepers) != 0 && (state & (kLocked | kWoken)) == 0) {
        if (!__atomic_compare_exchange_n(&cs->State, &state, state | kWoken, false, __ATOMIC_SEQ_CST,
                                         __ATOMIC_RELAXED)) {
            continue;
        }
        __atomic_add_fetch(&cs->Wakes, 1, __ATOMIC_SEQ_CST);
        if (Futex(&cs->Wakes, FUTEX_WAKE_PRIVATE, 1) > 0) {
            return; // the woken sleeper clears kWoken
        }
        // Nobody was asleep yet: the sleepers were on their way and see the changed counter. Leaves made
        // meanwhile saw kWoken and woke nobody, so this one looks again once it has cleared it.
        state = __atomic_and_fetch(&cs->State, ~kWoken, __ATOMIC_SEQ_CST);
    }
}

} // namespace qz::layer_internal

using namespace qz::layer_internal;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    lpCriticalSection->State = 0;
    lpCriticalSection->Wakes = 0;
    lpCriticalSection->Owner = 0;
    lpCriticalSection->Depth = 0;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    const DWORD self = CurrentThreadId();
    // The section is taken before its owner field is read: a thread that finds it free (the common case)
    // makes one atomic operation and no guess of the state word, and one that has to wait moves the
    // section's cache line once, not once to read the owner and again to try for the section. The owner's
    // own enter again finds the section owned and then itself in the owner field.
    if (!TakeIfFree(lpCriticalSection)) {
        if (__atomic_load_n(&lpCriticalSection->Owner, __ATOMIC_RELAXED) == self) {
            ++lpCriticalSection->Depth;
            return;
        }
        // A termination point while it sleeps: TerminateThread ends the thread without the section.
        if (!EnterContended(lpCriticalSection, true)) {
            return; // not reached: the end of EnterContended's region ends the thread
        }
    }
    __atomic_store_n(&lpCriticalSection->Owner, self, __ATOMIC_RELAXED);
    lpCriticalSection->Depth = 1;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    const DWORD self = CurrentThreadId();
    if (__atomic_load_n(&lpCriticalSection->Owner, __ATOMIC_RELAXED) == self) {
        ++lpCriticalSection->Depth;
        return TRUE;
    }
    // Free is free, whether or not threads sleep on the section.
    LONG state = __atomic_load_n(&lpCriticalSection->State, __ATOMIC_RELAXED);
    do {
        if ((state & kLocked) != 0) {
            return FALSE;
        }
    } while (!TryTake(lpCriticalSection, state));
    __atomic_store_n(&lpCriticalSection->Owner, self, __ATOMIC_RELAXED);
    lpCriticalSection->Depth = 1;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (__atomic_load_n(&lpCriticalSection->Owner, __ATOMIC_RELAXED) != CurrentThreadId()) {
        return; // not the owner's call: leaving would break the owner's hold
    }
    if (--lpCriticalSection->Depth > 0) {
        return;
    }
    __atomic_store_n(&lpCriticalSection->Owner, 0, __ATOMIC_RELAXED);
    UnlockSection(lpCriticalSection);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // Nothing is allocated behind a section; clearing it makes a later use without initialisation start free.
    InitializeCriticalSection(lpCriticalSection);
}
