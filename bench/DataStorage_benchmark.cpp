// AddData + GetData pairs in steady state, with a backlog of 1000 packets held, against:
//  - deque_of_records: std::deque of {header, std::vector<uint8_t> payload}, a host's natural layout (an
//    empty payload allocates nothing);
//  - deque_header_in_vector: std::deque<std::vector<uint8_t>> holding the header and payload of each packet
//    in one vector (which allocates for every packet, an empty one too);
//  - floor: the same header and payload bytes copied in and out of a preallocated buffer of the backlog's
//    size (two memcpy calls a packet each way, the same working set), with one time() call a packet.
// Three more peers take the floor where the queue's contract takes the queue, to show what that costs:
//  - floor_in_library: the floor's work behind two calls into a shared library, as a host calls the
//    queue's exported members;
//  - floor_grown_ring: the floor in a ring as large as the queue's growth rule makes its buffer for this
//    backlog (the writer then lands on memory freed long ago, not on the slot the reader has just left);
//  - floor_in_library_grown_ring: both;
//  - rules_in_library: the queue's own rules written plainly (variable-length packets in one ring, the fit
//    tests, the growth rule, one time() call a packet) behind the same two calls: what any queue that keeps
//    them pays, where the floors keep none.
#include "Quorvel_Zunta.h"
#include "bench/DataStorageFloor.h"
#include "bench/QueuePeers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

