// The packet queue's steady state (bench/DataStorage_benchmark.cpp) for targets without Google Benchmark:
// AddData + GetData pairs with a backlog held, against the same peers in their natural form, each round run
// alternately with the peers and repeated; prints the medians, the spread and the ratio peer time /
// Quorvel_Zunta time (above 1: Quorvel_Zunta is faster). Not a test: run it by hand (under qemu-user on a
// cross build, where the times are the emulator's, not the processor's).
//   - deque: std::deque<std::vector<uint8_t>> holding the header and payload of each packet;
//   - floor: the same bytes copied in and out of a preallocated ring of the backlog's size, one time() call a
//     packet: the least any queue with the same contract does.
// The largest case holds more than the queue's streaming threshold (32 MiB of 16 KiB packets), where its
// copies go around the caches (util/internal/StreamCopy.h).
//
// Usage: QueueRatios [repeats]
#include "Quorvel_Zunta.h"
#include "bench/QueuePeers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

volatile uint32_t g_sink = 0; // what the rounds read, so that no copy can be left out

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double QueueRound(WORD size, int backlog, int pairs) {
    std::vector<BYTE> payload(size, 0x5A), out(size);
    CDataStorage queue;
    for (int i = 0; i < backlog; ++i) {
        queue.AddData(static_cast<WORD>(i), payload.data(), size);
    }
    tagDataHead head{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i) {
        queue.AddData(static_cast<WORD>(i), payload.data(), size);
        queue.GetData(head, out.data(), size);
        g_sink = g_sink + head.wIdentifier + out[size - 1];
    }
    return Seconds(start);
}

double DequeRound(WORD size, int backlog, int pairs) {
    std::vector<uint8_t> payload(size, 0x5A), out(size);
    qzbench::DequeHeaderInVector queue;
    for (int i = 0; i < backlog; ++i) {
        queue.Add(static_cast<WORD>(i), payload.data(), size);
    }
    tagDataHead head{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i) {
        queue.Add(static_cast<WORD>(i), payload.data(), size);
        queue.Get(head, out.data());
        g_sink = g_sink + head.wIdentifier + out[size - 1];
    }
    return Seconds(start);
}

double FloorRound(WORD size, int backlog, int pairs) {
    std::vector<uint8_t> payload(size, 0x5A), out(size);
    qzbench::FloorRing ring(size, static_cast<size_t>(backlog) + 1, static_cast<size_t>(backlog));
    tagDataHead head{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i) {
        ring.AddAndGet(static_cast<WORD>(i), payload.data(), size, head, out.data());
        g_sink = g_sink + head.wIdentifier + out[size - 1];
    }
    return Seconds(start);
}

struct Stats {
    double median, spread; // the median, and half the range of the repeats as a share of it
};

Stats Of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    return {median, 50.0 * (times.back() - times.front()) / median};
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // A host's process has threads: glibc then takes its locks with the bus locked, for the peers as for us.
    std::thread([] {}).join();

    struct Case {
        WORD size;
        int backlog, pairs;
    } const cases[] = {{16, 1000, 400000}, {256, 1000, 200000}, {4096, 1000, 40000}, {16384, 2500, 8000}};
    std::printf("Medians of %d repeats (± half the range); ratio = peer time / Quorvel_Zunta time\n",
                repeats);
    for (const Case& c : cases) {
        std::vector<double> ours, deque, floor;
        for (int r = 0; r < repeats; ++r) {
            ours.push_back(QueueRound(c.size, c.backlog, c.pairs));
            deque.push_back(DequeRound(c.size, c.backlog, c.pairs));
            floor.push_back(FloorRound(c.size, c.backlog, c.pairs));
        }
        const Stats q = Of(ours), d = Of(deque), f = Of(floor);
        const auto ns = [&](const Stats& s) { return s.median * 1e9 / c.pairs; };
        std::printf(
            "  %5u B, %4d held  Quorvel_Zunta %8.1f ns/pair (±%3.0f%%)  deque %8.1f (±%3.0f%%) %5.2fx  "
            "floor %8.1f (±%3.0f%%) %5.2fx\n",
            c.size, c.backlog, ns(q), q.spread, ns(d), d.spread, d.median / q.median, ns(f), f.spread,
            f.median / q.median);
        std::fflush(stdout);
    }
    return g_sink == 0xFFFFFFFFu ? 1 : 0;
}
