// Many producers, one consumer: 1, 2, 4, 8 and one per core producer threads post to one worker that takes
// every message as it comes (qzbench::MessageRound: the wall time of a round in which each producer posts
// 20,000 messages, until the worker has taken the last).
//  - Quorvel_Zunta: PostThreadMessageA to the worker's thread queue, which reads it with GetMessageA;
//  - mutex+condvar_queue: what a host would write instead, a deque under a std::mutex with a
//    std::condition_variable for the waiting consumer.
// Both queues hold at most 10,000 messages, the thread queue's quota; a producer that finds the queue full
// yields and tries again.
#include "bench/Contention.h"
#include "bench/ThreadCounts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

namespace {

template <class Queue>
void Producers(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool complete = false;
        state.SetIterationTime(qzbench::MessageRound<Queue>(producers, &complete));
        if (!complete) {
            state.SkipWithError("a message was refused, lost or out of order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * producers * qzbench::kMessages);
}

} // namespace

BENCHMARK_TEMPLATE(Producers, qzbench::ThreadQueue)->Name("Producers/Quorvel_Zunta")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, qzbench::CondVarQueue)
    ->Name("Producers/mutex+condvar_queue")
    ->Apply(ThreadCounts);
