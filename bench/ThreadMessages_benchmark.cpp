// Many producers, one consumer, and how soon a sleeping consumer wakes.
//
// Producers: 1, 2, 4, 8 and one per CPU producer threads post to one worker that takes every message as it
// comes (qzbench::MessageRound: the wall time of a round in which each producer posts 20,000 messages, until
// the worker has taken the last). The thread queue refuses a message while 10,000 wait (its quota), and a
// producer refused yields and tries again; a peer marked _quota keeps the same rule, the others grow without
// bound.
//  - Quorvel_Zunta: PostThreadMessageA to the worker's thread queue, which reads it with GetMessageA;
//  - mutex+condvar_queue: a deque under a std::mutex with a std::condition_variable, one message taken per
//    lock and a notify on every post (with the quota);
//  - condvar_batch, condvar_batch_quota: the same deque, mutex and condition variable in the thread queue's
//    own form (the consumer takes the whole backlog under one lock; a producer notifies only a waiting
//    consumer);
//  - moodycamel, moodycamel_quota: moodycamel::BlockingConcurrentQueue, a lock-free queue, with a producer
//    token per producer and the consumer taking up to kBulk messages a call;
//  - ticket_ring: one FIFO order across all producers at its least (one shared atomic addition a post, no
//    quota, a spinning consumer), the bound of any queue that keeps that order, as the thread queue must;
//  - ticket_ring_rules: that order lock-free with the thread queue's other rules as well (the exact quota, a
//    coarse-clock stamp that never goes back, a consumer that sleeps and is woken only by a post that finds
//    it asleep): what a lock-free design that keeps every rule of the thread queue costs;
//  - timestamp_order: every rule of the thread queue with no line that all posts write, the order kept by
//    time stamps over one buffer per producer (bench/TimestampOrder.h, which says what each rule costs).
// The counter `refused` gives the posts a round had refused for the thread queue's quota; refused_idle, of
// timestamp_order's, those refused while credits sat idle elsewhere (fewer than 10,000 were queued).
//
// Wake: the consumer sleeps in its queue's wait; every kWakeGap the benchmark's thread posts a message that
// carries the time it was posted, and the consumer notes how long after that it had it. The iteration's time
// is the median (p50) of kWakeSamples such latencies; the counters give p99, p99.9 and the longest, and
// late_1ms counts the messages that waited a millisecond or more (as long as a coarse clock's tick).
#include "bench/Contention.h"
#include "bench/ThreadCounts.h"
#include "bench/TimestampOrder.h"

#include <benchmark/benchmark.h>
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

constexpr size_t kBulk = 1024;

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("isb sy" ::: "memory");
#endif
}

template <bool kBounded>
class MoodycamelQueue {
public:
    void Open() {}
    void WaitOpen() {}
    class Sender {
    public:
        explicit Sender(MoodycamelQueue& queue) : m_queue(queue), m_token(queue.m_values) {}
        bool Post(WPARAM value) {
            m_queue.Reserve();
            return m_queue.m_values.enqueue(m_token, value);
        }

    private:
        MoodycamelQueue& m_queue;
        moodycamel::ProducerToken m_token;
    };
    bool Post(WPARAM value) {
        Reserve();
        return m_values.enqueue(value);
    }
    bool Take(WPARAM* value) {
        if (m_next == m_count) {
            m_count = m_values.wait_dequeue_bulk(m_consumer, m_taken, kBulk);
            m_next = 0;
            if (kBounded) {
                m_held.fetch_sub(static_cast<long>(m_count));
            }
        }
        *value = m_taken[m_next++];
        return !m_quit.load(std::memory_order_relaxed);
    }
    void Quit() {
        m_quit.store(true);
        m_values.enqueue(0);
    }

private:
    // With the quota: waits until fewer than kQuota messages are held, and counts one more.
    void Reserve() {
        if (!kBounded) {
            return;
        }
        while (m_held.fetch_add(1) >= static_cast<long>(qzbench::kQuota)) {
            m_held.fetch_sub(1);
            std::this_thread::yield();
        }
    }

    moodycamel::BlockingConcurrentQueue<WPARAM> m_values;
    moodycamel::ConsumerToken m_consumer{m_values};
    std::atomic<long> m_held{0};
    std::atomic<bool> m_quit{false};
    WPARAM m_taken[kBulk] = {};
    size_t m_next = 0, m_count = 0; // the consumer's alone
};

