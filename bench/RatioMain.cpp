/*
 * Runs the registered benchmarks and prints how peers compare with Quorvel_Zunta. RatioMain
 * completes the command line, lets Google Benchmark parse it and runs the benchmarks with a
 * RatioReporter. ReportRuns files each usable time in m_samples by family and argument, then
 * implementation, then repetition; Finalize reads that map once the runs are over and prints the
 * ratios. Benchmark names must therefore have the form family/implementation, with an optional
 * /argument.
 */
#include "bench/RatioMain.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qzbench {

// Counts the CPUs in the process's affinity mask. The call can fail where the kernel's mask is
// larger than cpu_set_t; the online count then stands in, and max keeps an error value of -1 from
// getting out.
int CpusUsed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    }
    return std::max(1, CPU_COUNT(&set));
}

} // namespace qzbench

namespace {

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Takes a copy because it sorts. The list must not be empty; Finalize skips empty ones. For 0.9,
// 1.1, 1.2 and 1.5 the result is (1.1 + 1.2) / 2 = 1.15.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The CPU's model name from /proc/cpuinfo, or "" when the file has none.
std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            // Skips the colon and the blank after it. substr throws when the start lies past the
            // end, hence the test; a start equal to the size gives "".
            if (colon != std::string::npos && colon + 2 <= line.size()) {
                return line.substr(colon + 2);
            }
        }
    }
    return "";
}

} // namespace

