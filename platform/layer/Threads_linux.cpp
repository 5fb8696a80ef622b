// Threads of the Linux layer (Quorvel_Zunta/platform/win32api/Threads.h): _beginthreadex over pthreads, the
// end of a thread, and TerminateThread, which ends a thread wherever it is.
//
// How a thread is ended by force is in platform/README.md, "Forced termination"; here the thread ends in
// EndTerminatedThread, its terminator does its exit's work in FinishThread once its phase is kEnded, and one
// it cannot reach in time goes to a finisher (HandOverTermination).
#include "platform/layer/internal/KernelObjects.h"
#include "platform/layer/internal/MessageQueues.h"
#include "platform/layer/internal/SystemCalls.h"
#include "platform/layer/internal/Termination.h"
#include "platform/layer/internal/ThreadIds.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cxxabi.h>
#include <exception>
#include <linux/futex.h>
#include <new>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#endif

using namespace qz::layer_internal;

namespace {

[[noreturn]] void ExitThisThreadOnly() {
    for (;;) {
        syscall(SYS_exit, 0);
    }
}

void OnTerminateSignal(int) {
    const int saved = errno;
    if (t_state.depth == 0 && TerminationPending()) {
        EndTerminatedThread();
    }
    errno = saved; // a deferred termination: the thread goes on until it leaves the layer's region
}

// Puts the layer's handler of its signal in place, if a host's handler has replaced it; true if it had to.
bool EnsureTerminateHandler() {
    struct sigaction current {};
    if (sigaction(TerminateSignal(), nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == OnTerminateSignal) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait of the layer's own sees EINTR and looks at the flag
    sigaction(TerminateSignal(), &action, nullptr);
    return true;
}

} // namespace

// Every thread runs on a stack the layer maps (guard page below), so that each thread's descriptor, which
// the C library keeps at the stack's top, starts fresh: a descriptor that the C library took back from a
// thread ended by force and handed to a new thread would still hold the ended thread's thread-specific
// values (pthread_setspecific), which only a thread's own exit clears.
//
// Taking a thread back. A raw exit skips all of the C library's end of a thread, but the kernel still clears
// the thread's id in its descriptor as the thread leaves (the C library creates threads with
// CLONE_CHILD_CLEARTID on it), which is all a join waits for. So threads are created joinable: the
// terminator joins a thread it ended, which takes it off the C library's list of threads and frees its
// thread-local storage, and then unmaps its stack; a thread that ended itself by force cannot join itself,
// and is left listed in g_unreaped, for the next _beginthreadex or TerminateThread to join. A thread that
// leaves by its ordinary way detaches itself, so that the C library frees its descriptor as it goes, and has
// the kernel clear `running` instead as it leaves (set_tid_address): its stack is listed too, and unmapped
// once that word is 0.
struct qz::layer_internal::ThreadStack {
    ThreadStack* next = nullptr; // in g_unreaped
    void* base = nullptr;        // the whole mapping, guard included
    size_t size = 0;
    size_t guard = 0;
    pthread_t thread{};   // written by the thread as it starts
    bool joinable = true; // false once the thread has detached itself on its ordinary way out
    int running = 1;      // cleared by the kernel once a detached thread has gone
};

namespace {

size_t RoundUp(size_t bytes, size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// The process's default thread stack size and guard.
void DefaultStack(size_t* size, size_t* guard) {
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, size);
        pthread_attr_getguardsize(&defaults, guard);
        pthread_attr_destroy(&defaults);
    }
}

// A stack of that size, with the default guard below it.
ThreadStack* MapStack(size_t size) {
    size_t defaultSize = 0;
    size_t guard = 0;
    DefaultStack(&defaultSize, &guard);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size = RoundUp(size, page);
    guard = RoundUp(std::max(guard, page), page);
    ThreadStack* stack = new (std::nothrow) ThreadStack;
    if (!stack) {
        return nullptr;
    }
    void* base = sys::mmap(nullptr, guard + size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) {
        delete stack;
        return nullptr;
    }
    // The guard splits the mapping in two, which the system refuses when the process has its most mappings.
    if (sys::mprotect(base, guard, PROT_NONE) != 0) {
        munmap(base, guard + size);
        delete stack;
        return nullptr;
    }
    stack->base = base;
    stack->size = guard + size;
    stack->guard = guard;
    return stack;
}

void UnmapStack(ThreadStack* stack) {
    munmap(stack->base, stack->size);
    delete stack;
}

using JoinFunction = int (*)(pthread_t, void**);

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's join waits until the thread has gone through the sanitizer's own thread end, which a raw
// exit skips: the C library's join, which waits for the kernel only, is the one to call. And the sanitizer
// still counts such a thread as running, reading its state in the thread's thread-local storage (at the top
// of its stack) for as long as the process lives: that stack stays mapped.
JoinFunction LibraryFunction(const char* name) {
    return reinterpret_cast<JoinFunction>(dlsym(RTLD_NEXT, name));
}
int JoinEnded(pthread_t thread) {
    static const JoinFunction join = LibraryFunction("pthread_join");
    return join(thread, nullptr);
}
int TryJoinEnded(pthread_t thread) {
    static const JoinFunction tryJoin = LibraryFunction("pthread_tryjoin_np");
    return tryJoin(thread, nullptr);
}
void GiveBackEndedStack(ThreadStack* stack) {
    delete stack;
}
#else
int JoinEnded(pthread_t thread) {
    return pthread_join(thread, nullptr);
}
int TryJoinEnded(pthread_t thread) {
    return pthread_tryjoin_np(thread, nullptr);
}
// The stack of a thread ended by force, once it has been joined.
void GiveBackEndedStack(ThreadStack* stack) {
    UnmapStack(stack);
}
#endif

std::mutex g_unreapedLock;
ThreadStack* g_unreaped = nullptr; // guarded by g_unreapedLock

// Gives back the stacks of the listed threads that have gone by now; those still on their way stay listed.
void ReapEndedThreads() {
    std::lock_guard<std::mutex> guard(g_unreapedLock);
    for (ThreadStack** link = &g_unreaped; *link;) {
        ThreadStack* stack = *link;
        const bool gone = stack->joinable ? TryJoinEnded(stack->thread) == 0
                                          : __atomic_load_n(&stack->running, __ATOMIC_ACQUIRE) == 0;
        if (gone) {
            *link = stack->next;
            if (stack->joinable) {
                GiveBackEndedStack(stack);
            } else {
                UnmapStack(stack);
            }
        } else {
            link = &stack->next;
        }
    }
}

// Lists the calling thread's stack, to be given back once the thread has gone.
void LeaveForReaping(ThreadStack* stack) {
    std::lock_guard<std::mutex> guard(g_unreapedLock);
    stack->next = g_unreaped;
    g_unreaped = stack;
}

// The calling thread, on its ordinary way out, lets the C library free it as it goes and lists its stack.
void LeaveOrdinarily(ThreadStack* stack) {
    stack->joinable = false;
    pthread_detach(pthread_self());
    syscall(SYS_set_tid_address, &stack->running);
    LeaveForReaping(stack);
}

// What the end of a thread leaves to do, once it can run no more of its code: the queue goes before the
// handle is signalled, and the thread's reference to its object is dropped in the same step that signals it,
// so a waiter that sees the thread ended sees nothing of it left but what the handle and the waiter hold.
// Called by the thread itself on its way out, or by its terminator for a thread ended by force.
void FinishThread(ThreadObject* self) {
    ReleaseMessageLocals(self->messages);
    CloseQueue(self->id, *self->queue);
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
    if (last) {
        delete self;
    }
}

// Ends the catch blocks that _endthreadex leaves, so that their exceptions are freed as on Windows.
void EndOpenCatches() {
    while (std::current_exception()) {
        __cxxabiv1::__cxa_end_catch();
    }
}

void* ThreadMain(void* parameter) {
    ThreadObject* self = static_cast<ThreadObject*>(parameter);
    {
        const LayerCall call; // a termination sent before the thread is set up ends it as it leaves
        t_threadId = self->id;
        t_state.self = self;
        self->messages = AdoptOwnQueue(self->queue, self->id);
        std::lock_guard<std::mutex> guard(self->waitLock);
        self->thread = pthread_self();
        self->stack->thread = self->thread;
        self->started = true;
    }
    // The termination signal is delivered to every thread of the layer, whatever mask it inherited.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, TerminateSignal());
    pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);

