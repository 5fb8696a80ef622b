#include "Quorvel_Zunta/threading/ThreadLock.h"

CThreadLock::CThreadLock() {
    InitializeCriticalSection(&m_csLock);
}

CThreadLock::~CThreadLock() {
    DeleteCriticalSection(&m_csLock);
}

void CThreadLock::Lock() {
    EnterCriticalSection(&m_csLock);
}

void CThreadLock::UnLock() {
    LeaveCriticalSection(&m_csLock);
}

CThreadLockHandle::CThreadLockHandle(IThreadLock* pIThreadLock, bool bLock)
    : m_nLockCount(0), m_pIThreadLock(pIThreadLock) {
    if (bLock) {
        m_nLockCount = 1;
        m_pIThreadLock->Lock();
    }
}

CThreadLockHandle::~CThreadLockHandle() {
    // Built with true and locked twice more, the count is 3, so UnLock runs three times.
    while (m_nLockCount > 0) {
        --m_nLockCount;
        m_pIThreadLock->UnLock();
    }
}

void CThreadLockHandle::Lock() {
    ++m_nLockCount;
    m_pIThreadLock->Lock();
}

void CThreadLockHandle::UnLock() {
    // A holder that holds nothing must not give back a level that another holder of this thread took.
    if (m_nLockCount <= 0) {
        return;
    }
    --m_nLockCount;
    m_pIThreadLock->UnLock();
}

// Two nested holders each report 1 while their thread owns 2.
int CThreadLockHandle::GetLockCount() {
    return m_nLockCount;
}
