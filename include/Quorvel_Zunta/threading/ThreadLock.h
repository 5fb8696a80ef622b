/// @file
/// Thread locks: IThreadLock, the interface a holder takes levels of; CThreadLock, a recursive lock over the
/// platform's critical section; CThreadLockHandle, a holder that counts the levels it took and gives back all
/// that it still holds when it is destroyed, so a scope left by any path (return, exception) frees the lock.
///
/// Thread safety: any number of threads may Lock / UnLock one CThreadLock; the thread that owns it may lock
/// it again and owns one more level each time; it is free once the owner has unlocked as often as it locked.
/// A CThreadLockHandle belongs to the one thread that takes and gives back its levels (its count is a plain
/// int). Lifetimes: a CThreadLock outlives every holder of it and is destroyed only while nobody owns or
/// waits for it; a holder borrows its lock and never destroys it. Nothing here throws or reports a failure.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

/// A lock with levels. No virtual destructor: an implementation is destroyed through its own type, never
/// through this interface (the protected destructor makes that a compile error).
struct IThreadLock {
    /// Takes one more level for the calling thread, waiting while another thread holds the lock.
    virtual void Lock() = 0;
    /// Gives up one level of the calling thread's.
    virtual void UnLock() = 0;

protected:
    /// Not virtual: see the interface's description.
    ~IThreadLock() = default;
};

// The destructor is not virtual: the lock's layout is its interface pointer and its critical section, and it
// is destroyed through its own type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
/// A recursive lock over the platform's critical section.
///
/// Any number of threads may Lock / UnLock one CThreadLock; the thread that owns it may lock it again and
/// owns one more level each time; it is free once the owner has unlocked as often as it locked. It outlives
/// every holder of it and is destroyed only while nobody owns or waits for it. Its destructor is not virtual:
/// the lock is destroyed through its own type.
class QUORVEL_ZUNTA_API CThreadLock : public IThreadLock {
public:
    /// A free lock, owned by nobody.
    CThreadLock();
    /// REQUIRES: nobody owns or waits for the lock.
    ~CThreadLock();

    /// One critical section belongs to one object.
    CThreadLock(const CThreadLock&) = delete;
    /// One critical section belongs to one object.
    CThreadLock& operator=(const CThreadLock&) = delete;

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
/// borrows its lock and never destroys it.
class QUORVEL_ZUNTA_API CThreadLockHandle {
public:
    /// Remembers pIThreadLock (never null; it outlives the holder) and takes one level when bLock is true.
    CThreadLockHandle(IThreadLock* pIThreadLock, bool bLock);
    /// Gives back every level still held, one UnLock each.
    virtual ~CThreadLockHandle();

    /// Two holders never give back the same levels.
    CThreadLockHandle(const CThreadLockHandle&) = delete;
    /// Two holders never give back the same levels.
    CThreadLockHandle& operator=(const CThreadLockHandle&) = delete;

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
