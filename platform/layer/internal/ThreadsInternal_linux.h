// Internal to the Linux layer's thread files (CriticalSection_linux.cpp, KernelObjects_linux.cpp,
// Threads_linux.cpp, ThreadMessages_linux.cpp): what they share of thread ids, waiting, kernel objects and
// the termination of threads. Nothing here is exported (the layer is built with hidden visibility).
//
// TerminateThread ends a thread wherever it is, without unwinding it and without running any more of its
// code (Threads_linux.cpp): in the layer's own waits, which it wakes, or through the layer's signal anywhere
// else. The layer's calls that change shared state are regions (LayerCall) in which the signal only leaves
// the termination pending; the thread ends as it leaves the outermost region, so no lock or count of the
// layer is left half-changed.
#pragma once

#include "platform/win32.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <ctime>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace qz::layer_internal {

// Release on every change and acquire on reading: a caller that sees an object gone also sees what its last
// user did before.
inline std::atomic<LONG> g_liveObjects{0};

inline std::atomic<LONG> g_failCreateEvent{0};
inline std::atomic<LONG> g_failBeginThread{0};

// Takes one injected failure, if any is left.
inline bool Fails(std::atomic<LONG>& remaining) {
    LONG left = remaining.load();
    while (left > 0) {
        if (remaining.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return false;
}

// Thread ids.

inline std::atomic<DWORD> g_lastThreadId{0};

inline DWORD NewThreadId() {
    DWORD id;
    do {
        id = g_lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (id == 0);
    return id;
}

// initial-exec: read on every critical-section call, so it must not go through __tls_get_addr.
inline __attribute__((tls_model("initial-exec"))) thread_local DWORD t_threadId = 0;

inline DWORD CurrentThreadId() {
    DWORD id = t_threadId;
    if (id == 0) {
        id = t_threadId = NewThreadId();
    }
    return id;
}

// Waiting.

// The processor's hint inside a spin loop: the one place of the layer that asks which processor it is built
// for. On aarch64 an instruction barrier (isb) rather than `yield`: many cores execute `yield` as a no-op,
// while isb waits for the pipeline to drain, a short pause comparable to x86's. A processor without a hint
// here spins without one; its port adds it (platform/PORTING.md).
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("isb sy" ::: "memory");
#elif defined(__arm__) && defined(__ARM_ARCH) && __ARM_ARCH >= 7
    __asm__ __volatile__("yield" ::: "memory");
#endif
}

class Guard {
public:
    explicit Guard(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~Guard() { pthread_mutex_unlock(&mutex_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    pthread_mutex_t& mutex_;
};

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

inline timespec MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// A mutex and a condition variable on the monotonic clock.
class Waitable {
public:
    Waitable() {
        pthread_mutex_init(&mutex, nullptr);
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        pthread_cond_init(&cond, &attr);
        pthread_condattr_destroy(&attr);
    }
    ~Waitable() {
        pthread_cond_destroy(&cond);
        pthread_mutex_destroy(&mutex);
    }
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    enum class Outcome { Ready, TimedOut, Stopped };

    // With `mutex` held: waits until ready() is true, the time-out has passed or *stop is set (a null stop:
    // never). ready() may consume what it finds, so it is called again only after it has answered false.
    template <class Ready>
    Outcome WaitFor(Ready ready, DWORD dwMilliseconds, const std::atomic<bool>* stop) {
        if (ready()) {
            return Outcome::Ready;
        }
        if (dwMilliseconds == 0) {
            return Outcome::TimedOut;
        }
        auto stopped = [stop] { return stop && stop->load(); };
        if (dwMilliseconds == INFINITE) {
            for (;;) {
                if (stopped()) {
                    return Outcome::Stopped;
                }
                pthread_cond_wait(&cond, &mutex);
                if (ready()) {
                    return Outcome::Ready;
                }
            }
        }
        timespec deadline = MonotonicNow();
        deadline.tv_sec += static_cast<time_t>(dwMilliseconds / 1000);
        deadline.tv_nsec += static_cast<long>(dwMilliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        for (;;) {
            if (stopped()) {
                return Outcome::Stopped;
            }
            const bool timedOut = pthread_cond_timedwait(&cond, &mutex, &deadline) == ETIMEDOUT;
            if (ready()) {
                return Outcome::Ready;
            }
            if (timedOut) {
                return Outcome::TimedOut;
            }
        }
    }

    pthread_mutex_t mutex;
    pthread_cond_t cond;
};

// Message queues (ThreadMessages_linux.cpp). A thread of _beginthreadex gets its queue before it starts and
// closes it on its way out; other threads get theirs on first use.
struct MessageQueue;
std::shared_ptr<MessageQueue> NewQueue(DWORD id);
void CloseQueue(DWORD id, MessageQueue& queue);
// What a thread holds of the message queues in its thread-local storage: its own queue and the one it posted
// to last.
struct MessageLocals;
// Makes `queue` the calling thread's own and returns the calling thread's message state.
MessageLocals* AdoptOwnQueue(std::shared_ptr<MessageQueue> queue, DWORD id);
// Closes the thread's own queue and drops what it holds; for the thread's own exit, or by another thread for
// a thread that can run no more.
void ReleaseMessageLocals(MessageLocals* locals);

// Kernel objects behind handles.

enum class Kind { Event, Thread };

// An event or a thread. References are counted by hand (the handle table's, each caller's in progress, a
// running thread's own) so that ThreadExit can drop the thread's reference in the step that signals it.
struct Object : Waitable {
    Object(Kind k, bool manual) : kind(k), manualReset(manual) {
        g_liveObjects.fetch_add(1, std::memory_order_release);
    }
    virtual ~Object() { g_liveObjects.fetch_sub(1, std::memory_order_release); }

    const Kind kind;
    const bool manualReset;
    std::atomic<int> refs{1};
    bool signalled = false; // guarded by mutex
};

// Drops one reference; the last one deletes the object.
void Release(Object* object);

class Ref {
public:
    explicit Ref(Object* object) : object_(object) {}
    ~Ref() { Release(object_); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Object* operator->() const { return object_; }
    Object* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Object* object_;
};

struct ThreadObject : Object {
    ThreadObject() : Object(Kind::Thread, true) {}

    DWORD id = 0;
    unsigned(WINAPI* start)(void*) = nullptr;
    void* arg = nullptr;
    std::shared_ptr<MessageQueue> queue;

    std::atomic<bool> terminate{false}; // set once, by the first TerminateThread
    std::atomic<DWORD> exitCode{0};     // written before the handle is signalled
    // kRunning until the thread is on its way out (kExiting: its own ThreadExit finishes it) or has ended by
    // force (kEnded: its terminator finishes it). Changed to kExiting under waitLock.
    std::atomic<int> phase{0};
    std::mutex waitLock;
    pthread_t thread{};            // guarded by waitLock; valid while phase is kRunning and started is set
    bool started = false;          // guarded by waitLock
    Waitable* waitingOn = nullptr; // guarded by waitLock: the wait to wake when terminate is set
    LONG* sleepingOn = nullptr;    // guarded by waitLock: the futex word of a critical section it sleeps on
    MessageLocals* messages = nullptr; // the thread's own message state, set once as it starts
    sigjmp_buf exitJump;               // in ThreadMain: where _endthreadex goes on to the thread's end
};

constexpr int kRunning = 0;
constexpr int kExiting = 1;
constexpr int kEnded = 2;

// What the layer keeps of the calling thread. Read by the termination signal's handler, so initial-exec
// (no __tls_get_addr, which may allocate) and trivially destructible (nothing registered per thread that a
// thread ended by force would leave behind).
struct ThreadState {
    ThreadObject* self = nullptr; // the thread's object (threads of _beginthreadex), else null
    int depth = 0;                // LayerCall regions the thread is inside
    bool exiting = false;         // on its way out: no termination acts any more
};
inline __attribute__((tls_model("initial-exec"))) thread_local ThreadState t_state;

// Handles (KernelObjects_linux.cpp).
HANDLE Insert(Object* object);
Object* Acquire(HANDLE handle);
Object* Remove(HANDLE handle);

// Termination.

// Whether TerminateThread has asked the calling thread to end (and it is not on its way out already).
inline bool TerminationPending() {
    const ThreadState& state = t_state;
    return state.self && !state.exiting && state.self->terminate.load();
}

// Ends the calling thread, which TerminateThread has asked to end, at once and for good: no more of its code
// runs, nothing is unwound, and its stack stays mapped (as on Windows, a pointer into it stays valid). The
// terminating thread does what is left (TerminateThread). Async-signal-safe.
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