// One FIFO order across all producers at its least: each post takes a ticket with one atomic addition on one
// shared counter and fills the ticket's slot, and the consumer spins until the next slot is filled. No
// quota, no wake-up (the consumer spins, yielding now and then, and never sleeps), and a ring as large as a
// round's messages (of up to 26 producers). What any queue with that one order pays at the least; moodycamel
// keeps an order per producer only, and its producers share no line.
class TicketRing {
public:
    void Open() {}
    void WaitOpen() {}
    bool Post(WPARAM value) {
        const size_t ticket = m_tail.fetch_add(1, std::memory_order_relaxed);
        // Beyond the first lap (more than 26 producers) a slot is reused once its message has been taken.
        while (ticket >= kSlots && m_taken.load(std::memory_order_acquire) + kSlots <= ticket) {
            std::this_thread::yield();
        }
        Slot& slot = m_slots[ticket & (kSlots - 1)];
        slot.value = value;
        slot.filled.store(ticket + 1, std::memory_order_release);
        return true;
    }
    bool Take(WPARAM* value) {
        Slot& slot = m_slots[m_head & (kSlots - 1)];
        for (int looks = 1; slot.filled.load(std::memory_order_acquire) != m_head + 1; ++looks) {
            if (m_quit.load(std::memory_order_relaxed)) {
                return false;
            }
            if (looks % 64 == 0) {
                std::this_thread::yield(); // a producer may wait for this thread's processor
            }
        }
        *value = slot.value;
        m_taken.store(++m_head, std::memory_order_release);
        return true;
    }
    void Quit() { m_quit.store(true); }

private:
    static constexpr size_t kSlots = size_t(1) << 19; // a lap holds the messages of 26 producers
    struct Slot {
        std::atomic<size_t> filled{0};
        WPARAM value = 0;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    alignas(64) std::atomic<size_t> m_tail{0};
    alignas(64) size_t m_head = 0;  // the consumer's alone
    std::atomic<size_t> m_taken{0}; // m_head, for producers a lap ahead
    std::atomic<bool> m_quit{false};
};

// ticket_ring's one order with the thread queue's other rules, lock-free: a post is refused while kQuota
// messages wait (a producer refused yields and tries again) and takes its ticket only while the queue is
// below the quota (one compare-and-swap on the shared tail, which then stays exact); every message is stamped
// from the same coarse clock, and the stamps never go back in the order taken; the consumer looks a while,
// as the thread queue's does, and then sleeps on a futex until a post that finds it asleep wakes it. A
// producer reads the consumer's progress only when its last reading puts the queue at the quota.
class TicketRingRules {
public:
    void Open() {}
    void WaitOpen() {}
    class Sender {
    public:
        explicit Sender(TicketRingRules& queue) : m_queue(queue) {}
        bool Post(WPARAM value) {
            const DWORD time = CoarseTicks();
            size_t ticket = m_queue.m_tail.load(std::memory_order_relaxed);
            for (;;) {
                if (ticket - m_taken >= qzbench::kQuota) {
                    m_taken = m_queue.m_taken.load(std::memory_order_acquire);
                    if (ticket - m_taken >= qzbench::kQuota) {
                        qzbench::g_refusedPosts.fetch_add(1, std::memory_order_relaxed);
                        std::this_thread::yield();
                        ticket = m_queue.m_tail.load(std::memory_order_relaxed);
                        continue;
                    }
                }
                if (m_queue.m_tail.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed)) {
                    break;
                }
            }
            Slot& slot = m_queue.m_slots[ticket & (kSlots - 1)];
            slot.value = value;
            slot.time = time;
            slot.filled.store(ticket + 1, std::memory_order_seq_cst);
            if (m_queue.m_asleep.load(std::memory_order_seq_cst) != 0) {
                m_queue.Wake();
            }
            return true;
        }