namespace {

constexpr int kBacklog = 1000;

// What the caller hands the queue (payload, receiving buffer, header), at the same addresses for every
// implementation and in every process. Where the payload and the receiving buffer lie against each other
// modulo 4096 decides whether the processor holds back loads from one for stores to the other (4K aliasing):
// with each benchmark's own vectors, the queue and rules_in_library, which make the same copies, ran from
// 0.59 to 1.13 of each other at 4096 bytes from one process to the next. Here the two lie half a page apart.
// At 64 bytes the same ratio still moves from one process to the next (0.66 to 1.98), with address
// randomisation off as well (setarch -R): that spread is not these buffers'.
struct CallerBuffers {
    static constexpr size_t kRoom = 65536 + 4096;
    alignas(4096) uint8_t bytes[2 * kRoom + 2048];
    alignas(64) tagDataHead head;
    CallerBuffers() : head{} { std::memset(bytes, 0x5A, sizeof bytes); }
    BYTE* payload() { return bytes; }
    BYTE* out() { return bytes + kRoom + 2048; }
};

CallerBuffers& Buffers() {
    static CallerBuffers* buffers = new CallerBuffers;
    return *buffers;
}

void QueueSteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    BYTE* const payload = Buffers().payload();
    BYTE* const out = Buffers().out();
    CDataStorage queue;
    for (int i = 0; i < kBacklog; ++i) {
        queue.AddData(static_cast<WORD>(i), payload, size);
    }
    tagDataHead& head = Buffers().head;
    WORD id = 0;
    for (auto _ : state) {
        queue.AddData(id++, payload, size);
        queue.GetData(head, out, size);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

struct Record {
    tagDataHead head;
    std::vector<uint8_t> payload;
};

void DequeOfRecordsSteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    BYTE* const payload = Buffers().payload();
    BYTE* const out = Buffers().out();
    std::deque<Record> queue;
    auto push = [&](WORD id) {
        queue.push_back(Record{tagDataHead{size, id, static_cast<DWORD>(time(nullptr)) / 1000},
                               std::vector<uint8_t>(payload, payload + size)});
    };
    for (int i = 0; i < kBacklog; ++i) {
        push(static_cast<WORD>(i));
    }
    tagDataHead& head = Buffers().head;
    WORD id = 0;
    for (auto _ : state) {
        push(id++);
        Record& front = queue.front();
        head = front.head;
        std::copy(front.payload.begin(), front.payload.end(), out);
        queue.pop_front();
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void DequeSteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    BYTE* const payload = Buffers().payload();
    BYTE* const out = Buffers().out();
    qzbench::DequeHeaderInVector queue;
    for (int i = 0; i < kBacklog; ++i) {
        queue.Add(static_cast<WORD>(i), payload, size);
    }
    tagDataHead& head = Buffers().head;
    WORD id = 0;
    for (auto _ : state) {
        queue.Add(id++, payload, size);
        queue.Get(head, out);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// The floor in a ring of `slots` slots, the writer kBacklog slots ahead of the reader.
void FloorInRing(benchmark::State& state, size_t slots) {
    const WORD size = static_cast<WORD>(state.range(0));
    BYTE* const payload = Buffers().payload();
    BYTE* const out = Buffers().out();
    qzbench::FloorRing ring(size, slots, kBacklog);
    tagDataHead& head = Buffers().head;
    WORD id = 0;
    for (auto _ : state) {
        ring.AddAndGet(id++, payload, size, head, out);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void FloorSteadyState(benchmark::State& state) {
    FloorInRing(state, kBacklog + 1);
}

// The capacity the queue's growth rule (B + max(B / 2, 10 L)) reaches for kBacklog + 1 packets of L bytes.
size_t GrownCapacity(size_t stored) {
    size_t capacity = 0, held = 0;
    for (int i = 0; i <= kBacklog; ++i) {
        if (held + stored > capacity) {
            capacity += std::max(capacity / 2, 10 * stored);
        }
        held += stored;
    }
    return capacity;
}

void FloorGrownRingSteadyState(benchmark::State& state) {
    const size_t stored = sizeof(tagDataHead) + static_cast<size_t>(state.range(0));
    FloorInRing(state, GrownCapacity(stored) / stored);
}

// The floor behind calls into a shared library, in a ring of `slots` slots.
void FloorInLibrary(benchmark::State& state, size_t slots) {
    const WORD size = static_cast<WORD>(state.range(0));
    const size_t stored = sizeof(tagDataHead) + size;
    BYTE* const payload = Buffers().payload();
    BYTE* const out = Buffers().out();
    std::vector<uint8_t> memory(stored * slots);
    FloorRing ring{memory.data(), stored, slots, kBacklog, 0};
    tagDataHead& head = Buffers().head;
    WORD id = 0;
    for (auto _ : state) {
        FloorPut(ring, id++, payload, size);
        FloorTake(ring, head, out);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void FloorInLibrarySteadyState(benchmark::State& state) {
    FloorInLibrary(state, kBacklog + 1);
}

void FloorInLibraryGrownRingSteadyState(benchmark::State& state) {
    const size_t stored = sizeof(tagDataHead) + static_cast<size_t>(state.range(0));
    FloorInLibrary(state, GrownCapacity(stored) / stored);
}

void RulesInLibrarySteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    BYTE* const payload = Buffers().payload();
    BYTE* const out = Buffers().out();
    RulesRing ring;
    for (int i = 0; i < kBacklog; ++i) {
        RulesPut(ring, static_cast<WORD>(i), payload, size);
    }
    tagDataHead& head = Buffers().head;
    WORD id = 0;
    for (auto _ : state) {
        RulesPut(ring, id++, payload, size);
        RulesTake(ring, head, out, size);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out);
    }
    RulesRelease(ring);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void Payloads(benchmark::internal::Benchmark* b) {
    for (int size : {0, 16, 64, 512, 4096, 65535}) {
        b->Arg(size);
    }
}

BENCHMARK(QueueSteadyState)->Name("queue/Quorvel_Zunta")->Apply(Payloads);
BENCHMARK(DequeOfRecordsSteadyState)->Name("queue/deque_of_records")->Apply(Payloads);
BENCHMARK(DequeSteadyState)->Name("queue/deque_header_in_vector")->Apply(Payloads);
BENCHMARK(FloorSteadyState)->Name("queue/floor")->Apply(Payloads);
BENCHMARK(FloorInLibrarySteadyState)->Name("queue/floor_in_library")->Apply(Payloads);
BENCHMARK(FloorGrownRingSteadyState)->Name("queue/floor_grown_ring")->Apply(Payloads);
BENCHMARK(FloorInLibraryGrownRingSteadyState)->Name("queue/floor_in_library_grown_ring")->Apply(Payloads);
BENCHMARK(RulesInLibrarySteadyState)->Name("queue/rules_in_library")->Apply(Payloads);

} // namespace
