// The thread counts the contention benchmarks run at: 1, 2, 4, 8, one per CPU this process may use and one
// per CPU of the machine (the last two differ under taskset), in wall time that each round measures itself.
// QZ_BENCH_THREADS=FIRST-LAST in the environment runs every count from FIRST to LAST instead.
#pragma once

#include "bench/RatioMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

inline void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
    std::set<int> counts = {1, 2, 4, 8, qzbench::CpusUsed()};
    counts.insert(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    int first = 0, last = 0;
    const char* range = std::getenv("QZ_BENCH_THREADS");
    if (range != nullptr && std::sscanf(range, "%d-%d", &first, &last) == 2 && 0 < first && first <= last &&
        last <= 256) {
        counts.clear();
        for (int threads = first; threads <= last; ++threads) {
            counts.insert(threads);
        }
    }
    for (int threads : counts) {
        benchmark->Arg(threads);
    }
    benchmark->UseManualTime();
}
