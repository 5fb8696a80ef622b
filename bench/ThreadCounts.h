// The thread counts the contention benchmarks run at (1, 2, 4, 8 and one per core), in wall time that each
// round measures itself.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

inline void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
    for (int threads : {1, 2, 4, 8}) {
        benchmark->Arg(threads);
    }
    benchmark->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    benchmark->UseManualTime();
}
