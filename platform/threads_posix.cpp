// Critical sections, events, threads and thread message queues of the Linux layer (platform/posix/threads.h).
//
// Waits use pthread mutexes and condition variables. TerminateThread neither cancels nor unwinds the thread:
// it sets the thread's termination flag and wakes the wait the thread is in, and from then on the layer's own
// termination points (WaitForSingleObject, GetMessageA, QzThreadTerminationPoint) answer at once that the
// thread is to end. The thread's own code then returns by its ordinary paths, so no handler of the host's
// frames sees a foreign exception and nothing is left half-done inside the C library.
// The critical section is a futex lock of its own, so that its uncontended path is one atomic operation and
// it never allocates.
#include "platform/win32.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <deque>
#include <linux/futex.h>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Release on every change and acquire on reading: a caller that sees an object gone also sees what its last
// user did before.
std::atomic<LONG> g_liveObjects{0};

std::atomic<LONG> g_failCreateEvent{0};
std::atomic<LONG> g_failBeginThread{0};

// Takes one injected failure, if any is left.
bool Fails(std::atomic<LONG>& remaining) {
    LONG left = remaining.load();
    while (left > 0) {
        if (remaining.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return false;
}

// Thread ids.

std::atomic<DWORD> g_lastThreadId{0};

DWORD NewThreadId() {
    DWORD id;
    do {
        id = g_lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (id == 0);
    return id;
}

// initial-exec: read on every critical-section call, so it must not go through __tls_get_addr.
__attribute__((tls_model("initial-exec"))) thread_local DWORD t_threadId = 0;

DWORD CurrentThreadId() {
    DWORD id = t_threadId;
    if (id == 0) {
        id = t_threadId = NewThreadId();
    }
    return id;
}

// Waiting.

class Guard {
public:
    explicit Guard(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~Guard() { pthread_mutex_unlock(&mutex_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    pthread_mutex_t& mutex_;
};

timespec MonotonicNow() {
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

// Message queues.

// The posted-message limit of a Windows thread queue (its default USERPostMessageLimit).
constexpr size_t kQueueQuota = 10000;

struct MessageQueue : Waitable {
    MessageQueue() { g_liveObjects.fetch_add(1, std::memory_order_release); }
    ~MessageQueue() { g_liveObjects.fetch_sub(1, std::memory_order_release); }

    std::deque<MSG> messages; // guarded by mutex
    bool closed = false;      // guarded by mutex: the thread has ended; nothing more is queued
};

std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>& Queues() {
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>;
    return *queues;
}

std::shared_ptr<MessageQueue> NewQueue(DWORD id) {
    auto queue = std::make_shared<MessageQueue>();
    std::lock_guard<std::mutex> guard(g_queuesLock);
    Queues()[id] = queue;
    return queue;
}

void CloseQueue(DWORD id, MessageQueue& queue) {
    {
        std::lock_guard<std::mutex> guard(g_queuesLock);
        Queues().erase(id);
    }
    Guard guard(queue.mutex);
    queue.closed = true;
    queue.messages.clear();
}

std::shared_ptr<MessageQueue> FindQueue(DWORD id) {
    std::lock_guard<std::mutex> guard(g_queuesLock);
    auto it = Queues().find(id);
    return it == Queues().end() ? nullptr : it->second;
}

// The calling thread's queue. Threads of _beginthreadex get theirs before they start; others on first use,
// given back when the thread ends.
struct QueueSlot {
    std::shared_ptr<MessageQueue> queue;
    DWORD id = 0;
    ~QueueSlot() {
        if (queue) {
            CloseQueue(id, *queue);
        }
    }
};
thread_local QueueSlot t_queue;

MessageQueue* OwnQueue() {
    if (!t_queue.queue) {
        try {
            const DWORD id = CurrentThreadId();
            t_queue.queue = NewQueue(id);
            t_queue.id = id;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return t_queue.queue.get();
}

DWORD TickCount() {
    const timespec now = MonotonicNow();
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                              static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

bool Matches(UINT message, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    return (wMsgFilterMin == 0 && wMsgFilterMax == 0) || message == WM_QUIT ||
           (message >= wMsgFilterMin && message <= wMsgFilterMax);
}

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

void Release(Object* object) {
    if (object && object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // An ending thread drops its reference while it still holds the mutex (ThreadExit): taking the mutex
        // once makes sure that it has let go before the object goes.
        { Guard guard(object->mutex); }
        delete object;
    }
}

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

    std::atomic<bool> terminate{false}; // set by TerminateThread
    std::atomic<DWORD> exitCode{0};     // TerminateThread's, written before terminate is set
    std::mutex waitLock;
    Waitable* waitingOn = nullptr; // guarded by waitLock: the wait to wake when terminate is set
};

thread_local ThreadObject* t_self = nullptr; // the calling thread's object, for threads of _beginthreadex
thread_local bool t_exiting = false;         // the thread is on its way out: no termination point acts again
thread_local bool t_terminable = true;       // QzSetThreadTerminable

// The calling thread, when its termination points answer to TerminateThread.
ThreadObject* Terminable() {
    return t_exiting || !t_terminable ? nullptr : t_self;
}

[[noreturn]] void ExitThisThread() {
    t_exiting = true;
    pthread_exit(nullptr);
}

bool TerminationPending() {
    ThreadObject* self = Terminable();
    return self && self->terminate.load();
}

// What WaitForSingleObject answers on a thread that is to end.
DWORD AbortedWait() {
    SetLastError(ERROR_OPERATION_ABORTED);
    return WAIT_FAILED;
}

// What GetMessageA answers on a thread that is to end: the quit message, carrying the exit code.
BOOL QuitForTermination(LPMSG lpMsg) {
    *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(t_self->exitCode.load()), 0, TickCount()};
    return FALSE;
}

// Tells TerminateThread which wait to wake. Made before the wait's mutex is taken and undone after it is
// given back, so the order here never opposes TerminateThread's (waitLock, then the wait's mutex); the waiter
// holds a reference to what it waits on throughout, so TerminateThread never reaches a freed one.
class WaitRegistration {
public:
    WaitRegistration(ThreadObject* self, Waitable* waited) : self_(self) {
        if (self_) {
            std::lock_guard<std::mutex> guard(self_->waitLock);
            self_->waitingOn = waited;
        }
    }
    ~WaitRegistration() {
        if (self_) {
            std::lock_guard<std::mutex> guard(self_->waitLock);
            self_->waitingOn = nullptr;
        }
    }
    WaitRegistration(const WaitRegistration&) = delete;
    WaitRegistration& operator=(const WaitRegistration&) = delete;

private:
    ThreadObject* self_;
};

// Handle values count up in steps of 4 and are never reused; the table holds one reference to each object.
std::mutex g_handlesLock;
uintptr_t g_lastHandle = 0;
std::unordered_map<uintptr_t, Object*>& Handles() {
    static auto* handles = new std::unordered_map<uintptr_t, Object*>;
    return *handles;
}

HANDLE Insert(Object* object) {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    const uintptr_t value = g_lastHandle + 4;
    Handles().emplace(value, object);
    g_lastHandle = value;
    return reinterpret_cast<HANDLE>(value);
}

// A new reference to the object behind the handle, or null with ERROR_INVALID_HANDLE.
Object* Acquire(HANDLE handle) {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    auto it = Handles().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Handles().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    it->second->refs.fetch_add(1, std::memory_order_relaxed);
    return it->second;
}

Object* Remove(HANDLE handle) {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    auto it = Handles().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Handles().end()) {
        return nullptr;
    }
    Object* object = it->second;
    Handles().erase(it);
    return object;
}

// Runs on the thread's way out, whether its start function returned, it called _endthreadex or it was
// terminated. The queue goes before the handle is signalled, and the thread's reference to its object is
// dropped in the same step that signals it: a waiter that sees the thread ended sees nothing of it left but
// what the handle and the waiter still hold.
struct ThreadExit {
    ThreadObject* self;
    ~ThreadExit() {
        t_exiting = true;
        CloseQueue(self->id, *self->queue);
        t_queue.queue.reset();
        self->queue.reset();
        bool last;
        {
            Guard guard(self->mutex);
            self->signalled = true;
            // The thread's own reference can be the last only when no handle and no waiter holds one; then
            // nobody else can reach the object, and it goes once its mutex is released.
            last = self->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
            pthread_cond_broadcast(&self->cond);
        }
        t_self = nullptr;
        if (last) {
            delete self;
        }
    }
};

void* ThreadMain(void* parameter) {
    ThreadObject* self = static_cast<ThreadObject*>(parameter);
    t_threadId = self->id;
    t_self = self;
    t_queue.queue = self->queue;
    t_queue.id = self->id;
    ThreadExit exit{self};
    self->start(self->arg);
    return nullptr;
}

} // namespace

// Critical sections.

namespace {

long Futex(LONG* address, int op, LONG value) {
    return syscall(SYS_futex, address, op, value, nullptr, nullptr, 0);
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// State 0 free, 1 owned, 2 owned with possible sleepers: a thread that has slept marks the section 2 when it
// takes it, so the leaving owner knows to wake the next one.
void EnterContended(LPCRITICAL_SECTION cs) {
    for (int spin = 0; spin < 100; ++spin) {
        LONG expected = 0;
        if (__atomic_load_n(&cs->State, __ATOMIC_RELAXED) == 0 &&
            __atomic_compare_exchange_n(&cs->State, &expected, 1, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED)) {
            return;
        }
        Pause();
    }
    while (__atomic_exchange_n(&cs->State, 2, __ATOMIC_ACQUIRE) != 0) {
        Futex(&cs->State, FUTEX_WAIT_PRIVATE, 2);
    }
}

} // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    lpCriticalSection->State = 0;
    lpCriticalSection->Owner = 0;
    lpCriticalSection->Depth = 0;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    const DWORD self = CurrentThreadId();
    if (__atomic_load_n(&lpCriticalSection->Owner, __ATOMIC_RELAXED) == self) {
        ++lpCriticalSection->Depth;
        return;
    }
    LONG expected = 0;
    if (!__atomic_compare_exchange_n(&lpCriticalSection->State, &expected, 1, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED)) {
        EnterContended(lpCriticalSection);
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
    LONG expected = 0;
    if (!__atomic_compare_exchange_n(&lpCriticalSection->State, &expected, 1, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED)) {
        return FALSE;
    }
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
    if (__atomic_exchange_n(&lpCriticalSection->State, 0, __ATOMIC_RELEASE) == 2) {
        Futex(&lpCriticalSection->State, FUTEX_WAKE_PRIVATE, 1);
    }
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // Nothing is allocated behind a section; clearing it makes a later use without initialisation start free.
    InitializeCriticalSection(lpCriticalSection);
}

// Events and waits.

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (Fails(g_failCreateEvent)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Object* event = new (std::nothrow) Object(Kind::Event, bManualReset != FALSE);
    if (!event) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    event->signalled = bInitialState != FALSE;
    try {
        return Insert(event);
    } catch (const std::bad_alloc&) {
        delete event;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

namespace {

BOOL SetEventState(HANDLE hEvent, bool signalled) {
    Ref event(Acquire(hEvent));
    if (!event) {
        return FALSE;
    }
    if (event->kind != Kind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        Guard guard(event->mutex);
        event->signalled = signalled;
    }
    // Woken after the mutex is given back (the reference held here keeps the event), so the waiter does not
    // wake only to wait for the mutex.
    if (signalled) {
        if (event->manualReset) {
            pthread_cond_broadcast(&event->cond);
        } else {
            pthread_cond_signal(&event->cond);
        }
    }
    return TRUE;
}

} // namespace

BOOL WINAPI SetEvent(HANDLE hEvent) {
    return SetEventState(hEvent, true);
}
BOOL WINAPI ResetEvent(HANDLE hEvent) {
    return SetEventState(hEvent, false);
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    if (TerminationPending()) {
        return AbortedWait();
    }
    Waitable::Outcome outcome;
    {
        Ref object(Acquire(hHandle));
        if (!object) {
            return WAIT_FAILED;
        }
        Object* waited = object.get();
        ThreadObject* self = Terminable();
        WaitRegistration registration(self, waited);
        Guard guard(waited->mutex);
        outcome = waited->WaitFor([waited] { return waited->signalled; }, dwMilliseconds,
                                  self ? &self->terminate : nullptr);
        if (outcome == Waitable::Outcome::Ready && !waited->manualReset) {
            waited->signalled = false;
        }
    }
    if (outcome == Waitable::Outcome::Stopped) {
        return AbortedWait();
    }
    return outcome == Waitable::Outcome::Ready ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    Object* object = Remove(hObject);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(object);
    return TRUE;
}

// Threads.

uintptr_t _beginthreadex(void*, unsigned stack_size, unsigned(WINAPI* start_address)(void*), void* arglist,
                         unsigned initflag, unsigned* thrdaddr) {
    if (!start_address || initflag != 0) {
        errno = EINVAL;
        return 0;
    }
    if (Fails(g_failBeginThread)) {
        errno = EAGAIN;
        return 0;
    }
    ThreadObject* thread = new (std::nothrow) ThreadObject;
    if (!thread) {
        errno = ENOMEM;
        return 0;
    }
    thread->id = NewThreadId();
    thread->start = start_address;
    thread->arg = arglist;
    HANDLE handle = nullptr;
    try {
        thread->queue = NewQueue(thread->id);
        handle = Insert(thread);
    } catch (const std::bad_alloc&) {
        if (thread->queue) {
            CloseQueue(thread->id, *thread->queue);
        }
        delete thread;
        errno = ENOMEM;
        return 0;
    }

    pthread_t ignored;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack_size != 0) {
        pthread_attr_setstacksize(&attr, std::max<size_t>(stack_size, PTHREAD_STACK_MIN));
    }
    thread->refs.fetch_add(1, std::memory_order_relaxed); // the thread's own
    // The id is written before the thread runs: it may read the same variable (a worker's own id).
    if (thrdaddr) {
        *thrdaddr = thread->id;
    }
    const int rc = pthread_create(&ignored, &attr, ThreadMain, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        if (thrdaddr) {
            *thrdaddr = 0; // no thread, no id
        }
        CloseQueue(thread->id, *thread->queue);
        thread->refs.fetch_sub(1, std::memory_order_relaxed);
        CloseHandle(handle);
        errno = rc;
        return 0;
    }
    return reinterpret_cast<uintptr_t>(handle);
}

void _endthreadex(unsigned) {
    // The unwinding goes up to ThreadMain, whose ThreadExit signals the handle.
    ExitThisThread();
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    Ref object(Acquire(hThread));
    if (!object) {
        return FALSE;
    }
    if (object->kind != Kind::Thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ThreadObject* thread = static_cast<ThreadObject*>(object.get());
    thread->exitCode.store(dwExitCode, std::memory_order_relaxed);
    thread->terminate = true;
    std::lock_guard<std::mutex> guard(thread->waitLock);
    if (thread->waitingOn) {
        Guard wake(thread->waitingOn->mutex);
        pthread_cond_broadcast(&thread->waitingOn->cond);
    }
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId() {
    return CurrentThreadId();
}

BOOL WINAPI QzThreadTerminationPoint() {
    return TerminationPending() ? TRUE : FALSE;
}

BOOL WINAPI QzSetThreadTerminable(BOOL bTerminable) {
    const BOOL previous = t_terminable ? TRUE : FALSE;
    t_terminable = bTerminable != FALSE;
    return previous;
}

// Thread messages.

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<MessageQueue> queue = FindQueue(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    {
        Guard guard(queue->mutex);
        if (queue->closed) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        if (queue->messages.size() >= kQueueQuota) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        }
        try {
            queue->messages.push_back(MSG{nullptr, Msg, wParam, lParam, TickCount()});
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    pthread_cond_signal(&queue->cond); // only the owning thread waits on its queue; woken after the unlock
    return TRUE;
}

namespace {

// GetMessageA and PeekMessageA: -1 with the error set when the call cannot read a queue, 0 otherwise.
int CheckReader(LPMSG lpMsg, HWND hWnd) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return 0;
}

bool Take(MessageQueue& queue, LPMSG lpMsg, UINT wMsgFilterMin, UINT wMsgFilterMax, bool remove) {
    auto it = std::find_if(queue.messages.begin(), queue.messages.end(), [&](const MSG& msg) {
        return Matches(msg.message, wMsgFilterMin, wMsgFilterMax);
    });
    if (it == queue.messages.end()) {
        return false;
    }
    *lpMsg = *it;
    if (remove) {
        queue.messages.erase(it);
    }
    return true;
}

} // namespace

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (CheckReader(lpMsg, hWnd) != 0) {
        return -1;
    }
    if (TerminationPending()) {
        return QuitForTermination(lpMsg);
    }
    MessageQueue* queue = OwnQueue();
    if (!queue) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    {
        // A message already queued is taken without registering a wait.
        Guard guard(queue->mutex);
        if (Take(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, true)) {
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        }
    }
    Waitable::Outcome outcome;
    {
        ThreadObject* self = Terminable();
        WaitRegistration registration(self, queue);
        Guard guard(queue->mutex);
        outcome = queue->WaitFor([&] { return Take(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, true); },
                                 INFINITE, self ? &self->terminate : nullptr);
    }
    if (outcome == Waitable::Outcome::Stopped) {
        return QuitForTermination(lpMsg);
    }
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (CheckReader(lpMsg, hWnd) != 0) {
        return FALSE;
    }
    MessageQueue* queue = OwnQueue();
    if (!queue) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    Guard guard(queue->mutex);
    return Take(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

LONG WINAPI QzLiveKernelObjects() {
    return g_liveObjects.load(std::memory_order_acquire);
}

void WINAPI QzInjectFault(QZ_FAULT fault, LONG count) {
    (fault == QZ_FAULT_CREATE_EVENT ? g_failCreateEvent : g_failBeginThread).store(count < 0 ? 0 : count);
}