    if (sigsetjmp(self->exitJump, 0) == 0) {
        self->exitCode.store(self->start(self->arg), std::memory_order_relaxed);
    } else {
        EndOpenCatches();
    }
    t_state.exiting = true;
    {
        std::lock_guard<std::mutex> guard(self->waitLock);
        self->phase.store(kExiting);
    }
    sys::futex(&self->phase, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
    ThreadStack* stack = self->stack;
    t_state.self = nullptr;
    FinishThread(self);
    LeaveOrdinarily(stack); // from kExiting on, nobody joins it
    return nullptr;
}

// Starts the thread on a stack of its own, of the size asked for (0: the process's default), raised to the
// system's minimum. The C library keeps the thread's static thread-local storage at the stack's top and
// refuses (EINVAL) a stack with too little room left beside it (a sanitizer's storage takes most of a MiB):
// a size asked for is then doubled until it fits, up to the default.
int StartOnOwnStack(ThreadObject* thread, unsigned requested) {
    size_t defaultSize = 0;
    size_t guard = 0;
    DefaultStack(&defaultSize, &guard);
    if (defaultSize == 0) {
        defaultSize = PTHREAD_STACK_MIN;
    }
    size_t size = requested == 0 ? defaultSize : std::max<size_t>(requested, PTHREAD_STACK_MIN);
    for (;;) {
        ThreadStack* stack = MapStack(size);
        if (!stack) {
            return EAGAIN;
        }
        thread->stack = stack;
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstack(&attr, static_cast<char*>(stack->base) + stack->guard,
                              stack->size - stack->guard);
        pthread_t ignored;
        const int rc = sys::pthread_create(&ignored, &attr, ThreadMain, thread);
        pthread_attr_destroy(&attr);
        if (rc == 0) {
            return 0;
        }
        thread->stack = nullptr;
        UnmapStack(stack);
        if (rc != EINVAL || size >= defaultSize) {
            return rc;
        }
        size = std::min(size * 2, defaultSize);
    }
}

// Waits up to that many milliseconds (INFINITE: no limit) until the thread has ended, without being a
// termination point of the calling thread; true once it has.
bool WaitForEnd(ThreadObject* thread, DWORD milliseconds) {
    Guard guard(thread->mutex);
    return thread->WaitFor([thread] { return thread->signalled; }, milliseconds, nullptr) ==
           Waitable::Outcome::Ready;
}

// How long TerminateThread waits for a thread that is still running, and what it then leaves to a finisher.
constexpr DWORD kTerminateWaitMilliseconds = 2000;

// Sends the thread the layer's signal, while it runs and can be sent one.
void SendTerminateSignal(ThreadObject* thread) {
    std::lock_guard<std::mutex> guard(thread->waitLock);
    if (thread->phase.load() == kRunning && thread->started) {
        pthread_kill(thread->thread, TerminateSignal());
    }
}

// Waits until the thread that TerminateThread marked is no longer running, up to that many milliseconds
// (INFINITE: no limit), and returns its phase. A host's handler that replaced the layer's has taken the
// signal: the handler is put back and the signal sent again.
int AwaitTermination(ThreadObject* thread, DWORD milliseconds) {
    const timespec tick{0, 10 * 1000000L};
    const timespec start = MonotonicNow();
    for (;;) {
        const int phase = thread->phase.load(std::memory_order_acquire);
        const timespec now = MonotonicNow();
        const long long waited =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
        if (phase != kRunning || (milliseconds != INFINITE && waited >= milliseconds)) {
            return phase;
        }
        // The thread ends within microseconds wherever it is, and wakes this wait as it goes.
        sys::futex(&thread->phase, FUTEX_WAIT_PRIVATE, kRunning, &tick);
        if (EnsureTerminateHandler()) {
            SendTerminateSignal(thread);
        }
    }
}

// What is left once a thread marked by TerminateThread is no longer running.
void CompleteTermination(ThreadObject* thread, int phase) {
    if (phase == kEnded) {
        ThreadStack* stack = thread->stack;
        FinishThread(thread);
        JoinEnded(stack->thread); // written before the thread could end (ThreadMain)
        GiveBackEndedStack(stack);
    } else {
        WaitForEnd(thread, INFINITE); // it was on its way out already, and finishes itself
    }
}

// Takes over from a TerminateThread whose wait ran out: holds a reference to the thread, given to it, and
// completes the termination whenever the thread ends.
void* FinishLateTermination(void* parameter) {
    ThreadObject* thread = static_cast<ThreadObject*>(parameter);
    CompleteTermination(thread, AwaitTermination(thread, INFINITE));
    Release(thread);
    return nullptr;
}

// Starts a finisher for the thread; false if the system cannot start one.
bool HandOverTermination(ThreadObject* thread) {
    thread->refs.fetch_add(1, std::memory_order_relaxed); // the finisher's
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t finisher;
    const bool started = sys::pthread_create(&finisher, &attr, FinishLateTermination, thread) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        thread->refs.fetch_sub(1, std::memory_order_relaxed);
    }
    return started;
}

} // namespace