    private:
        TicketRingRules& m_queue;
        size_t m_taken = 0; // the consumer's progress when this producer last read it
    };
    bool Take(WPARAM* value) {
        Slot& slot = m_slots[m_head & (kSlots - 1)];
        for (int looks = 0; slot.filled.load(std::memory_order_acquire) != m_head + 1; ++looks) {
            if (m_quit.load(std::memory_order_relaxed)) {
                return false;
            }
            if (looks < kLooks) {
                SpinPause();
                continue;
            }
            m_asleep.store(1, std::memory_order_seq_cst);
            if (slot.filled.load(std::memory_order_seq_cst) != m_head + 1 && !m_quit.load()) {
                syscall(SYS_futex, &m_asleep, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0);
            }
            m_asleep.store(0, std::memory_order_relaxed);
            looks = 0;
        }
        *value = slot.value;
        m_lastTime = static_cast<LONG>(slot.time - m_lastTime) < 0 ? m_lastTime : slot.time;
        m_taken.store(++m_head, std::memory_order_release);
        return true;
    }
    void Quit() {
        m_quit.store(true);
        Wake();
    }

private:
    static constexpr size_t kSlots = 16384; // a power of two above the quota: a ticket's slot is free
    static constexpr int kLooks = 200;      // as many pauses as the thread queue's reader looks
    struct Slot {
        std::atomic<size_t> filled{0};
        WPARAM value = 0;
        DWORD time = 0;
    };
    static DWORD CoarseTicks() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                  static_cast<uint64_t>(now.tv_nsec) / 1000000u);
    }
    void Wake() {
        if (m_asleep.exchange(0) != 0) {
            syscall(SYS_futex, &m_asleep, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        }
    }
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    alignas(64) std::atomic<size_t> m_tail{0};
    // Each on a line of its own: producers read m_asleep on every post, and m_taken rarely, while the
    // consumer writes m_taken on every take.
    alignas(64) std::atomic<int> m_asleep{0}; // the consumer sleeps, or is about to
    std::atomic<bool> m_quit{false};
    alignas(64) std::atomic<size_t> m_taken{0}; // m_head, for producers at the quota
    size_t m_head = 0;                          // the consumer's alone
    DWORD m_lastTime = 0;
};

// timestamp_order with one rule in another form, to show what that rule costs: the wake-up's barrier on
// every post (a seq_cst store) rather than membarrier on the reader's side; stamps from CLOCK_MONOTONIC
// rather than the CPU's counter; stamps from one shared counter, the fallback where the clock is too coarse.
struct TimestampOrderFenced : qzbench::TimestampOrder {
    TimestampOrderFenced() : TimestampOrder(qzbench::BestStampSource(), false) {}
};
struct TimestampOrderMonotonic : qzbench::TimestampOrder {
    TimestampOrderMonotonic() : TimestampOrder(qzbench::StampSource::Monotonic) {}
};
struct TimestampOrderSharedStamp : qzbench::TimestampOrder {
    TimestampOrderSharedStamp() : TimestampOrder(qzbench::StampSource::Shared) {}
};
// And credits drawn in batches that shrink as the queue fills: refusals while credits sit idle elsewhere
// become rare.
struct TimestampOrderTightQuota : qzbench::TimestampOrder {
    TimestampOrderTightQuota()
        : TimestampOrder(qzbench::BestStampSource(), qzbench::timestamp_order_detail::CanBarrierEveryThread(),
                         Credits::ShrinkingBatches) {}
};

