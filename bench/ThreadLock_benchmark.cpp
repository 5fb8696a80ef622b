// Uncontended lock costs:
//  - LockUnLock: CThreadLock::Lock + UnLock against std::recursive_mutex lock + unlock;
//  - Scope: a CThreadLockHandle taking one level for a scope (through the IThreadLock interface) against
//    std::lock_guard<std::recursive_mutex>;
//  - Contended: the same scope around a one-line critical section, taken by 1, 2, 4, 8 threads and one thread
//    per core at once on one lock (qzbench::LockRound: the wall time of a round in which each thread takes
//    the lock 200,000 times).
#include "Quorvel_Zunta.h"
#include "bench/Contention.h"
#include "bench/ThreadCounts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <mutex>
#include <thread>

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

template <class Scope>
void Contended(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool exact = false;
        state.SetIterationTime(qzbench::LockRound<Scope>(threads, &exact));
        if (!exact) {
            state.SkipWithError("the lock let two threads in at once");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * threads * qzbench::kLockOps);
}

} // namespace

BENCHMARK(LockUnLockQuorvelZunta)->Name("LockUnLock/Quorvel_Zunta");
BENCHMARK(LockUnLockRecursiveMutex)->Name("LockUnLock/std::recursive_mutex");
BENCHMARK(ScopeQuorvelZunta)->Name("Scope/Quorvel_Zunta");
BENCHMARK(ScopeLockGuard)->Name("Scope/std::lock_guard<recursive_mutex>");
BENCHMARK_TEMPLATE(Contended, qzbench::CThreadLockScope)
    ->Name("Contended/Quorvel_Zunta")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Contended, qzbench::RecursiveMutexScope)
    ->Name("Contended/std::lock_guard<recursive_mutex>")
    ->Apply(ThreadCounts);
