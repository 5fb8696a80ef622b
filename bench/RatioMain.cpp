// Main of every benchmark program: runs the benchmarks, then prints, for each family, how the library's
// implementation compares with each peer measured in the same run.
//
// Benchmarks are named "<family>/<implementation>/<argument>"; the implementation named "Quorvel_Zunta"
// (or starting with it) is the subject, every other implementation of the family a peer. A ratio is
// peer time / subject time: above 1 the library is faster. With --benchmark_repetitions the medians are
// compared; --benchmark_enable_random_interleaving=true spreads other load on the machine over all of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Key {
    std::string family, argument;
    bool operator<(const Key& o) const {
        return family != o.family ? family < o.family : argument < o.argument;
    }
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark; without, its one iteration run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration)) {
                continue;
            }
            // Benchmarks that wait on other threads measure wall time ("/real_time", or their own
            // "/manual_time"); the rest CPU time, which other load on the machine disturbs less. A thread
            // count ("/threads:N") is an argument.
            benchmark::BenchmarkName parts = run.run_name;
            const bool wall = parts.time_type == "real_time" || parts.time_type == "manual_time";
            parts.time_type.clear();
            const std::string name = parts.str();
            const size_t first = name.find('/');
            if (first == std::string::npos) {
                continue;
            }
            const size_t second = name.find('/', first + 1);
            const std::string family = name.substr(0, first);
            const std::string impl =
                name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            const std::string argument = second == std::string::npos ? "" : name.substr(second + 1);
            const double time = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            double& slot = times_[Key{family, argument}][impl];
            if (median || slot == 0) {
                slot = time;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (peer time / Quorvel_Zunta time; above 1 means Quorvel_Zunta is faster):\n");
        for (const auto& [key, impls] : times_) {
            for (const auto& [subject, subjectTime] : impls) {
                if (subject.rfind("Quorvel_Zunta", 0) != 0 || subjectTime <= 0) {
                    continue;
                }
                for (const auto& [peer, peerTime] : impls) {
                    if (peer.rfind("Quorvel_Zunta", 0) == 0) {
                        continue;
                    }
                    std::printf("  %-12s %-28s %-10s vs %-24s %6.2fx\n", key.family.c_str(), subject.c_str(),
                                key.argument.c_str(), peer.c_str(), peerTime / subjectTime);
                }
            }
        }
    }

private:
    std::map<Key, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
