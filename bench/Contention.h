// Workloads of many threads meeting at one lock or one thread queue, each beside the standard-library peer a
// host would write instead. A round starts its threads together and is timed from their start until the last
// of them is done, so its time is the wall time of the whole work, however unevenly the threads share it.
// The Google Benchmark programs (ThreadLock_benchmark, ThreadMessages_benchmark) and the portable harness of
// the Windows build (bench/portable/ContentionRatios.cpp) run the same rounds.
#pragma once

#include "Quorvel_Zunta.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace qzbench {

// Runs body(index) on `count` new threads at once; the seconds from their start until the last has ended.
template <class Body>
double RunTogether(int count, Body body) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            body(i);
        });
    }
    while (ready.load() < count) {
        std::this_thread::yield();
    }
    const auto start = std::chrono::steady_clock::now();
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time the calling thread has used, in seconds.
inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Lock rounds: each thread takes the lock kLockOps times around one increment of a shared counter.
constexpr int kLockOps = 200000;

struct CThreadLockScope {
    CThreadLock lock;
    void Increment(long& counter) {
        CThreadLockHandle holder(&lock, true);
        ++counter;
    }
};

struct RecursiveMutexScope {
    std::recursive_mutex lock;
    void Increment(long& counter) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        ++counter;
    }
};

// Not recursive: what a host that never takes a lock twice may use instead.
struct MutexScope {
    std::mutex lock;
    void Increment(long& counter) {
        std::lock_guard<std::mutex> guard(lock);
        ++counter;
    }
};

// The seconds of one round; false in *exact when the counter missed an increment (two threads were in at
// once). With cpuSeconds, also the CPU time the threads spent in the round, summed over them: a waiter that
// spins costs CPU that a waiter that sleeps does not.
template <class Scope>
double LockRound(int threads, bool* exact, double* cpuSeconds = nullptr) {
    Scope scope;
    long counter = 0;
    std::atomic<double> cpu{0};
    const double seconds = RunTogether(threads, [&](int) {
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < kLockOps; ++i) {
            scope.Increment(counter);
        }
        const double used = ThreadCpuSeconds() - start;
        for (double sum = cpu.load(); !cpu.compare_exchange_weak(sum, sum + used);) {
        }
    });
    *exact = counter == static_cast<long>(threads) * kLockOps;
    if (cpuSeconds != nullptr) {
        *cpuSeconds = cpu.load();
    }
    return seconds;
}

// Message rounds: each producer posts kMessages messages to one consumer, which takes them one by one. The
// thread queue holds at most kQuota messages (its quota), as do the peers that keep its rule; a producer that
// finds the queue full yields and tries again. The round ends when the consumer has taken every message.
constexpr int kMessages = 20000;
constexpr size_t kQuota = 10000;

// Posts refused for the quota, over every queue of this harness, for the benchmark's counters.
inline std::atomic<long> g_refusedPosts{0};

// PostThreadMessageA to a thread that reads with GetMessageA.
class ThreadQueue {
public:
    // On the consumer's thread: makes its queue and tells the producers where it is.
    void Open() {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        m_consumer.store(GetCurrentThreadId());
    }
    void WaitOpen() {
        while (m_consumer.load() == 0) {
            std::this_thread::yield();
        }
    }
    bool Post(WPARAM value) {
        while (!PostThreadMessageA(m_consumer.load(std::memory_order_relaxed), WM_USER, value, 0)) {
            if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA) {
                return false;
            }
            g_refusedPosts.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
        return true;
    }
    // False once Quit has come.
    bool Take(WPARAM* value) {
        MSG msg;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            return false;
        }
        *value = msg.wParam;
        return true;
    }
    void Quit() { PostThreadMessageA(m_consumer.load(), WM_QUIT, 0, 0); }

private:
    std::atomic<DWORD> m_consumer{0};
};

