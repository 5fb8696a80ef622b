/// @file
/// CServiceThread: the base class of a host's worker threads, and its start handshake tagThreadStartParam.
///
/// @class CServiceThread
/// The base class of a host's worker threads.
///
/// A derived class supplies a start event, a run cycle and a stop event, which run on one worker thread of
/// their own. StartThead starts the worker and returns once the start event has run, with its verdict; the
/// worker then repeats the cycle while the run flag is set and the cycle returns true, and runs the stop
/// event as its last act (also after a failed start event; never after a forced TerminateThread). An
/// exception of any of the three is dropped by the worker. StopThread clears the run flag and waits for the
/// worker for a time. Before its start event the worker seeds the runtime's pseudo-random generator with
/// time(NULL).
///
/// States: Idle (no handle, id 0) -> Starting -> Running -> Stopping (run flag cleared) -> Ended (the worker
/// is gone, its handle and id still held until StopThread, TerminateThread, the next StartThead or the
/// destructor release them) -> Idle.
///
/// Thread safety: the public operations and the getters are called on one object from one thread at a time,
/// and StopThread and the destructor never from the worker itself. The run flag is the only field the worker
/// shares; it is atomic. The base class takes no lock: data the overrides share is the derived class's to
/// guard (CThreadLock serves).
/// Lifetimes: the overrides belong to the derived part of the object, so a derived class ends its worker
/// (StopThread until it returns true, or TerminateThread) in its own destructor at the latest. Once
/// TerminateThread has returned, the worker has gone: it runs no more code of the object, touches none of its
/// memory and never runs its stop event.
///
/// Forced termination: on Windows the kernel ends the worker wherever it is, running none of its code, and
/// TerminateThread waits until the thread has gone. The Linux layer cannot end a thread safely at an
/// arbitrary point, so there TerminateThread asks the worker to end and waits for it. From then on the
/// worker's termination points answer at once instead of waiting: WaitForSingleObject fails (WAIT_FAILED,
/// ERROR_OPERATION_ABORTED), GetMessageA gives WM_QUIT with the exit code in wParam, QzThreadTerminationPoint
/// gives TRUE. Nothing is thrown or unwound, so a `catch (...)` in an override is never reached by it. The
/// cycle in progress runs on to its end, and the worker begins no further cycle and skips its stop event. A
/// cycle that reaches no termination point (a long computation) is waited for until it returns by itself: a
/// computation that should end sooner asks QzThreadTerminationPoint now and then and returns when it answers
/// TRUE. A cycle that never returns, or that retries its failed waits for ever, keeps TerminateThread waiting
/// for ever. The operations of this class are no termination points: called on another object from a worker
/// that is being terminated, they wait and answer as usual. See platform/win32api/Threads.h.
#pragma once

#include "platform/ModuleExport.h"
#include "platform/win32.h"

#include <atomic>

class CServiceThread;

/// The handshake between StartThead and its worker; lives in StartThead's frame while it waits.
struct tagThreadStartParam {
    bool bSuccess;                  ///< the start event's verdict; false until the worker writes it
    HANDLE hHandshakeEvent;         ///< auto-reset; the worker signals it once the start event has run
    CServiceThread* pServiceThread; ///< the object whose events the worker runs
};

class QUORVEL_ZUNTA_API CServiceThread {
public:
    /// True while the worker thread exists and has not ended (whatever the run flag says).
    virtual bool IsRuning();
    /// Starts a worker and waits for its start event: true when that succeeded; false when a worker still
    /// runs or the start failed (the worker has then ended and been released).
    virtual bool StartThead();
    /// Clears the run flag of a running worker and waits for it up to dwMillSeconds (INFINITE: no limit, 0:
    /// no wait). True once no worker is left (its handle released); false when it still runs at the time-out.
    virtual bool StopThread(DWORD dwMillSeconds);
    /// Ends the worker by force, without its stop event, waits until it has gone (see above for a cycle that
    /// reaches no termination point on the Linux layer) and releases it. Always true. Called from the
    /// worker's own cycle, it cannot wait: on Windows it does not return; on the Linux layer the worker ends
    /// once the cycle has returned; the ended worker's handle stays held until released. The worker reads the
    /// handle there, so it may make that call only after something of the host's (an event it sets once
    /// StartThead has returned) has told it that the handle is stored.
    ///
    /// @param dwExitCode the worker's exit code; on the Linux layer it reaches the worker as WM_QUIT's
    ///        wParam and is not kept
    virtual bool TerminateThread(DWORD dwExitCode);

protected:
    /// Idle: no worker, no handle, id 0.
    CServiceThread();
    /// Waits for a worker that is still running (clearing its run flag), then releases its handle.
    virtual ~CServiceThread();

private:
    /// The start event, the worker's first act: its verdict is StartThead's result, and a false one (or an
    /// exception) ends the worker with its stop event and no cycle. The base class answers true.
    virtual bool OnThreadStratEvent();
    /// The stop event, the worker's last act; its result is not used. The base class answers true.
    virtual bool OnThreadStopEvent();
    /// One run cycle, repeated while the run flag is set and the cycle returns true. An exception ends the
    /// cycle, not the worker: the next cycle follows.
    virtual bool OnThreadRun() = 0;

public:
    /// One worker belongs to one object.
    CServiceThread(const CServiceThread&) = delete;
    /// One worker belongs to one object.
    CServiceThread& operator=(const CServiceThread&) = delete;

    /// The worker's id as it stands (still naming a worker that ended by itself); 0 without a worker.
    UINT GetThreadID();
    /// The worker's handle as it stands (still naming a worker that ended by itself); null without a worker.
    HANDLE GetThreadHandle();
    /// Posts a message to the worker's thread queue: false without a worker id (the platform is not called),
    /// otherwise the platform's verdict. The platform headers map the name to PostThreadMessageA, so inside a
    /// derived class the platform's own function is \::PostThreadMessageA.
    bool PostThreadMessage(UINT uMessage, WPARAM wParam, LPARAM lParam);

protected:
    /// Set just before the worker is created; cleared by StopThread and the destructor; read by the worker
    /// before every cycle. A long cycle may read it to end early.
    std::atomic<bool> m_bKeepRunning;
    UINT m_uThreadID;       ///< the worker's id; 0 without a worker
    HANDLE m_hThreadHandle; ///< the worker's handle, owned; null without a worker

private:
    static unsigned int WINAPI ThreadFunction(void* pThreadData);
    void ReleaseHandle();
};

static_assert(std::atomic<bool>::is_always_lock_free, "the run flag is a single atomic operation");
static_assert(sizeof(std::atomic<bool>) == sizeof(bool), "the run flag has bool's size");
