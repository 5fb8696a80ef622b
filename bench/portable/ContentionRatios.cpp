// The contention benchmarks of bench/ThreadLock_benchmark.cpp and bench/ThreadMessages_benchmark.cpp for
// targets without Google Benchmark (the Windows build, run under wine): the same rounds (bench/Contention.h),
// each repeated, the median of the repeats compared with the same peer. Prints, per thread count, the ratio
// peer time / Quorvel_Zunta time (above 1: Quorvel_Zunta is faster). Not a test: run it by hand.
//
// Usage: ContentionRatios [repeats] [messages per producer]
#include "bench/Contention.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the two sides alternately, so that other load on the machine falls on both, and prints their medians;
// a round that failed (a lost, refused or misordered message, a missed increment) is marked.
template <class Ours, class Peer>
void Compare(const char* family, const char* peerName, int threads, int repeats, Ours ours, Peer peer) {
    std::vector<double> oursTimes, peerTimes;
    bool sound = true;
    for (int r = 0; r < repeats; ++r) {
        bool ok = false;
        oursTimes.push_back(ours(threads, &ok));
        sound = sound && ok;
        peerTimes.push_back(peer(threads, &ok));
        sound = sound && ok;
    }
    const double oursMedian = Median(oursTimes), peerMedian = Median(peerTimes);
    // The spread: the slowest and fastest repeat of each side, as a share of its median.
    const auto spread = [](const std::vector<double>& times, double median) {
        const auto [low, high] = std::minmax_element(times.begin(), times.end());
        return 100.0 * (*high - *low) / median;
    };
    std::printf(
        "  %-10s %2d threads  Quorvel_Zunta %10.3f ms (±%4.0f%%)  %-36s %10.3f ms (±%4.0f%%)  %6.2fx%s\n",
        family, threads, oursMedian * 1e3, spread(oursTimes, oursMedian) / 2, peerName, peerMedian * 1e3,
        spread(peerTimes, peerMedian) / 2, peerMedian / oursMedian, sound ? "" : "  (a round failed)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int messages = argc > 2 ? std::max(1, std::atoi(argv[2])) : qzbench::kMessages;
    std::vector<int> counts = {1, 2, 4, 8};
    counts.push_back(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

    std::printf("Medians of %d repeats (± half the range); ratio = peer time / Quorvel_Zunta time (above 1: "
                "Quorvel_Zunta is faster)\n",
                repeats);
    std::printf("Contended: each thread takes the lock %d times around one increment\n", qzbench::kLockOps);
    for (int threads : counts) {
        Compare(
            "Contended", "std::lock_guard<recursive_mutex>", threads, repeats,
            [](int n, bool* ok) { return qzbench::LockRound<qzbench::CThreadLockScope>(n, ok); },
            [](int n, bool* ok) { return qzbench::LockRound<qzbench::RecursiveMutexScope>(n, ok); });
        Compare(
            "Contended", "std::lock_guard<mutex>", threads, repeats,
            [](int n, bool* ok) { return qzbench::LockRound<qzbench::CThreadLockScope>(n, ok); },
            [](int n, bool* ok) { return qzbench::LockRound<qzbench::MutexScope>(n, ok); });
    }
    std::printf("Producers: each producer posts %d messages to one consumer\n", messages);
    for (int producers : counts) {
        Compare(
            "Producers", "mutex+condvar_queue", producers, repeats,
            [messages](int n, bool* ok) {
                return qzbench::MessageRound<qzbench::ThreadQueue>(n, ok, messages);
            },
            [messages](int n, bool* ok) {
                return qzbench::MessageRound<qzbench::CondVarQueue>(n, ok, messages);
            });
        Compare(
            "Producers", "condvar_batch_quota", producers, repeats,
            [messages](int n, bool* ok) {
                return qzbench::MessageRound<qzbench::ThreadQueue>(n, ok, messages);
            },
            [messages](int n, bool* ok) {
                return qzbench::MessageRound<qzbench::BatchCondVarQueue<true>>(n, ok, messages);
            });
    }
    return 0;
}
