/// @file
/// CServiceThread: the base class of a host's worker threads; tagThreadStartParam: its start handshake.
///
/// The names StartThead, IsRuning and OnThreadStratEvent are spelled as the interface has always spelled
/// them: hosts override and call them by these names, and the export table carries them. They are
/// deliberate; do not correct them.
///
/// @class CServiceThread
/// The base class of a host's worker threads.
///
/// A derived class supplies a start event, a run cycle and a stop event, which run on one worker thread of
/// their own. StartThead starts the worker and returns once the start event has run, with its verdict; the
/// worker then repeats the cycle while the run flag is set and the cycle returns true, and runs the stop
/// event as its last act (also after a failed start event; never after TerminateThread). An exception of any
/// of the three is dropped by the worker. StopThread clears the run flag and waits for the worker for a time.
/// Before its start event the worker seeds the runtime's pseudo-random generator with time(NULL).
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
/// (StopThread until it returns true, or TerminateThread) in its own destructor at the latest.
///
/// Forced termination, the same on every target: TerminateThread ends the worker wherever it is, and once
/// it has returned the worker has gone. It runs no more code of the object, touches none of its memory and
/// never runs its stop event; nothing is unwound (no destructor of its frames runs, no `catch (...)` of an
/// override sees anything). What the worker held stays as it was: a CThreadLock it held stays held for good,
/// and what its frames owned is never freed; its stack is given back. A worker ended inside the C library
/// (malloc, stdio) may leave that library's lock held, and the process's later allocations then wait for
/// ever: a host ends by force only a worker that cannot be there at that moment (one that waits in a
/// platform call, or computes without allocating), and stops any other with StopThread. On Linux a worker
/// inside a call of the platform layer ends as it leaves the call, and the layer reserves a signal for the
/// rest (platform/README.md, "Forced termination"). The one exception is a worker on Linux that has blocked
/// that signal past the layer's own signal masks and makes no call of the layer: TerminateThread returns
/// after the layer's wait of two seconds all the same, with the worker released but still running, and the
/// worker ends, without its stop event, at its first call of the layer or once it unblocks the signal; until
/// then it may run code of the object, which must outlive it.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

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
    /// Ends the worker by force (the class's description says what that leaves behind), waits until it has
    /// gone and releases it. Always true. Called from the worker's own cycle, it does not return: the worker
    /// ends there, and its handle stays held until released. The worker reads the handle there, so it may
    /// make that call only after something of the host's (an event it sets once StartThead has returned) has
    /// told it that the handle is stored.
    ///
    /// @param dwExitCode the worker's exit code (GetExitCodeThread gives it while a handle to the worker is
    ///        held, as after a worker's own call)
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
    /// @name Not copyable or movable
    ///@{
    CServiceThread(const CServiceThread&) = delete;
    CServiceThread& operator=(const CServiceThread&) = delete;
    ///@}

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
