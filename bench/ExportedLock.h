// std::recursive_mutex behind the library's lock interface, in a shared library of its own built as the
// module is: a peer that keeps the library's rules (an exported class, a virtual Lock and UnLock, taken
// through CThreadLockHandle) and changes only the lock under them.
#pragma once

#include "Quorvel_Zunta.h"

#include <mutex>

#define QZ_BENCH_PEER_API __attribute__((visibility("default")))

// As at CThreadLock, the destructor is not virtual: an implementation is destroyed through its own type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class QZ_BENCH_PEER_API ExportedRecursiveMutex : public IThreadLock {
public:
    void Lock() override;
    void UnLock() override;

private:
    std::recursive_mutex m_lock;
};
#pragma GCC diagnostic pop
