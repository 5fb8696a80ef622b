// The ratio reporter behind every benchmark program, and its main for programs that need to do something of
// their own before it runs.
//
// Benchmarks are named "<family>/<implementation>/<argument>"; the implementation named "Quorvel_Zunta"
// (or starting with it) is the subject, every other implementation of the family a peer. A ratio is
// peer time / subject time: above 1 the library is faster. Repetition i of the subject is set against
// repetition i of each peer; random interleaving runs the repetitions of all benchmarks in a shuffled order,
// so that other load on the machine falls on all of them alike. A counter whose name ends in "_ns" or "_us"
// is a cost too (lower is better) and gets ratios of its own, as the family "<family>[<counter>]".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qzbench {

// Prints the runs as the console reporter does and, at the end, each family's ratios: the median of the
// per-repetition ratios, with the lowest and the highest.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Key {
        std::string family, argument;
        bool operator<(const Key& o) const;
    };
    // Seconds (or a cost counter's value) by family and argument, implementation, repetition.
    std::map<Key, std::map<std::string, std::map<int64_t, double>>> m_samples;
};

// Runs the benchmarks the command line selects through a RatioReporter, with WithRatioDefaults.
int RatioMain(int argc, char** argv);

// The command line (program name first) with what it does not set itself: five repetitions of each benchmark,
// interleaved at random.
std::vector<char*> WithRatioDefaults(std::vector<char*> args);

// The CPUs this process may run on (its affinity mask, which taskset narrows), at least 1.
int CpusUsed();

} // namespace qzbench