// A deque under a std::mutex, with a std::condition_variable for the waiting consumer.
class CondVarQueue {
public:
    void Open() {}
    void WaitOpen() {}
    bool Post(WPARAM value) {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_values.size() < kQuota) {
                    m_values.push_back(value);
                    break;
                }
            }
            std::this_thread::yield();
        }
        m_ready.notify_one();
        return true;
    }
    bool Take(WPARAM* value) {
        std::unique_lock<std::mutex> guard(m_lock);
        m_ready.wait(guard, [this] { return m_quit || !m_values.empty(); });
        if (m_values.empty()) {
            return false;
        }
        *value = m_values.front();
        m_values.pop_front();
        return true;
    }
    void Quit() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_quit = true;
        }
        m_ready.notify_one();
    }

private:
    bool m_quit = false;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<WPARAM> m_values;
};

// The same deque, mutex and condition variable in the form the thread queue itself takes: the consumer takes
// the whole backlog under one lock and then works through it alone, and a producer notifies only when the
// consumer waits. With kBounded a producer that finds kQuota messages waiting yields and tries again, as at
// the thread queue; without, the queue grows as far as the producers run ahead.
template <bool kBounded>
class BatchCondVarQueue {
public:
    void Open() {}
    void WaitOpen() {}
    bool Post(WPARAM value) {
        bool wake = false;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (!kBounded || m_values.size() < kQuota) {
                    m_values.push_back(value);
                    wake = m_waiting;
                    m_waiting = false; // the first post wakes it; the rest find it awake
                    break;
                }
            }
            std::this_thread::yield();
        }
        if (wake) {
            m_ready.notify_one();
        }
        return true;
    }
    bool Take(WPARAM* value) {
        if (m_taken.empty()) {
            std::unique_lock<std::mutex> guard(m_lock);
            while (!m_quit && m_values.empty()) {
                m_waiting = true;
                m_ready.wait(guard);
            }
            m_waiting = false;
            if (m_values.empty()) {
                return false;
            }
            m_taken.swap(m_values);
        }
        *value = m_taken.front();
        m_taken.pop_front();
        return true;
    }
    void Quit() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_quit = true;
        }
        m_ready.notify_one();
    }

private:
    bool m_quit = false;
    bool m_waiting = false;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<WPARAM> m_values;
    std::deque<WPARAM> m_taken; // the consumer's alone
};

// How a producer thread posts to a queue: through the queue itself, unless the queue names a per-producer
// Sender (made once on each producer's thread from the queue), as queues with producer tokens do.
template <class Queue, class = void>
struct SenderOf {
    struct type {
        explicit type(Queue& queue) : m_queue(queue) {}
        bool Post(WPARAM value) { return m_queue.Post(value); }
        Queue& m_queue;
    };
};

template <class Queue>
struct SenderOf<Queue, std::void_t<typename Queue::Sender>> {
    using type = typename Queue::Sender;
};

// The seconds of one round in which each producer posts `messages` messages; false in *complete when a
// message was refused, lost or out of its producer's order. A message carries its producer in the top byte
// and its number below.
template <class Queue>
double MessageRound(int producers, bool* complete, int messages = kMessages) {
    Queue queue;
    std::atomic<bool> inOrder{true};
    std::thread consumer([&] {
        queue.Open();
        std::vector<WPARAM> next(static_cast<size_t>(producers), 0);
        for (long left = static_cast<long>(producers) * messages; left > 0; --left) {
            WPARAM value = 0;
            if (!queue.Take(&value)) {
                inOrder.store(false);
                return;
            }
            const size_t producer = value >> 24;
            if (producer >= next.size() || (value & 0xFFFFFFu) != next[producer]++) {
                inOrder.store(false);
            }
        }
    });
    queue.WaitOpen();
    std::atomic<bool> posted{true};
    double seconds = RunTogether(producers, [&](int producer) {
        typename SenderOf<Queue>::type sender(queue);
        for (int i = 0; i < messages; ++i) {
            if (!sender.Post(static_cast<WPARAM>(producer) << 24 | static_cast<WPARAM>(i))) {
                posted.store(false);
                return;
            }
        }
    });
    const auto start = std::chrono::steady_clock::now();
    if (!posted.load()) {
        queue.Quit(); // the consumer waits for messages that never come
    }
    consumer.join();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *complete = posted.load() && inOrder.load();
    return seconds;
}

} // namespace qzbench
