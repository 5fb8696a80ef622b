// Threads of the Linux layer (platform/win32api/Threads.h): _beginthreadex over detached pthreads, the end
// of a thread, and TerminateThread, which ends a thread wherever it is.
//
// How a thread is ended by force. TerminateThread marks the thread, wakes the layer's wait it may be in and
// sends it the layer's signal (TerminateSignal()). The thread ends (EndTerminatedThread) in whichever place
// comes first: the signal's handler, when the thread is outside the layer's regions (LayerCall); the end of
// the outermost region it is in; or a layer wait, which the wake-up ends. Ending is the exit system call of
// this one thread: nothing is unwound and no more of its code runs, and its stack stays mapped, as Windows
// leaves a terminated thread's stack. The terminating thread sees the thread's phase turn to kEnded and does
// what the thread's own exit would have done (FinishThread): it closes the message queue, drops the
// thread's thread-local references and signals the handle with the exit code.
#include "platform/layer/internal/InjectedFaults.h"
#include "platform/layer/internal/KernelObjects.h"
#include "platform/layer/internal/MessageQueues.h"
#include "platform/layer/internal/Termination.h"
#include "platform/layer/internal/ThreadIds.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cxxabi.h>
#include <exception>
#include <linux/futex.h>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qz::layer_internal;

namespace {

// Reserved by the layer (platform/README.md). glibc keeps the signals below SIGRTMIN for itself.
int TerminateSignal() {
    return SIGRTMIN + 3;
}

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

void InstallTerminateHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = OnTerminateSignal;
        sigfillset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: a wait of the layer's own sees EINTR and looks at the flag
        return sigaction(TerminateSignal(), &action, nullptr) == 0;
    }();
    (void)installed;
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
    syscall(SYS_futex, &self->phase, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    t_state.self = nullptr;
    FinishThread(self);
    return nullptr;
}

// Waits until the thread has ended, without being a termination point of the calling thread.
void WaitForEnd(ThreadObject* thread) {
    Guard guard(thread->mutex);
    while (!thread->signalled) {
        pthread_cond_wait(&thread->cond, &thread->mutex);
    }
}

} // namespace

namespace qz::layer_internal {

void EndTerminatedThread() {
    ThreadState& state = t_state;
    state.exiting = true;
    // From this store on, the terminator may finish the thread: nothing of the object is touched after it.
    state.self->phase.store(kEnded, std::memory_order_release);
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
    InstallTerminateHandler();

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
                Release(thread); // the Ref's, which no destructor will drop now
                FinishThread(thread);
                ExitThisThreadOnly();
            }
            Release(thread);
            EndTerminatedThread();
        }
        if (thread->terminate.exchange(true)) {
            WaitForEnd(thread); // another terminator came first
            return TRUE;
        }
        thread->exitCode.store(dwExitCode, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> guard(thread->waitLock);
            if (thread->phase.load() == kRunning && thread->started) {
                InstallTerminateHandler();
                pthread_kill(thread->thread, TerminateSignal());
            }
            if (thread->waitingOn) {
                Guard wake(thread->waitingOn->mutex);
                pthread_cond_broadcast(&thread->waitingOn->cond);
            }
            if (thread->sleepingOn) {
                __atomic_add_fetch(thread->sleepingOn, 1, __ATOMIC_SEQ_CST);
                syscall(SYS_futex, thread->sleepingOn, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
            }
        }
        // The thread ends within microseconds wherever it is; it does not wake this wait (the object may be
        // gone by the time it could), so the wait looks again every millisecond.
        const timespec tick{0, 1000000};
        int phase;
        while ((phase = thread->phase.load(std::memory_order_acquire)) == kRunning) {
            syscall(SYS_futex, &thread->phase, FUTEX_WAIT_PRIVATE, kRunning, &tick, nullptr, 0);
        }
        if (phase == kEnded) {
            FinishThread(thread);
        } else {
            WaitForEnd(thread); // it was on its way out already
        }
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
