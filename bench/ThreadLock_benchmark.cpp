// Uncontended lock costs:
//  - LockUnLock: CThreadLock::Lock + UnLock against std::recursive_mutex lock + unlock;
//  - Scope: a CThreadLockHandle taking one level for a scope (through the IThreadLock interface) against
//    std::lock_guard<std::recursive_mutex>;
//  - Contended: the same scope around a one-line critical section, taken by 1, 2, 4, 8 threads and one thread
//    per core at once on one lock (wall time per operation of each thread).
#include "Quorvel_Zunta.h"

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

// What the lock guards in the contended benchmarks; each benchmark checks it at the end.
long g_guarded = 0;

void CheckGuarded(benchmark::State& state) {
    if (state.thread_index() == 0 && g_guarded != static_cast<long>(state.iterations()) * state.threads()) {
        state.SkipWithError("the lock let two threads in at once");
    }
}

void ContendedQuorvelZunta(benchmark::State& state) {
    static CThreadLock lock;
    if (state.thread_index() == 0) {
        g_guarded = 0;
    }
    for (auto _ : state) {
        CThreadLockHandle holder(&lock, true);
        ++g_guarded;
    }
    CheckGuarded(state);
}

void ContendedLockGuard(benchmark::State& state) {
    static std::recursive_mutex lock;
    if (state.thread_index() == 0) {
        g_guarded = 0;
    }
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        ++g_guarded;
    }
    CheckGuarded(state);
}

void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
    for (int threads : {1, 2, 4, 8}) {
        benchmark->Threads(threads);
    }
    benchmark->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    benchmark->UseRealTime();
}

} // namespace

BENCHMARK(LockUnLockQuorvelZunta)->Name("LockUnLock/Quorvel_Zunta");
BENCHMARK(LockUnLockRecursiveMutex)->Name("LockUnLock/std::recursive_mutex");
BENCHMARK(ScopeQuorvelZunta)->Name("Scope/Quorvel_Zunta");
BENCHMARK(ScopeLockGuard)->Name("Scope/std::lock_guard<recursive_mutex>");
BENCHMARK(ContendedQuorvelZunta)->Name("Contended/Quorvel_Zunta")->Apply(ThreadCounts);
BENCHMARK(ContendedLockGuard)->Name("Contended/std::lock_guard<recursive_mutex>")->Apply(ThreadCounts);
