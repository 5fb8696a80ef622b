// timestamp_order: the thread queue's rules with no line that every post writes. A queue after the TS queue
// of Dodds, Haas and Kirsch ("Fast Concurrent Data-Structures Through Explicit Timestamping", POPL 2015), for
// one reader: one buffer per producer thread, a time stamp per message, and a reader that merges the buffers
// by stamp.
//
// The rules it keeps, as the thread queue does:
//  - One order across threads: a post that happens after another's post has returned (the host can only
//    know that through some synchronisation between the two threads, which makes it happen-before in the
//    C++ sense) is taken after it. Posts that overlap may come out in either order.
//  - The quota: a post is refused while kQuota messages are queued, and never accepted beyond it. Credits
//    stand for room in the queue; a producer draws them in batches from one shared count (Credits), and
//    the reader gives back those of the messages it has taken in batches too. A post may therefore be refused
//    with fewer than kQuota queued, while credits sit idle in other producers' hands (at most kCreditBatch
//    each) or in the reader's (fewer than kCreditBatch): refused_idle counts the refusals while a producer
//    held some.
//  - A coarse time (milliseconds, as the thread queue's MSG::time) that never goes back in the order taken.
//  - A reader that looks a while, then sleeps on a futex, and is woken by the post that finds it asleep.
//
// Why the order holds. Each producer p writes only its own lines: its slots and `published`, the count of
// its messages the reader may read (a release store after the slot is written). The reader works in
// passes; a pass reads every producer's `published` (acquire). A message is "safe" once a pass has seen it
// and a later pass has completed. The reader takes safe messages only, in stamp order over the messages it
// has seen, and stops at the first message in that order that is not yet safe.
//  (1) If post z happens before post x, z's release of `published` happens before x's, so any read of z's
//      producer's `published` that comes after the reader's acquire of x's sees z (coherence). Every read
//      of the pass after the one that saw x comes after that acquire: when x is safe, z has been seen.
//  (2) z's stamp is read before z's release and x's stamp after the synchronisation that orders the two
//      posts, on a clock that is monotonic across processors: stamp(z) <= stamp(x). The clock must also be
//      fine enough that it advances across such a chain (see StampSource), so stamp(z) < stamp(x). Stamps
//      from the shared counter are strictly ordered by happens-before without that (coherence of its
//      modification order).
//  (3) So when x is the smallest stamp among the messages seen and not yet taken, every z before it has been
//      taken already. The producer's own messages come out in its order, as its buffer is FIFO.
// The memory orders: release/acquire on `published` (slot contents and (1)); acquire on the producer count
// (a producer registered before it posts); between a producer's store to `published` and its look at
// `asleep`, and between the reader's store to `asleep` and the loads of its last pass before it sleeps, a
// full barrier on both sides, so that one of them sees the other (no lost wake-up): seq_cst on all four, or
// (m_asymmetric) membarrier on the reader's side standing for the producer's; acq_rel on the credit count,
// so that a producer that draws a credit sees the slot it will write read by the reader. Relaxed elsewhere.
//
// What each rule costs, from ThreadMessages_benchmark: Producers at 1 to 15 producers, three runs on 15 CPUs
// and one under taskset -c 0,1, each five repetitions interleaved, on a machine that other jobs shared (so
// the runs differ). Figures are the median over a run's repetitions of moodycamel's time / this one's
// (above 1, faster than moodycamel); the variants change one rule's form (ThreadMessages_benchmark.cpp).
//  - Every rule, as here: on the shared machine at 1-4 producers 1.4-2.8 in every run; at 5-15, 1.1-2.0 in
//    two runs and 0.83-1.17 in the third. On 2 CPUs 1.1-1.7 at 1-4 producers, 0.54-0.86 at 5-15. (On the
//    machine idle: bench/README.md.)
//  - The order costs the stamp (rdtscp takes 17 ns on this machine's virtual CPUs, CLOCK_MONOTONIC 21 ns:
//    _monotonic is within the noise of this form), two passes before a message is taken, and the reader's
//    merge: with many producers the reader is the bound and the queue runs at its quota. Stamps from one
//    shared counter instead (_shared_stamp, the fallback) are faster on 2 CPUs (1.0-5.1 at every count) and
//    at 1 producer, slower at 2-6 producers on 15 CPUs (0.89-1.7 against 1.1-2.8), about even from 7 up.
//  - The wake-up rule costs a post nothing with membarrier; with a seq_cst store on every post instead
//    (_fenced) the ratio falls to 0.5-0.8 at 1-2 producers and by 13-30% at 11-15 (0.61-1.16). The
//    wake-up latency (Wake) was within the runs' noise of the thread queue's: p50 22-27 us against 22-28
//    us, p99 52-66 us against 52-71 us, in five runs (one outlier at 278 us).
//  - The quota costs one shared operation every kCreditBatch posts, but a post is refused while others hold
//    idle credits: in a flood (4 producers and more) 70-97% of the refusals, each with the queue at least
//    kQuota - kCreditBatch x producers - kCreditBatch full. Batches that shrink as the queue fills
//    (_tight_quota) make those rare (1-11% of 6-150 times fewer refusals) and cost 20-45% of the throughput
//    at 7-15 producers, as every post near the quota then draws from the shared count.
#pragma once

