// The thread counts the contention benchmarks run at: 1, 2, 4, 8, one per CPU this process may use and one
// per CPU of the machine (the last two differ under taskset), in wall time that each round measures itself.
#pragma once

#include "bench/RatioMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <thread>

inline void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
    std::set<int> counts = {1, 2, 4, 8, qzbench::CpusUsed()};
    counts.insert(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    for (int threads : counts) {
        benchmark->Arg(threads);
    }
    benchmark->UseManualTime();
}
