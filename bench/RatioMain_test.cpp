/*
 * Feeds hand-built benchmark runs to the ratio reporter and checks the lines it prints, then
 * checks how default flags are merged into a command line. No benchmark is timed, so each expected
 * ratio follows exactly from the seconds given to the run builder. The reporter tests share one
 * path: build runs, report them into a string stream, finalize, and parse the ratio section back
 * into short strings compared in printed order. The command line test stands apart and compares
 * flags without regard to their order.
 */
#include "bench/RatioMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

// One repetition of a benchmark: `seconds` of wall time in one iteration, reported in `unit`.
BenchRun Repetition(const std::string& name, int64_t repetition, double seconds,
                    benchmark::TimeUnit unit = benchmark::kNanosecond) {
    BenchRun run;
    run.run_name.function_name = name;
    // The library appends this to the full benchmark name, yet the Wake lines expect an empty
    // argument, so it must not be read as one.
    run.run_name.time_type = "manual_time";
    run.run_type = BenchRun::RT_Iteration;
    run.repetition_index = repetition;
    run.repetitions = 3;
    // With one iteration the accumulated time is also the time per iteration, so expected ratios
    // are plain quotients of `seconds`.
    run.iterations = 1;
    run.real_accumulated_time = seconds;
    run.cpu_accumulated_time = seconds / 100; // a waiting benchmark: its CPU time is not what is compared
    run.time_unit = unit;
    return run;
}

// The ratio lines the reporter prints at the end, after every run was reported in the order given.
std::vector<std::string> Ratios(const std::vector<BenchRun>& runs) {
    std::ostringstream out, err;
    qzbench::RatioReporter reporter(qzbench::RatioReporter::OO_None);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&err);
    for (const BenchRun& run : runs) {
        // One run per call, so the reporter has to keep its samples across calls to pair a subject
        // with its peers.
        reporter.ReportRuns({run});
    }
    reporter.Finalize();
    std::vector<std::string> lines;
    // Skips the console table, whose rows are not under test. Without a "Ratios" heading, find
    // gives npos and substr throws std::out_of_range, so the test fails.
    std::istringstream text(out.str().substr(out.str().find("\nRatios")));
    // The argument column may be empty. The second column has to be there but is left out of the
    // result.
    const std::regex ratio(
        R"(^\s+(\S+)\s+(\S+)\s+(\S*)\s+vs (\S+)\s+([0-9.]+x  \([0-9.]+-[0-9.]+, n=[0-9]+\))$)");
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, ratio)) {
            // An empty argument leaves two spaces in a row, as in "Wake  condvar".
            lines.push_back(m[1].str() + " " + m[3].str() + " " + m[4].str() + " " + m[5].str());
        }
    }
    return lines;
}

TEST(RatioReporter, ComparesInSecondsWhateverUnitEachBenchmarkPrintsIn) {
    const std::vector<std::string> lines = Ratios({
        Repetition("Wake/Quorvel_Zunta", 0, 30e-6, benchmark::kMicrosecond),
        Repetition("Wake/condvar", 0, 60e-6, benchmark::kNanosecond),
        Repetition("Wake/moodycamel", 0, 15e-6, benchmark::kMillisecond),
    });
    // 60e-6 / 30e-6 = 2.00 and 15e-6 / 30e-6 = 0.50; a value scaled by its print unit would be off
    // by powers of 1000.
    EXPECT_EQ(lines, (std::vector<std::string>{"Wake  condvar 2.00x  (2.00-2.00, n=1)",
                                               "Wake  moodycamel 0.50x  (0.50-0.50, n=1)"}));
}

TEST(RatioReporter, PairsRepetitionsByIndexAndPrintsTheMedianWithTheRange) {
    // Interleaved: the repetitions arrive shuffled. Ratios by repetition: 3, 0.5, 2.
    const std::vector<std::string> lines = Ratios({
        Repetition("Lock/peer", 1, 0.5),
        Repetition("Lock/Quorvel_Zunta", 2, 2.0),
        Repetition("Lock/Quorvel_Zunta", 0, 1.0),
        Repetition("Lock/peer", 0, 3.0),
        Repetition("Lock/Quorvel_Zunta", 1, 1.0),
        Repetition("Lock/peer", 2, 4.0),
    });
    // Dividing the median times instead would give 3.0 / 1.0 = 3.00x, so this result shows that
    // repetitions are paired first.
    EXPECT_EQ(lines, (std::vector<std::string>{"Lock  peer 2.00x  (0.50-3.00, n=3)"}));
}