#include "bench/Contention.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace qzbench {

// Where a post's stamp comes from, chosen once for the process by BestStampSource.
enum class StampSource {
    // The CPU's own counter (rdtscp on x86-64), where the kernel's clocksource is that counter: its
    // monotonicity across processors is then the kernel's promise. aarch64's (cntvct_el0) is not read
    // directly: ordering its read after an acquire load takes more than an isb, and no board was at hand
    // to check it; the vDSO's CLOCK_MONOTONIC reads it there.
    Counter,
    // CLOCK_MONOTONIC through the vDSO.
    Monotonic,
    // One shared counter that every post increments: the order costs a shared line again, as the thread
    // queue's design does. For clocks too coarse to tell two posts that follow one another apart.
    Shared,
};

namespace timestamp_order_detail {

inline uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

inline DWORD CoarseMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                              static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

// rdtscp waits until the instructions before it have executed (the acquire load that ordered this post
// after another included), and the stores after it become visible only once it has retired. The memory
// clobber keeps the compiler from moving memory accesses across it.
inline uint64_t CounterTicks() {
#if defined(__x86_64__)
    uint32_t low = 0, high = 0, cpu = 0;
    __asm__ __volatile__("rdtscp" : "=a"(low), "=d"(high), "=c"(cpu)::"memory");
    return static_cast<uint64_t>(high) << 32 | low;
#else
    return MonotonicNs();
#endif
}

inline std::string CurrentClocksource() {
    std::ifstream file("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    file >> name;
    return name;
}

// Whether two reads in a row always differ: a chain between two posts of different threads holds at least
// the end of one read and the start of the next besides the threads' synchronisation, so such a clock
// tells them apart.
template <class Read>
bool AdvancesBetweenReads(Read read) {
    for (int i = 0; i < 10000; ++i) {
        const uint64_t first = read();
        if (read() <= first) {
            return false;
        }
    }
    return true;
}

// membarrier's private expedited command runs a full memory barrier on every thread of the process that
// is running (one that is not passes through one as it is scheduled again). A producer's compiler barrier
// between its store and its load then stands for a fence, for a reader that calls it: the post pays nothing
// for the wake-up rule, and the reader a system call each time it goes to sleep. ThreadSanitizer does not
// know the call, so under it every post pays the fence.
inline bool CanBarrierEveryThread() {
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    static const bool registered =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
#endif
}

inline void BarrierOnEveryThread() {
    syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

} // namespace timestamp_order_detail

inline StampSource BestStampSource() {
    using namespace timestamp_order_detail;
    static const StampSource best = [] {
#if defined(__x86_64__)
        uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
        __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0x80000001u), "c"(0));
        const bool rdtscp = (edx & (1u << 27)) != 0;
        if (rdtscp && CurrentClocksource() == "tsc" && AdvancesBetweenReads(CounterTicks)) {
            return StampSource::Counter;
        }
#endif
        timespec resolution{};
        if (clock_getres(CLOCK_MONOTONIC, &resolution) == 0 && resolution.tv_sec == 0 &&
            resolution.tv_nsec <= 1 && AdvancesBetweenReads(MonotonicNs)) {
            return StampSource::Monotonic;
        }
        return StampSource::Shared;
    }();
    return best;
}

