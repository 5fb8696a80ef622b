// Threads, events, critical sections and thread message queues of the Linux layer, under the Win32 names.
//
// What a caller can rely on, and where it differs from Windows (platform/README.md has the table):
//  - CRITICAL_SECTION is recursive and owned per thread. An uncontended enter or leave is one atomic
//    operation on the section itself; a contended enter spins briefly while nobody sleeps on the section
//    (looking only now and then once it has seen the section change hands), then sleeps in the kernel. A free
//    section goes to whichever thread comes first: a running thread may take it before a woken sleeper, so a
//    section is not handed over in order. Leaving a section that the calling thread does not own does nothing
//    (Windows leaves it corrupted).
//  - A HANDLE names an event or a thread. Handles come from one table of the process and a value is never
//    handed out twice, so a closed or invented handle is refused (FALSE / WAIT_FAILED, ERROR_INVALID_HANDLE)
//    instead of reaching another object. The object itself lives until its last user is done: a thread
//    handle may be closed while the thread runs, and a wait in progress keeps what it waits on.
//  - Every thread started by _beginthreadex has a message queue from the moment _beginthreadex returns; any
//    other thread gets one on its first PeekMessageA or GetMessageA. A queue holds at most 10,000 messages,
//    as on Windows; PostThreadMessageA fails with ERROR_NOT_ENOUGH_QUOTA beyond that. Thread ids are never
//    reused within a process (Windows reuses them).
//  - There are no windows here: GetMessageA and PeekMessageA read the thread's own queue, for a null window
//    or (HWND)-1; any other window is refused as invalid.
//  - TerminateThread ends a thread of _beginthreadex wherever it is, as on Windows, and returns once it has
//    ended: platform/README.md, "Forced termination", says how, what it leaves and what a host must avoid.
//  - Named events and creation flags of _beginthreadex are not supported: CreateEventA fails with
//    ERROR_NOT_SUPPORTED for a name, _beginthreadex fails (errno EINVAL) for any flag.
//
// Thread safety: every call may be made from any thread, as on Windows.
#pragma once

#include "Quorvel_Zunta/platform/win32api/Types.h"

#include <cstdint>

struct HWND__;
typedef HWND__* HWND;

// Callers pass only null here: the layer has no security descriptors.
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// A recursive lock owned per thread. The fields belong to the layer; callers only pass its address.
struct CRITICAL_SECTION {
    LONG State;  // owned, a sleeper woken, the number of sleepers (changed atomically)
    LONG Wakes;  // counts the wake-ups of sleepers, which sleep on it (changed atomically)
    DWORD Owner; // id of the owning thread, 0 when free (read atomically by other threads)
    LONG Depth;  // levels held by the owner; touched by the owner only
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

PLATFORM_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Events: auto-reset ones wake one waiter and reset; manual-reset ones stay signalled until ResetEvent.
PLATFORM_API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                        BOOL bInitialState, LPCSTR lpName);
PLATFORM_API BOOL WINAPI SetEvent(HANDLE hEvent);
PLATFORM_API BOOL WINAPI ResetEvent(HANDLE hEvent);

// Waits until the object is signalled (a thread is once it has ended) or the time-out in milliseconds has
// passed; 0 only tests, INFINITE waits without limit.
PLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Drops the handle. The object goes once nothing uses it any more (a running thread uses its own).
PLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject);

// The runtime library's thread start: the thread runs at once; its id goes to *thrdaddr (when not null)
// before the call returns; the result is its handle, to be closed by the caller, or 0 on failure (errno set).
PLATFORM_API uintptr_t _beginthreadex(void* security, unsigned stack_size,
                                      unsigned(WINAPI* start_address)(void*), void* arglist,
                                      unsigned initflag, unsigned* thrdaddr);
// Ends the calling thread at once, as ExitThread does on Windows: nothing is unwound (no destructor of the
// thread's frames runs, no handler sees anything); the exit code is retval and the handle becomes signalled.
// Called on a thread that _beginthreadex did not start, it ends the thread through pthread_exit.
[[noreturn]] PLATFORM_API void _endthreadex(unsigned retval);

// Ends a thread started by _beginthreadex (see above) with that exit code and returns once it has ended;
// called on the calling thread's own handle, it does not return. FALSE with ERROR_INVALID_HANDLE for a
// handle that names no thread, and with ERROR_TIMEOUT after two seconds for a thread that the layer's signal
// cannot reach and that makes no call of the layer (platform/README.md, "Forced termination").
PLATFORM_API BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);

#define STILL_ACTIVE 259u

// STILL_ACTIVE while the thread runs; then what its start function returned, what it gave _endthreadex, or
// TerminateThread's exit code.
PLATFORM_API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

PLATFORM_API DWORD WINAPI GetCurrentThreadId();

// Suspends the calling thread for at least that many milliseconds (0: gives up the rest of its time slice;
// INFINITE: for ever).
PLATFORM_API void WINAPI Sleep(DWORD dwMilliseconds);

// Thread messages.
struct MSG {
    HWND hwnd; // always null: these are thread messages
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // milliseconds of a monotonic clock when the message was posted
};
typedef MSG* LPMSG;

#define WM_NULL 0x0000u
#define WM_QUIT 0x0012u
#define WM_USER 0x0400u
#define WM_APP 0x8000u
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// Queues a message for the thread with that id. FALSE with ERROR_INVALID_THREAD_ID when no thread of that id
// has a queue, ERROR_NOT_ENOUGH_QUOTA when its queue is full.
PLATFORM_API BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);

// Takes the oldest message of the calling thread's queue whose number lies in [wMsgFilterMin,
// wMsgFilterMax] (both 0: any message; WM_QUIT always matches), waiting for one. Returns 0 for WM_QUIT,
// -1 for an invalid window, nonzero otherwise.
PLATFORM_API BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);

// Like GetMessageA without waiting: FALSE when no message matches. PM_REMOVE takes the message, PM_NOREMOVE
// leaves it queued.
PLATFORM_API BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                      UINT wRemoveMsg);

// The narrow forms, as the Windows headers map them when UNICODE is not defined.
#define CreateEvent CreateEventA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
