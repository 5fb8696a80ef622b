// How TerminateThread ends a thread is in platform/README.md, "Forced termination". The layer's calls that
// change shared state are regions (LayerCall) in which the signal only leaves the termination pending; the
// thread ends as it leaves the outermost region, so no lock or count of the layer is left half-changed.
#pragma once

#include "platform/layer/internal/KernelObjects.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace qz::layer_internal {

// The signal that ends a thread, reserved by the layer (platform/README.md). glibc keeps the signals below
// SIGRTMIN for itself.
inline int TerminateSignal() {
    return SIGRTMIN + 3;
}

// What the layer keeps of the calling thread. Read by the termination signal's handler, so initial-exec
// (no __tls_get_addr, which may allocate) and trivially destructible (nothing registered per thread that a
// thread ended by force would leave behind).
struct ThreadState {
    ThreadObject* self = nullptr; // the thread's object (threads of _beginthreadex), else null
    int depth = 0;                // LayerCall regions the thread is inside
    bool exiting = false;         // on its way out: no termination acts any more
};
inline __attribute__((tls_model("initial-exec"))) thread_local ThreadState t_state;

// Whether TerminateThread has asked the calling thread to end (and it is not on its way out already).
inline bool TerminationPending() {
    const ThreadState& state = t_state;
    return state.self && !state.exiting && state.self->terminate.load();
}

// Ends the calling thread, which TerminateThread has asked to end, at once and for good: no more of its code
// runs and nothing is unwound. The terminating thread does what is left and takes back its stack
// (TerminateThread). Async-signal-safe.
[[noreturn]] void EndTerminatedThread();

// A call of the layer that changes shared state: a termination that comes meanwhile waits until the
// outermost region is left, and the thread ends there.
class LayerCall {
public:
    LayerCall() {
        ++t_state.depth;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~LayerCall() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (--t_state.depth == 0 && TerminationPending()) {
            EndTerminatedThread();
        }
    }
    LayerCall(const LayerCall&) = delete;
    LayerCall& operator=(const LayerCall&) = delete;
};

// The calling thread's object when TerminateThread can end it (so its waits register to be woken).
inline ThreadObject* Terminable() {
    return t_state.exiting ? nullptr : t_state.self;
}

// Tells TerminateThread which wait to wake: a Waitable's condition variable, or the futex word of a critical
// section. Made before the wait's mutex is taken and undone after it is given back, so the order here never
// opposes TerminateThread's (waitLock, then the wait's mutex); the waiter holds a reference to what it waits
// on throughout, so TerminateThread never reaches a freed one.
class WaitRegistration {
public:
    WaitRegistration(ThreadObject* self, Waitable* waited) : WaitRegistration(self, waited, nullptr) {}
    WaitRegistration(ThreadObject* self, LONG* futexWord) : WaitRegistration(self, nullptr, futexWord) {}
    ~WaitRegistration() { Register(nullptr, nullptr); }
    WaitRegistration(const WaitRegistration&) = delete;
    WaitRegistration& operator=(const WaitRegistration&) = delete;

private:
    WaitRegistration(ThreadObject* self, Waitable* waited, LONG* futexWord) : self_(self) {
        Register(waited, futexWord);
    }
    void Register(Waitable* waited, LONG* futexWord) {
        if (self_) {
            std::lock_guard<std::mutex> guard(self_->waitLock);
            self_->waitingOn = waited;
            self_->sleepingOn = futexWord;
        }
    }

    ThreadObject* self_;
};

} // namespace qz::layer_internal
