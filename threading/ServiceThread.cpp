#include "Quorvel_Zunta/threading/ServiceThread.h"

#include <cstdlib>
#include <ctime>
#include <exception>

CServiceThread::CServiceThread() : m_bKeepRunning(false), m_uThreadID(0), m_hThreadHandle(nullptr) {}

CServiceThread::~CServiceThread() {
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
    if (!m_hThreadHandle) {
        return false;
    }
    return WaitForSingleObject(m_hThreadHandle, 0) == WAIT_TIMEOUT;
}

bool CServiceThread::StartThead() {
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
    if (IsRuning()) {
        // The platform may end the thread a moment after its call has returned (wine does): until the handle
        // is signalled the worker may still be running code of this object. Called from the worker's own
        // cycle, the thread ends in one of the two calls. A worker that the Linux layer could not reach in
        // time (ERROR_TIMEOUT) ends only once it reaches the layer; nothing waits for that.
        if (::TerminateThread(m_hThreadHandle, dwExitCode) || GetLastError() != ERROR_TIMEOUT) {
            WaitForSingleObject(m_hThreadHandle, INFINITE);
        }
    }
    ReleaseHandle();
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
// unwinding of an override that ends its thread through pthread_exit is one; it must go on (swallowing it
// aborts the process), and no foreign exception is the library's to drop.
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

    if (bSuccess) {
        for (;;) {
            if (!pServiceThread->m_bKeepRunning) {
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

    try {
        pServiceThread->OnThreadStopEvent();
    } catch (...) {
        if (IsForeign()) {
            throw;
        }
    }

    _endthreadex(0);
    return 0;
}
