// The ratio reporter's main, for benchmark programs that need to do something of their own before it runs.
#pragma once

namespace qzbench {

// Runs the benchmarks the command line selects, five interleaved repetitions of each unless the command line
// sets --benchmark_repetitions, then prints for each family how the library compares with every peer
// measured in the same run: the median of the per-repetition ratios, with the lowest and the highest.
int RatioMain(int argc, char** argv);

// The CPUs this process may run on (its affinity mask, which taskset narrows), at least 1.
int CpusUsed();

} // namespace qzbench
