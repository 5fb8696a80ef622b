// Workloads of many threads meeting at one lock or one thread queue, each beside the standard-library peer a
// host would write instead. A round starts its threads together and is timed from their start until the last
// of them is done, so its time is the wall time of the whole work, however unevenly the threads share it.
// The Google Benchmark programs (ThreadLock_benchmark, ThreadMessages_benchmark) and the portable harness of
// the Windows build (portable/ContentionRatios.cpp) run the same rounds.
#pragma once

#include "Quorvel_Zunta.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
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

// The seconds of one round; false in *exact when the counter missed an increment (two threads were in at
// once).
template <class Scope>
double LockRound(int threads, bool* exact) {
    Scope scope;
    long counter = 0;
    const double seconds = RunTogether(threads, [&](int) {
        for (int i = 0; i < kLockOps; ++i) {
            scope.Increment(counter);
        }
    });
    *exact = counter == static_cast<long>(threads) * kLockOps;
    return seconds;
}

// Message rounds: each producer posts kMessages messages to one consumer, which takes them one by one. The
// queues hold at most kQuota messages, the thread queue's quota; a producer that finds the queue full yields
// and tries again. The round ends when the consumer has taken every message.
constexpr int kMessages = 20000;
constexpr size_t kQuota = 10000;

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

// The seconds of one round; false in *complete when a message was refused, lost or out of its producer's
// order. A message carries its producer in the top byte and its number below.
template <class Queue>
double MessageRound(int producers, bool* complete) {
    Queue queue;
    std::atomic<bool> inOrder{true};
    std::thread consumer([&] {
        queue.Open();
        std::vector<WPARAM> next(static_cast<size_t>(producers), 0);
        for (long left = static_cast<long>(producers) * kMessages; left > 0; --left) {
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
        for (int i = 0; i < kMessages; ++i) {
            if (!queue.Post(static_cast<WPARAM>(producer) << 24 | static_cast<WPARAM>(i))) {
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