// Posts refused while credits sat idle elsewhere (fewer than kQuota messages were queued), over every
// timestamp_order queue of this process, for the benchmark's counters.
inline std::atomic<long> g_refusedWhileIdle{0};

class TimestampOrder {
public:
    static constexpr size_t kMaxProducers = 128;
    static constexpr uint32_t kCreditBatch = 32;
    // How a producer draws credits: kCreditBatch at a time; or as many while the queue has room for many,
    // and at most 1/kCreditSpread of those left as it fills, so that few sit idle in producers' hands when
    // it is nearly full (but near the quota nearly every post draws from the shared count).
    enum class Credits { Batches, ShrinkingBatches };
    static constexpr uint32_t kCreditSpread = 64;

    explicit TimestampOrder(StampSource source = BestStampSource(),
                            bool asymmetric = timestamp_order_detail::CanBarrierEveryThread(),
                            Credits credits = Credits::Batches)
        : m_source(source), m_asymmetric(asymmetric && timestamp_order_detail::CanBarrierEveryThread()),
          m_credits(credits) {}
    TimestampOrder(const TimestampOrder&) = delete;
    TimestampOrder& operator=(const TimestampOrder&) = delete;

    void Open() {}
    void WaitOpen() {}
    StampSource Source() const { return m_source; }

    enum class Result { Accepted, Refused, NoRoom };

private:
    struct Buffer;

public:
    // A producer thread's handle on the queue: it owns one buffer. Made and used on one thread.
    class Sender {
    public:
        explicit Sender(TimestampOrder& queue) : m_queue(queue), m_buffer(queue.Register()) {}
        ~Sender() {
            if (m_buffer != nullptr && m_credits != 0) {
                m_buffer->idleCredits.store(0, std::memory_order_relaxed);
                m_queue.m_available.fetch_add(m_credits, std::memory_order_release);
            }
        }
        Sender(const Sender&) = delete;
        Sender& operator=(const Sender&) = delete;

        // One attempt: Refused at the quota, NoRoom when the queue has no buffer left for this producer.
        Result TryPost(WPARAM value) {
            if (m_buffer == nullptr) {
                return Result::NoRoom;
            }
            if (m_credits == 0 && !Draw()) {
                return Result::Refused;
            }
            --m_credits;
            Slot& slot = m_buffer->slots[m_posted & (kSlots - 1)];
            switch (m_queue.m_source) {
            case StampSource::Counter:
                slot.stamp = timestamp_order_detail::CounterTicks();
                slot.time = timestamp_order_detail::CoarseMs();
                break;
            case StampSource::Monotonic:
                slot.stamp = timestamp_order_detail::MonotonicNs();
                slot.time = static_cast<DWORD>(slot.stamp / 1000000u);
                break;
            case StampSource::Shared:
                slot.stamp = m_queue.m_sequence.fetch_add(1, std::memory_order_relaxed);
                slot.time = timestamp_order_detail::CoarseMs();
                break;
            }
            slot.value = value;
            m_buffer->idleCredits.store(m_credits, std::memory_order_relaxed);
            if (m_queue.m_asymmetric) {
                m_buffer->published.store(++m_posted, std::memory_order_release);
                // The reader's membarrier makes this a fence.
                std::atomic_signal_fence(std::memory_order_seq_cst);
            } else {
                m_buffer->published.store(++m_posted, std::memory_order_seq_cst);
            }
            if (m_queue.m_asleep.load(std::memory_order_seq_cst) != 0) {
                m_queue.Wake();
            }
            return Result::Accepted;
        }
        // As the benchmark's producers post: a refused post yields and tries again.
        bool Post(WPARAM value) {
            for (;;) {
                switch (TryPost(value)) {
                case Result::Accepted:
                    return true;
                case Result::NoRoom:
                    return false;
                case Result::Refused:
                    g_refusedPosts.fetch_add(1, std::memory_order_relaxed);
                    std::this_thread::yield();
                    break;
                }
            }
        }

