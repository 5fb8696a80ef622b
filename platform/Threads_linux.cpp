// Threads of the Linux layer (platform/win32api/Threads.h): _beginthreadex over detached pthreads, the end
// of a thread, and TerminateThread, which marks a thread and wakes its wait
// (platform/ThreadsInternal_linux.h).
#include "platform/ThreadsInternal_linux.h"

#include <algorithm>
#include <climits>
#include <new>

using namespace qz_layer;

namespace {

[[noreturn]] void ExitThisThread() {
    t_exiting = true;
    pthread_exit(nullptr);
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
        DropOwnQueue();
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
    AdoptOwnQueue(self->queue, self->id);
    ThreadExit exit{self};
    self->start(self->arg);
    return nullptr;
}

} // namespace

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
