#include "threading/ServiceThread.h"

#include <cstdlib>
#include <ctime>
#include <exception>

namespace {

// The Linux layer's termination points answer at once on a worker that is being terminated
// (platform/win32api/Threads.h). The operations of this class keep their waits, so that one called on another
// object from such a worker still sees the start handshake through, tells a running worker from an ended one
// and waits for a worker's end before it releases the handle. No-op on Windows.
class TerminationHold {
public:
    TerminationHold() : previous_(QzSetThreadTerminable(FALSE)) {}
    ~TerminationHold() { QzSetThreadTerminable(previous_); }
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;

private:
    const BOOL previous_;
};

} // namespace

CServiceThread::CServiceThread() : m_bKeepRunning(false), m_uThreadID(0), m_hThreadHandle(nullptr) {}

CServiceThread::~CServiceThread() {
    const TerminationHold hold;
    if (CServiceThread::IsRuning()) {
        m_bKeepRunning = false;
        WaitForSingleObject(m_hThreadHandle, INFINITE);
    }
    ReleaseHandle();
}

bool CServiceThread::OnThreadStratEvent() {
    return true;
}

bool CServiceThread::OnThreadStopEvent() {
    return true;
}

void CServiceThread::ReleaseHandle() {
    if (m_hThreadHandle) {
        CloseHandle(m_hThreadHandle);
        m_hThreadHandle = nullptr;
        m_uThreadID = 0;
    }
}

bool CServiceThread::IsRuning() {
    const TerminationHold hold;
    if (!m_hThreadHandle) {
        return false;
    }
    return WaitForSingleObject(m_hThreadHandle, 0) == WAIT_TIMEOUT;
}

bool CServiceThread::StartThead() {
    const TerminationHold hold;
    if (IsRuning()) {
        return false;
    }
    ReleaseHandle(); // a worker that ended by itself and was never released

    tagThreadStartParam param;
    param.bSuccess = false;
    param.pServiceThread = this;
    param.hHandshakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!param.hHandshakeEvent) {
        return false;
    }

    // Set before the thread exists, so the worker's first test always finds it set.
    m_bKeepRunning = true;
    m_hThreadHandle =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadFunction, &param, 0, &m_uThreadID));
    if (!m_hThreadHandle) {
        CloseHandle(param.hHandshakeEvent);
        m_uThreadID = 0;
        return false;
    }

    WaitForSingleObject(param.hHandshakeEvent, INFINITE);
    CloseHandle(param.hHandshakeEvent);
    if (param.bSuccess) {
        return true;
    }
    // The worker skips its cycles and runs its stop event; wait for it and release it.
    StopThread(INFINITE);
    return false;
}

bool CServiceThread::StopThread(DWORD dwMillSeconds) {
    const TerminationHold hold;
    if (IsRuning()) {
        m_bKeepRunning = false;
        if (WaitForSingleObject(m_hThreadHandle, dwMillSeconds) == WAIT_TIMEOUT) {
            return false;
        }
    }
    ReleaseHandle();
    return true;
}

bool CServiceThread::TerminateThread(DWORD dwExitCode) {
    BOOL requested = FALSE;
    {
        const TerminationHold hold;
        if (!IsRuning()) {
            ReleaseHandle();
            return true;
        }
        requested = ::TerminateThread(m_hThreadHandle, dwExitCode);
        if (GetCurrentThreadId() != m_uThreadID) {
            // The platform's termination is asynchronous (on the Linux layer the worker ends only once its
            // code has seen the request): until the handle is signalled the worker may still be running code
            // of this object.
            WaitForSingleObject(m_hThreadHandle, INFINITE);
            ReleaseHandle();
            return true;
        }
    }
    // Called from the worker's own cycle, which cannot wait for its own end. Its handle stays held until
    // released, as for a worker that ended by itself. On the Linux layer the request is now pending and the
    // worker ends once the cycle has returned. On Windows the kernel ends the thread itself, which wine does
    // a moment after the call has returned: the cycle must not run on meanwhile, so the thread waits for its
    // own end, which never comes back.
    if (requested && !QzThreadTerminationPoint()) {
        WaitForSingleObject(m_hThreadHandle, INFINITE);
    }
    return true;
}

UINT CServiceThread::GetThreadID() {
    return m_uThreadID;
}

HANDLE CServiceThread::GetThreadHandle() {
    return m_hThreadHandle;
}

bool CServiceThread::PostThreadMessage(UINT uMessage, WPARAM wParam, LPARAM lParam) {
    if (m_uThreadID == 0) {
        return false;
    }
    return ::PostThreadMessageA(m_uThreadID, uMessage, wParam, lParam) != FALSE;
}

namespace {

// Inside a handler: whether the exception is foreign, one that std::exception_ptr cannot hold. The forced
// unwinding of an override that ends its thread through _endthreadex on the Linux layer is one; it must go
// on (swallowing it aborts the process), and no foreign exception is the library's to drop.
bool IsForeign() {
    return !std::current_exception();
}

} // namespace

unsigned int WINAPI CServiceThread::ThreadFunction(void* pThreadData) {
    tagThreadStartParam* pThreadStartParam = static_cast<tagThreadStartParam*>(pThreadData);
    CServiceThread* pServiceThread = pThreadStartParam->pServiceThread;

    srand(static_cast<unsigned int>(time(nullptr)));

    try {
        pThreadStartParam->bSuccess = pServiceThread->OnThreadStratEvent();
    } catch (...) {
        if (IsForeign()) {
            throw;
        }
        pThreadStartParam->bSuccess = false;
    }

    // The record lives in StartThead's frame, which ends once StartThead wakes: nothing of it is touched
    // after the signal.
    const bool bSuccess = pThreadStartParam->bSuccess;
    SetEvent(pThreadStartParam->hHandshakeEvent);

    // A worker that TerminateThread has asked to end (only the Linux layer asks; the Windows kernel ends the
    // thread itself) begins no further cycle and skips its stop event. The member waits for that end.
    if (bSuccess) {
        for (;;) {
            if (QzThreadTerminationPoint() || !pServiceThread->m_bKeepRunning) {
                break;
            }
            try {
                if (!pServiceThread->OnThreadRun()) {
                    break;
                }
            } catch (...) {
                if (IsForeign()) {
                    throw;
                }
            }
        }
    }

    if (!QzThreadTerminationPoint()) {
        try {
            pServiceThread->OnThreadStopEvent();
        } catch (...) {
            if (IsForeign()) {
                throw;
            }
        }
    }

    _endthreadex(0);
    return 0;
}
