/*
 * Forwards to a recursive mutex, so one thread may nest locks.
 */
#include "bench/ExportedLock.h"

void ExportedRecursiveMutex::Lock() {
    m_lock.lock();
}

void ExportedRecursiveMutex::UnLock() {
    m_lock.unlock();
}
