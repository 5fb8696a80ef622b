// AddData + GetData pairs in steady state, with a backlog of 1000 packets held, against:
//  - deque: std::deque<std::vector<uint8_t>> holding the header and payload of each packet;
//  - floor: the same header and payload bytes copied in and out of a preallocated buffer of the backlog's
//    size (two memcpy calls a packet each way, the same working set), with one time() call a packet.
#include "Quorvel_Zunta.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

namespace {

constexpr int kBacklog = 1000;

void QueueSteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    std::vector<BYTE> payload(size, 0x5A), out(size);
    CDataStorage queue;
    for (int i = 0; i < kBacklog; ++i) {
        queue.AddData(static_cast<WORD>(i), payload.data(), size);
    }
    tagDataHead head{};
    WORD id = 0;
    for (auto _ : state) {
        queue.AddData(id++, payload.data(), size);
        queue.GetData(head, out.data(), size);
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void DequeSteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    std::vector<uint8_t> payload(size, 0x5A), out(size);
    std::deque<std::vector<uint8_t>> queue;
    auto push = [&](WORD id) {
        tagDataHead head{size, id, static_cast<DWORD>(time(nullptr)) / 1000};
        std::vector<uint8_t> packet(sizeof head + size);
        std::memcpy(packet.data(), &head, sizeof head);
        std::memcpy(packet.data() + sizeof head, payload.data(), size);
        queue.push_back(std::move(packet));
    };
    for (int i = 0; i < kBacklog; ++i) {
        push(static_cast<WORD>(i));
    }
    tagDataHead head{};
    WORD id = 0;
    for (auto _ : state) {
        push(id++);
        const std::vector<uint8_t>& front = queue.front();
        std::memcpy(&head, front.data(), sizeof head);
        std::memcpy(out.data(), front.data() + sizeof head, head.wDataSize);
        queue.pop_front();
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void FloorSteadyState(benchmark::State& state) {
    const WORD size = static_cast<WORD>(state.range(0));
    const size_t stored = sizeof(tagDataHead) + size;
    std::vector<uint8_t> payload(size, 0x5A), out(size), ring(stored * (kBacklog + 1));
    size_t writeSlot = kBacklog, readSlot = 0;
    tagDataHead head{};
    WORD id = 0;
    for (auto _ : state) {
        uint8_t* in = ring.data() + writeSlot * stored;
        const tagDataHead stamp{size, id++, static_cast<DWORD>(time(nullptr)) / 1000};
        std::memcpy(in, &stamp, sizeof stamp);
        std::memcpy(in + sizeof stamp, payload.data(), size);
        const uint8_t* from = ring.data() + readSlot * stored;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(out.data(), from + sizeof head, head.wDataSize);
        writeSlot = writeSlot == kBacklog ? 0 : writeSlot + 1;
        readSlot = readSlot == kBacklog ? 0 : readSlot + 1;
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void Payloads(benchmark::internal::Benchmark* b) {
    for (int size : {0, 16, 64, 512, 4096, 65535}) {
        b->Arg(size);
    }
}

BENCHMARK(QueueSteadyState)->Name("queue/Quorvel_Zunta")->Apply(Payloads);
BENCHMARK(DequeSteadyState)->Name("queue/deque")->Apply(Payloads);
BENCHMARK(FloorSteadyState)->Name("queue/floor")->Apply(Payloads);

} // namespace