TEST(RatioReporter, LeavesOutFailedRunsAggregatesAndRepetitionsWithoutAPartner) {
    // The 100-second values make a leak visible: counting this run would add a ratio of 100 and
    // raise n to 2.
    BenchRun failed = Repetition("Queue/peer/64", 1, 100.0);
    failed.error_occurred = true;
    BenchRun median = Repetition("Queue/peer/64", 0, 100.0);
    median.run_type = BenchRun::RT_Aggregate;
    median.aggregate_name = "median";
    const std::vector<std::string> lines = Ratios({
        Repetition("Queue/Quorvel_Zunta/64", 0, 1.0), Repetition("Queue/Quorvel_Zunta/64", 1, 1.0),
        Repetition("Queue/peer/64", 0, 1.5), failed, median,
        Repetition("Queue/peer/64", 2, 100.0), // the subject has no repetition 2
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"Queue 64 peer 1.50x  (1.50-1.50, n=1)"}));
}

TEST(RatioReporter, GivesCostCountersRatiosOfTheirOwnAndOrdersCountsAsNumbers) {
    std::vector<BenchRun> runs;
    // "15" comes first both in arrival and as a string, so only a numeric comparison puts 2 ahead
    // of it.
    for (const char* threads : {"15", "2"}) {
        BenchRun ours = Repetition(std::string("Contended/Quorvel_Zunta/") + threads, 0, 1.0);
        ours.counters["cpu_per_op_ns"] = benchmark::Counter(10);
        ours.counters["late"] = benchmark::Counter(1); // not a cost: no ratio
        BenchRun peer = Repetition(std::string("Contended/absl/") + threads, 0, 2.0);
        // 40 / 10 = 4 differs from the time ratio 2.0 / 1.0 = 2, so the two families cannot be
        // mistaken for each other.
        peer.counters["cpu_per_op_ns"] = benchmark::Counter(40);
        peer.counters["late"] = benchmark::Counter(5);
        runs.push_back(ours);
        runs.push_back(peer);
    }
    EXPECT_EQ(Ratios(runs), (std::vector<std::string>{
                                "Contended 2 absl 2.00x  (2.00-2.00, n=1)",
                                "Contended 15 absl 2.00x  (2.00-2.00, n=1)",
                                "Contended[cpu_per_op_ns] 2 absl 4.00x  (4.00-4.00, n=1)",
                                "Contended[cpu_per_op_ns] 15 absl 4.00x  (4.00-4.00, n=1)",
                            }));
}

// What the command line sets is kept; the rest is filled in. More repetitions alone keep the interleaving.
TEST(RatioMain, FillsInRepetitionsAndInterleavingUnlessTheCommandLineSetsThem) {
    struct Case {
        std::vector<std::string> given, expected;
    };
    const std::vector<Case> cases = {
        {{}, {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"}},
        {{"--benchmark_repetitions=6"},
         {"--benchmark_repetitions=6", "--benchmark_enable_random_interleaving=true"}},
        {{"--benchmark_enable_random_interleaving=false"},
         {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=false"}},
        {{"--benchmark_repetitions=2", "--benchmark_enable_random_interleaving=false",
          "--benchmark_filter=x"},
         {"--benchmark_repetitions=2", "--benchmark_enable_random_interleaving=false",
          "--benchmark_filter=x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = c.given;
        std::vector<char*> args = {const_cast<char*>("bench")};
        // The pointers refer into `storage`, which must stay alive and unchanged until `filled`
        // has been compared.
        for (std::string& arg : storage) {
            args.push_back(arg.data());
        }
        const std::vector<char*> filled = qzbench::WithRatioDefaults(args);
        // Stops the test here on an empty result, since filled[0] and begin() + 1 need at least
        // the program name.
        ASSERT_FALSE(filled.empty());
        EXPECT_STREQ(filled[0], "bench");
        std::vector<std::string> rest(filled.begin() + 1, filled.end());
        // Sorting both sides leaves the position of added flags open; only the program name has a
        // fixed place, checked above.
        std::sort(rest.begin(), rest.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rest, expected);
    }
}

} // namespace
