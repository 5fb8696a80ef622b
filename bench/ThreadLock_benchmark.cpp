// Uncontended lock costs:
//  - LockUnLock: CThreadLock::Lock + UnLock against std::recursive_mutex lock + unlock;
//  - Scope: a CThreadLockHandle taking one level for a scope (through the IThreadLock interface) against
//    std::lock_guard<std::recursive_mutex>.
#include "Quorvel_Zunta.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

void LockUnLockQuorvelZunta(benchmark::State& state) {
    CThreadLock lock;
    for (auto _ : state) {
        lock.Lock();
        benchmark::ClobberMemory();
        lock.UnLock();
    }
}

void LockUnLockRecursiveMutex(benchmark::State& state) {
    std::recursive_mutex lock;
    for (auto _ : state) {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
}

void ScopeQuorvelZunta(benchmark::State& state) {
    CThreadLock lock;
    for (auto _ : state) {
        CThreadLockHandle holder(&lock, true);
        benchmark::ClobberMemory();
    }
}

void ScopeLockGuard(benchmark::State& state) {
    std::recursive_mutex lock;
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(LockUnLockQuorvelZunta)->Name("LockUnLock/Quorvel_Zunta");
BENCHMARK(LockUnLockRecursiveMutex)->Name("LockUnLock/std::recursive_mutex");
BENCHMARK(ScopeQuorvelZunta)->Name("Scope/Quorvel_Zunta");
BENCHMARK(ScopeLockGuard)->Name("Scope/std::lock_guard<recursive_mutex>");