namespace qzbench {

// Families in name order; within one, numeric arguments (thread counts, sizes) in numeric order.
bool RatioReporter::Key::operator<(const Key& o) const {
    if (family != o.family) {
        return family < o.family;
    }
    // Of two numbers without leading zeros the one with fewer digits is smaller, so "64" comes
    // before "1000". At equal length the text order below is the numeric order.
    if (AllDigits(argument) && AllDigits(o.argument) && argument.size() != o.argument.size()) {
        return argument.size() < o.argument.size();
    }
    return argument < o.argument;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregates such as mean and stddev also arrive here and must not be taken for
        // repetitions.
        if (run.error_occurred || run.run_type != Run::RT_Iteration) {
            continue;
        }
        // Benchmarks that wait on other threads measure wall time ("/real_time", or their own
        // "/manual_time"); the rest CPU time, which other load on the machine disturbs less. A thread
        // count ("/threads:N") is an argument; how the run was set up is not.
        benchmark::BenchmarkName parts = run.run_name;
        const bool wall = parts.time_type == "real_time" || parts.time_type == "manual_time";
        parts.time_type.clear();
        parts.min_time.clear();
        parts.iterations.clear();
        parts.repetitions.clear();
        const std::string name = parts.str();
        // "MD5/OpenSSL_EVP/1000" has slashes at 3 and 15: family "MD5", implementation of 15 - 3 -
        // 1 = 11 characters, argument "1000". Further slashes stay in the argument; a name without
        // a slash takes no part in the ratios.
        const size_t first = name.find('/');
        if (first == std::string::npos) {
            continue;
        }
        const size_t second = name.find('/', first + 1);
        const std::string family = name.substr(0, first);
        const std::string impl =
            name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        const std::string argument = second == std::string::npos ? "" : name.substr(second + 1);
        const int64_t repetition = std::max<int64_t>(0, run.repetition_index);
        // In seconds: benchmarks of one family may print in different units.
        m_samples[Key{family, argument}][impl][repetition] =
            (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
            benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [counter, value] : run.counters) {
            // Time-valued counters get a family of their own, "family[counter]", and are compared
            // like run times. Their unit stays as it is, since it cancels out in the ratio, so
            // implementations must report a counter of one name in one unit.
            if (EndsWith(counter, "_ns") || EndsWith(counter, "_us")) {
                m_samples[Key{family + "[" + counter + "]", argument}][impl][repetition] = value;
            }
        }
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    out << "\nRatios (peer time / Quorvel_Zunta time; above 1 means Quorvel_Zunta is faster): the median of "
           "the\nper-repetition ratios, with the lowest and the highest, over n repetitions; on "
        << CpusUsed() << " CPU(s).\n";
    for (const auto& [key, impls] : m_samples) {
        for (const auto& [subject, subjectTimes] : impls) {
            // A prefix test, so variants with a suffix after Quorvel_Zunta are subjects too, each
            // set against every peer of the same key but not against one another.
            if (subject.rfind("Quorvel_Zunta", 0) != 0) {
                continue;
            }
            for (const auto& [peer, peerTimes] : impls) {
                if (peer.rfind("Quorvel_Zunta", 0) == 0) {
                    continue;
                }
                std::vector<double> ratios;
                for (const auto& [repetition, subjectTime] : subjectTimes) {
                    const auto found = peerTimes.find(repetition);
                    // Only times of the same repetition are divided: 30 for the peer and 20 for
                    // the subject give 1.50x. A repetition that either side lacks, or a subject
                    // time of 0, is left out, so n can be below the number of repetitions.
                    if (found != peerTimes.end() && subjectTime > 0) {
                        ratios.push_back(found->second / subjectTime);
                    }
                }
                if (ratios.empty()) {
                    continue;
                }
                char line[512];
                std::snprintf(line, sizeof line, "  %-30s %-14s %-14s vs %-40s %6.2fx  (%.2f-%.2f, n=%zu)\n",
                              key.family.c_str(), subject.c_str(), key.argument.c_str(), peer.c_str(),
                              Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                              *std::max_element(ratios.begin(), ratios.end()), ratios.size());
                out << line;
            }
        }
    }
    out.flush();
}

// Expects the program name in args[0] and inserts the defaults right behind it, each only when the
// caller has not given that flag.
std::vector<char*> WithRatioDefaults(std::vector<char*> args) {
    auto given = [&](const char* flag) {
        const size_t length = std::strlen(flag);
        return std::any_of(args.begin() + 1, args.end(), [&](const char* arg) {
            // The character after the match must be '=' or the end, so a longer flag with the same
            // beginning does not count as given.
            return std::strncmp(arg, flag, length) == 0 && (arg[length] == '=' || arg[length] == '\0');
        });
    };
    // Static because the returned vector holds plain pointers to these texts, which must outlive
    // this function.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Interleaving stays on when only the number of repetitions is given: without it a benchmark's
    // repetitions run back to back, and a change in the machine's load falls on one implementation only.
    if (!given("--benchmark_enable_random_interleaving")) {
        args.insert(args.begin() + 1, interleave);
    }
    if (!given("--benchmark_repetitions")) {
        args.insert(args.begin() + 1, repetitions);
    }
    return args;
}

int RatioMain(int argc, char** argv) {
    std::vector<char*> args = WithRatioDefaults(std::vector<char*>(argv, argv + argc));
    // Colour as Google Benchmark's own console reporter has it: --benchmark_color, else only on a terminal.
    bool color = isatty(STDOUT_FILENO) != 0;
    // Read before Initialize, which takes the flags it knows out of the list.
    for (const char* arg : args) {
        if (std::strncmp(arg, "--benchmark_color=", 18) == 0) {
            const std::string value = arg + 18;
            color = value == "auto" ? color : value == "true" || value == "yes" || value == "1";
        }
    }
    // Counted before the terminating null is added, as argc does not include argv's closing null
    // pointer.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Initialize has left only what it did not recognise; a mistyped flag ends the program before
    // anything is measured.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    const int cpus = CpusUsed();
    // The context is reported when the run starts, so both values have to be added before it.
    benchmark::AddCustomContext("qz_cpus_used", std::to_string(cpus));
    benchmark::AddCustomContext("qz_cpu_model", CpuModel());
    std::printf("Running on %d CPU(s) of %ld online (the process's affinity; taskset narrows it).\n", cpus,
                sysconf(_SC_NPROCESSORS_ONLN));
    // Shows the line before the long run begins, even when stdout is a file or pipe and fully
    // buffered.
    std::fflush(stdout);
    RatioReporter reporter(color ? RatioReporter::OO_ColorTabular : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace qzbench
