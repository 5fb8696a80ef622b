/// @file
/// IThreadLock: the interface a holder takes levels of.
/// CThreadLock: a recursive lock over the platform's critical section.
/// CThreadLockHandle: a holder that gives back, when it is destroyed, every level it still holds.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

/// A lock with levels.
///
/// An implementation is destroyed through its own type, never through this interface: the destructor is
/// protected, so deleting through the interface does not compile, and it is not virtual.
struct IThreadLock {
    /// Takes one more level for the calling thread, waiting while another thread holds the lock.
    virtual void Lock() = 0;
    /// Gives up one level of the calling thread's.
    virtual void UnLock() = 0;

protected:
    ~IThreadLock() = default;
};

// The lock's layout is its interface pointer and its critical section, with no virtual destructor
// (IThreadLock).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/// A recursive lock over the platform's critical section.
///
/// Thread safety: any number of threads may Lock / UnLock one CThreadLock; the thread that owns it may lock
/// it again and owns one more level each time; it is free once the owner has unlocked as often as it locked.
/// Lifetimes: the lock outlives every holder of it and is destroyed, through its own type, only while nobody
/// owns or waits for it. Nothing here throws or reports a failure.
class QUORVEL_ZUNTA_API CThreadLock : public IThreadLock {
public:
    /// A free lock, owned by nobody.
    CThreadLock();
    /// REQUIRES: nobody owns or waits for the lock.
    ~CThreadLock();

    /// @name Not copyable or movable
    ///@{
    CThreadLock(const CThreadLock&) = delete;
    CThreadLock& operator=(const CThreadLock&) = delete;
    ///@}

    /// Returns once the calling thread owns one more level; another thread's hold makes it wait, without
    /// limit.
    void Lock() override;
    /// Gives up one level of the calling thread's. REQUIRES: the calling thread owns the lock.
    void UnLock() override;

private:
    CRITICAL_SECTION m_csLock;
};
#pragma GCC diagnostic pop

/// A holder that counts the levels it took and gives back all that it still holds when it is destroyed, so a
/// scope left by any path (return, exception) frees the lock.
///
/// A holder belongs to the one thread that takes and gives back its levels (its count is a plain int). It
/// borrows its lock and never destroys it. Nothing here throws or reports a failure.
class QUORVEL_ZUNTA_API CThreadLockHandle {
public:
    /// Remembers pIThreadLock (never null; it outlives the holder) and takes one level when bLock is true.
    CThreadLockHandle(IThreadLock* pIThreadLock, bool bLock);
    /// Gives back every level still held, one UnLock each.
    virtual ~CThreadLockHandle();

    /// @name Not copyable or movable
    ///@{
    CThreadLockHandle(const CThreadLockHandle&) = delete;
    CThreadLockHandle& operator=(const CThreadLockHandle&) = delete;
    ///@}

    /// Takes one more level. The count already shows it while the call waits for the lock.
    void Lock();
    /// Gives back one level; with no level held it gives back nothing.
    void UnLock();
    /// The levels held now.
    int GetLockCount();

private:
    int m_nLockCount;
    IThreadLock* m_pIThreadLock;
};