namespace qz::layer_internal {

void EndTerminatedThread() {
    ThreadState& state = t_state;
    state.exiting = true;
    // From this store on, the terminator may finish the thread. It holds the object until it has joined the
    // thread, so the wake still finds it.
    ThreadObject* self = state.self;
    self->phase.store(kEnded, std::memory_order_release);
    sys::futex(&self->phase, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
    ExitThisThreadOnly();
}

} // namespace qz::layer_internal

uintptr_t _beginthreadex(void*, unsigned stack_size, unsigned(WINAPI* start_address)(void*), void* arglist,
                         unsigned initflag, unsigned* thrdaddr) {
    const LayerCall call;
    if (!start_address || initflag != 0) {
        errno = EINVAL;
        return 0;
    }
    ThreadObject* thread = new (std::nothrow) ThreadObject;
    if (!thread || !thread->Usable()) {
        delete thread;
        errno = ENOMEM;
        return 0;
    }
    thread->id = NewThreadId();
    thread->start = start_address;
    thread->arg = arglist;
    HANDLE handle = nullptr;
    try {
        thread->queue = NewQueue(thread->id);
        if (thread->queue) {
            handle = Insert(thread);
        }
    } catch (const std::bad_alloc&) {
    }
    if (!handle) {
        if (thread->queue) {
            CloseQueue(thread->id, *thread->queue);
        }
        delete thread;
        errno = ENOMEM;
        return 0;
    }
    EnsureTerminateHandler();
    ReapEndedThreads();

    thread->refs.fetch_add(1, std::memory_order_relaxed); // the thread's own
    // The id is written before the thread runs: it may read the same variable (a worker's own id).
    if (thrdaddr) {
        *thrdaddr = thread->id;
    }
    const int rc = StartOnOwnStack(thread, stack_size);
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

void _endthreadex(unsigned retval) {
    ThreadObject* self = t_state.self;
    if (!self || t_state.exiting) {
        pthread_exit(nullptr); // a thread of another origin has no other way out
    }
    self->exitCode.store(retval, std::memory_order_relaxed);
    // Back to ThreadMain without unwinding: no destructor of the thread's frames runs and no handler sees
    // anything, as with ExitThread on Windows; the thread then ends by its ordinary way out.
    siglongjmp(self->exitJump, 1);
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    ThreadObject* thread = nullptr;
    {
        const LayerCall call; // the caller's own termination waits until this one is done
        ReapEndedThreads();
        Ref object(Acquire(hThread));
        if (!object) {
            return FALSE;
        }
        if (object->kind != Kind::Thread) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        thread = static_cast<ThreadObject*>(object.get());
        if (thread == t_state.self && !t_state.exiting) {
            // The thread ends itself: it finishes what its end leaves to do, unless another terminator came
            // first and does it.
            if (!thread->terminate.exchange(true)) {
                thread->exitCode.store(dwExitCode, std::memory_order_relaxed);
                t_state.exiting = true;
                LeaveForReaping(thread->stack);
                Release(thread); // the Ref's, which no destructor will drop now
                FinishThread(thread);
                ExitThisThreadOnly();
            }
            Release(thread);
            EndTerminatedThread();
        }
        if (thread->terminate.exchange(true)) {
            // Another terminator came first.
            if (!WaitForEnd(thread, kTerminateWaitMilliseconds)) {
                SetLastError(ERROR_TIMEOUT);
                return FALSE;
            }
            return TRUE;
        }
        thread->exitCode.store(dwExitCode, std::memory_order_relaxed);
        EnsureTerminateHandler();
        {
            std::lock_guard<std::mutex> guard(thread->waitLock);
            if (thread->phase.load() == kRunning && thread->started) {
                pthread_kill(thread->thread, TerminateSignal());
            }
            if (thread->waitingOn) {
                Guard wake(thread->waitingOn->mutex);
                pthread_cond_broadcast(&thread->waitingOn->cond);
            }
            if (thread->sleepingOn) {
                __atomic_add_fetch(thread->sleepingOn, 1, __ATOMIC_SEQ_CST);
                sys::futex(thread->sleepingOn, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
            }
        }
        const int phase = AwaitTermination(thread, kTerminateWaitMilliseconds);
        if (phase == kRunning && HandOverTermination(thread)) {
            // Out of reach of the signal (it blocks it) and of the layer's calls: it ends once it reaches
            // either, and the finisher completes its end then.
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        CompleteTermination(thread, phase == kRunning ? AwaitTermination(thread, INFINITE) : phase);
    }
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    const LayerCall call;
    Ref object(Acquire(hThread));
    if (!object) {
        return FALSE;
    }
    if (object->kind != Kind::Thread || !lpExitCode) {
        SetLastError(object->kind != Kind::Thread ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadObject* thread = static_cast<ThreadObject*>(object.get());
    Guard guard(thread->mutex);
    *lpExitCode = thread->signalled ? thread->exitCode.load(std::memory_order_relaxed) : STILL_ACTIVE;
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId() {
    return CurrentThreadId();
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    // A termination point: TerminateThread wakes the wait and the region's end ends the thread.
    const LayerCall call;
    ThreadObject* self = Terminable();
    if (!self) {
        timespec left{static_cast<time_t>(dwMilliseconds / 1000),
                      static_cast<long>(dwMilliseconds % 1000) * 1000000L};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        return;
    }
    // Waits on the thread's own object, which nothing signals before the thread has ended.
    WaitRegistration registration(self, self);
    Guard guard(self->mutex);
    self->WaitFor([] { return false; }, dwMilliseconds, &self->terminate);
}