    private:
        bool Draw() {
            uint32_t available = m_queue.m_available.load(std::memory_order_relaxed);
            uint32_t batch = 0;
            do {
                if (available == 0) {
                    if (m_queue.IdleCredits() != 0) {
                        g_refusedWhileIdle.fetch_add(1, std::memory_order_relaxed);
                    }
                    return false;
                }
                batch = m_queue.m_credits == Credits::Batches
                            ? std::min(available, kCreditBatch)
                            : std::clamp(available / kCreditSpread, 1u, kCreditBatch);
            } while (!m_queue.m_available.compare_exchange_weak(available, available - batch,
                                                                std::memory_order_acq_rel));
            m_credits = batch;
            return true;
        }

        TimestampOrder& m_queue;
        Buffer* m_buffer;
        uint32_t m_credits = 0;
        uint64_t m_posted = 0;
    };

    // On the reader's thread: the next message in the queue's order, waiting for one if none is queued;
    // false once Quit has come and nothing is left to take.
    bool Take(WPARAM* value, DWORD* time = nullptr) {
        for (int looks = 0;; ++looks) {
            if (TakeSafe(value, time)) {
                return true;
            }
            if (Pass()) {
                looks = 0;
                continue;
            }
            if (m_quit.load(std::memory_order_relaxed)) {
                return false;
            }
            if (looks < kLooks) {
                SpinPause();
                continue;
            }
            m_asleep.store(1, std::memory_order_seq_cst);
            if (m_asymmetric) {
                timestamp_order_detail::BarrierOnEveryThread();
            }
            if (!Pass() && !m_quit.load(std::memory_order_relaxed)) {
                syscall(SYS_futex, &m_asleep, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0);
            }
            m_asleep.store(0, std::memory_order_relaxed);
            looks = 0;
        }
    }
    void Quit() {
        m_quit.store(true);
        Wake();
    }

private:
    static constexpr size_t kSlots = 16384; // a power of two above kQuota: a producer never laps the reader
    static constexpr int kLooks = 200;      // as many as the thread queue's reader looks before it sleeps
    struct Slot {
        uint64_t stamp;
        WPARAM value;
        DWORD time;
    };
    struct Buffer {
        // The producer's line: the reader reads it once a pass.
        alignas(64) std::atomic<uint64_t> published{0};
        std::atomic<uint32_t> idleCredits{0}; // read only for refused_idle
        alignas(64) Slot slots[kSlots];
    };
    // The reader's view of one producer; the reader's alone.
    struct Cursor {
        uint64_t taken = 0, safe = 0, seen = 0;
        bool queued = false; // in m_heap: taken < seen
    };
    // The producers with messages seen and not taken, by the stamp of the oldest one: a binary heap.
    struct HeapEntry {
        uint64_t stamp;
        size_t producer;
    };

