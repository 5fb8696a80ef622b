// Kernel objects of the Linux layer (Quorvel_Zunta/platform/win32api/Threads.h): the handle table, events,
// waits and the layer's own count of live objects. Waits use pthread mutexes and condition variables on the
// monotonic clock.
#include "platform/layer/internal/KernelObjects.h"
#include "platform/layer/internal/Termination.h"
#include "platform/layer/internal/TestSeams.h"
#include "platform/layer/internal/Waitable.h"

#include <new>
#include <unordered_map>

namespace qz::layer_internal {

void Release(Object* object) {
    if (object && object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // An ending thread drops its reference while it still holds the mutex (ThreadExit): taking the mutex
        // once makes sure that it has let go before the object goes.
        { Guard guard(object->mutex); }
        delete object;
    }
}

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

} // namespace qz::layer_internal

using namespace qz::layer_internal;

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    const LayerCall call;
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    Object* event = new (std::nothrow) Object(Kind::Event, bManualReset != FALSE);
    if (!event || !event->Usable()) {
        delete event;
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
    const LayerCall call;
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

// A termination point: a thread that TerminateThread asks to end while it waits here ends as it leaves the
// call's region.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    const LayerCall call;
    if (TerminationPending()) {
        return WAIT_FAILED; // not reached: the region ends the thread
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
        return WAIT_FAILED; // not reached: the region ends the thread
    }
    return outcome == Waitable::Outcome::Ready ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    const LayerCall call;
    Object* object = Remove(hObject);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(object);
    return TRUE;
}

LONG WINAPI QzLiveKernelObjects() {
    return g_liveObjects.load(std::memory_order_acquire);
}