template <class Queue>
void Producers(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    const long refusedBefore = qzbench::g_refusedPosts.load();
    const long refusedIdleBefore = qzbench::g_refusedWhileIdle.load();
    for (auto _ : state) {
        bool complete = false;
        state.SetIterationTime(qzbench::MessageRound<Queue>(producers, &complete));
        if (!complete) {
            state.SkipWithError("a message was refused, lost or out of order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * producers * qzbench::kMessages);
    state.counters["refused"] =
        benchmark::Counter(static_cast<double>(qzbench::g_refusedPosts.load() - refusedBefore),
                           benchmark::Counter::kAvgIterations);
    if constexpr (std::is_base_of_v<qzbench::TimestampOrder, Queue>) {
        state.counters["refused_idle"] =
            benchmark::Counter(static_cast<double>(qzbench::g_refusedWhileIdle.load() - refusedIdleBefore),
                               benchmark::Counter::kAvgIterations);
    }
}

constexpr int kWakeSamples = 3000;
constexpr auto kWakeGap = std::chrono::microseconds(200);
static_assert(sizeof(WPARAM) >= sizeof(int64_t), "a message carries a steady_clock time in its WPARAM");

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The latencies, in seconds, of `samples` messages posted kWakeGap apart to a consumer that waits for each;
// false when one was refused or lost.
template <class Queue>
bool WakeRound(int samples, std::vector<double>* latencies) {
    Queue queue;
    latencies->assign(static_cast<size_t>(samples), 0);
    std::atomic<bool> taken{true};
    std::thread consumer([&] {
        queue.Open();
        for (double& latency : *latencies) {
            WPARAM sent = 0;
            if (!queue.Take(&sent)) {
                taken.store(false);
                return;
            }
            latency = static_cast<double>(NowNs() - static_cast<int64_t>(sent)) * 1e-9;
        }
    });
    queue.WaitOpen();
    typename qzbench::SenderOf<Queue>::type sender(queue);
    bool posted = true;
    for (int i = 0; i < samples && posted; ++i) {
        std::this_thread::sleep_for(kWakeGap);
        posted = sender.Post(static_cast<WPARAM>(NowNs()));
    }
    if (!posted) {
        queue.Quit();
    }
    consumer.join();
    return posted && taken.load();
}

// The value below which `share` of the sorted values lie.
double Percentile(const std::vector<double>& sorted, double share) {
    const size_t at = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

template <class Queue>
void Wake(benchmark::State& state) {
    std::vector<double> all, round;
    for (auto _ : state) {
        if (!WakeRound<Queue>(kWakeSamples, &round)) {
            state.SkipWithError("a message was refused or lost");
            return;
        }
        std::sort(round.begin(), round.end());
        state.SetIterationTime(Percentile(round, 0.5));
        all.insert(all.end(), round.begin(), round.end());
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) {
        return;
    }
    state.counters["p99_us"] = Percentile(all, 0.99) * 1e6;
    state.counters["p99.9_us"] = Percentile(all, 0.999) * 1e6;
    state.counters["max_us"] = all.back() * 1e6;
    state.counters["late_1ms"] =
        static_cast<double>(all.end() - std::lower_bound(all.begin(), all.end(), 1e-3));
}

} // namespace

BENCHMARK_TEMPLATE(Producers, qzbench::ThreadQueue)->Name("Producers/Quorvel_Zunta")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, qzbench::CondVarQueue)
    ->Name("Producers/mutex+condvar_queue")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, qzbench::BatchCondVarQueue<true>)
    ->Name("Producers/condvar_batch_quota")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, qzbench::BatchCondVarQueue<false>)
    ->Name("Producers/condvar_batch")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, MoodycamelQueue<true>)->Name("Producers/moodycamel_quota")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, MoodycamelQueue<false>)->Name("Producers/moodycamel")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, TicketRing)->Name("Producers/ticket_ring")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, TicketRingRules)->Name("Producers/ticket_ring_rules")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, qzbench::TimestampOrder)
    ->Name("Producers/timestamp_order")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, TimestampOrderFenced)
    ->Name("Producers/timestamp_order_fenced")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, TimestampOrderMonotonic)
    ->Name("Producers/timestamp_order_monotonic")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, TimestampOrderSharedStamp)
    ->Name("Producers/timestamp_order_shared_stamp")
    ->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, TimestampOrderTightQuota)
    ->Name("Producers/timestamp_order_tight_quota")
    ->Apply(ThreadCounts);

// One round an iteration: its time is the round's median latency.
void WakeRun(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(Wake, qzbench::ThreadQueue)->Name("Wake/Quorvel_Zunta")->Apply(WakeRun);
BENCHMARK_TEMPLATE(Wake, qzbench::CondVarQueue)->Name("Wake/mutex+condvar_queue")->Apply(WakeRun);
BENCHMARK_TEMPLATE(Wake, qzbench::BatchCondVarQueue<false>)->Name("Wake/condvar_batch")->Apply(WakeRun);
BENCHMARK_TEMPLATE(Wake, MoodycamelQueue<false>)->Name("Wake/moodycamel")->Apply(WakeRun);
BENCHMARK_TEMPLATE(Wake, qzbench::TimestampOrder)->Name("Wake/timestamp_order")->Apply(WakeRun);
BENCHMARK_TEMPLATE(Wake, TimestampOrderFenced)->Name("Wake/timestamp_order_fenced")->Apply(WakeRun);