    static void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        __asm__ __volatile__("isb sy" ::: "memory");
#endif
    }

    Buffer* Register() {
        const size_t index = m_reserved.fetch_add(1, std::memory_order_relaxed);
        if (index >= kMaxProducers) {
            return nullptr;
        }
        m_buffers[index] = std::make_unique<Buffer>();
        // The reader counts producers from the front: it waits for the ones registered before this one.
        size_t expected = index;
        while (!m_producers.compare_exchange_weak(expected, index + 1, std::memory_order_release,
                                                  std::memory_order_relaxed)) {
            expected = index;
            std::this_thread::yield();
        }
        return m_buffers[index].get();
    }

    // The credits that producers hold and have not used. The reader's are left out: it gives them back
    // before it holds kCreditBatch, or as soon as nothing is waiting.
    long IdleCredits() const {
        long idle = 0;
        const size_t producers = m_producers.load(std::memory_order_acquire);
        for (size_t p = 0; p < producers; ++p) {
            idle += m_buffers[p]->idleCredits.load(std::memory_order_relaxed);
        }
        return idle;
    }

    // Reads every producer's `published`; what the last pass saw becomes safe. True when a message is
    // waiting to be taken; when none is, gives back the credits of those taken since it last did.
    bool Pass() {
        const size_t producers = m_producers.load(std::memory_order_acquire);
        for (size_t p = 0; p < producers; ++p) {
            Cursor& cursor = m_cursors[p];
            // seq_cst, not only acquire: the pass after the store to m_asleep must see a post that did not
            // see that store. It costs an acquire's price on x86-64 and aarch64.
            const uint64_t published = m_buffers[p]->published.load(std::memory_order_seq_cst);
            cursor.safe = cursor.seen;
            cursor.seen = published;
            if (!cursor.queued && cursor.taken != published) {
                cursor.queued = true;
                Push(HeapEntry{m_buffers[p]->slots[cursor.taken & (kSlots - 1)].stamp, p});
            }
        }
        if (m_heapSize == 0) {
            GiveBackCredits();
            return false;
        }
        return true;
    }

    void GiveBackCredits() {
        if (m_unreturned != 0) {
            m_available.fetch_add(m_unreturned, std::memory_order_acq_rel);
            m_unreturned = 0;
        }
    }

    // The message of smallest stamp among those seen, if it is safe.
    bool TakeSafe(WPARAM* value, DWORD* time) {
        if (m_heapSize == 0) {
            return false;
        }
        const size_t producer = m_heap[0].producer;
        Cursor& cursor = m_cursors[producer];
        if (cursor.taken == cursor.safe) {
            return false;
        }
        const Buffer& buffer = *m_buffers[producer];
        const Slot& slot = buffer.slots[cursor.taken & (kSlots - 1)];
        *value = slot.value;
        m_lastTime = static_cast<LONG>(slot.time - m_lastTime) < 0 ? m_lastTime : slot.time;
        if (time != nullptr) {
            *time = m_lastTime;
        }
        if (++cursor.taken != cursor.seen) {
            m_heap[0].stamp = buffer.slots[cursor.taken & (kSlots - 1)].stamp;
        } else {
            cursor.queued = false;
            m_heap[0] = m_heap[--m_heapSize];
        }
        SiftDown();
        if (++m_unreturned == kCreditBatch) {
            GiveBackCredits();
        }
        return true;
    }

    void Push(HeapEntry entry) {
        size_t at = m_heapSize++;
        while (at > 0 && entry.stamp < m_heap[(at - 1) / 2].stamp) {
            m_heap[at] = m_heap[(at - 1) / 2];
            at = (at - 1) / 2;
        }
        m_heap[at] = entry;
    }
    void SiftDown() {
        if (m_heapSize == 0) {
            return;
        }
        const HeapEntry entry = m_heap[0];
        size_t at = 0;
        for (size_t child = 1; child < m_heapSize; child = 2 * at + 1) {
            if (child + 1 < m_heapSize && m_heap[child + 1].stamp < m_heap[child].stamp) {
                ++child;
            }
            if (!(m_heap[child].stamp < entry.stamp)) {
                break;
            }
            m_heap[at] = m_heap[child];
            at = child;
        }
        m_heap[at] = entry;
    }

    void Wake() {
        if (m_asleep.exchange(0) != 0) {
            syscall(SYS_futex, &m_asleep, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        }
    }

    const StampSource m_source;
    // The wake-up's barrier: on the reader's side only, through membarrier, rather than on every post.
    const bool m_asymmetric;
    const Credits m_credits;
    std::unique_ptr<Buffer> m_buffers[kMaxProducers];
    // Shared by the producers: registration once each, credits once every kCreditBatch posts, the sequence
    // on every post with StampSource::Shared only.
    alignas(64) std::atomic<size_t> m_reserved{0};
    std::atomic<size_t> m_producers{0}; // buffers ready, from the front
    alignas(64) std::atomic<uint32_t> m_available{static_cast<uint32_t>(kQuota)};
    alignas(64) std::atomic<uint64_t> m_sequence{0};
    // Written by the reader when it goes to sleep and by the post that wakes it; read by every post.
    alignas(64) std::atomic<int> m_asleep{0};
    std::atomic<bool> m_quit{false};
    // The reader's own.
    alignas(64) uint32_t m_unreturned =
        0; // credits of the messages taken since the reader last gave some back
    DWORD m_lastTime = 0;
    size_t m_heapSize = 0;
    HeapEntry m_heap[kMaxProducers];
    Cursor m_cursors[kMaxProducers];
};

} // namespace qzbench
