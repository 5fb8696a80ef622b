// Many producers, one consumer: 1, 2, 4, 8 and one per core producer threads post to one worker that takes
// every message as it comes (wall time per message of each producer).
//  - Quorvel_Zunta: PostThreadMessageA to the worker's thread queue, which reads it with GetMessageA;
//  - mutex+condvar_queue: what a host would write instead, a deque under a std::mutex with a
//    std::condition_variable for the waiting consumer.
// Both queues hold at most 10,000 messages, the thread queue's quota; a producer that finds the queue full
// yields and tries again.
#include "Quorvel_Zunta.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kQuota = 10000;

// The consumer of one benchmark run: started by the first producer before the timed loop, ended by it after.
// It counts what it took, so the run can check that nothing was lost.
template <class Queue>
class Consumer {
public:
    void Start() {
        m_taken = 0;
        m_queue = std::make_unique<Queue>();
        m_thread = std::thread([this] { m_taken = m_queue->Drain(); });
        m_queue->WaitReady();
    }
    uint64_t Stop() {
        m_queue->Quit();
        m_thread.join();
        return m_taken;
    }
    Queue& queue() { return *m_queue; }

private:
    std::unique_ptr<Queue> m_queue;
    std::thread m_thread;
    uint64_t m_taken = 0;
};

class ThreadQueue {
public:
    // The consumer's side: makes its thread queue, then reads until WM_QUIT.
    uint64_t Drain() {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        m_worker.store(GetCurrentThreadId());
        uint64_t taken = 0;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            ++taken;
        }
        return taken;
    }
    void WaitReady() {
        while (m_worker.load() == 0) {
            std::this_thread::yield();
        }
    }
    bool Post(UINT message, WPARAM wParam) {
        while (!PostThreadMessageA(m_worker.load(std::memory_order_relaxed), message, wParam, 0)) {
            if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
    void Quit() { Post(WM_QUIT, 0); }

private:
    std::atomic<DWORD> m_worker{0};
};

struct Message {
    unsigned message;
    uint32_t wParam;
    int32_t lParam;
};

class CondVarQueue {
public:
    uint64_t Drain() {
        uint64_t taken = 0;
        for (;;) {
            std::unique_lock<std::mutex> guard(m_lock);
            m_ready.wait(guard, [this] { return !m_messages.empty(); });
            const Message message = m_messages.front();
            m_messages.pop_front();
            guard.unlock();
            if (message.message == WM_QUIT) {
                return taken;
            }
            ++taken;
        }
    }
    void WaitReady() {}
    bool Post(unsigned message, uint32_t wParam) {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_messages.size() < kQuota) {
                    m_messages.push_back(Message{message, wParam, 0});
                    break;
                }
            }
            std::this_thread::yield();
        }
        m_ready.notify_one();
        return true;
    }
    void Quit() { Post(WM_QUIT, 0); }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Message> m_messages;
};

template <class Queue>
void Producers(benchmark::State& state) {
    static Consumer<Queue> consumer;
    if (state.thread_index() == 0) {
        consumer.Start();
    }
    uint32_t n = 0;
    for (auto _ : state) {
        if (!consumer.queue().Post(WM_USER, ++n)) {
            state.SkipWithError("the worker's queue refused a message");
            break;
        }
    }
    if (state.thread_index() == 0) {
        const uint64_t taken = consumer.Stop();
        if (taken != static_cast<uint64_t>(state.iterations()) * static_cast<uint64_t>(state.threads())) {
            state.SkipWithError("messages were lost");
        }
    }
}

void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
    for (int threads : {1, 2, 4, 8}) {
        benchmark->Threads(threads);
    }
    benchmark->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    benchmark->UseRealTime();
}

} // namespace

BENCHMARK_TEMPLATE(Producers, ThreadQueue)->Name("Producers/Quorvel_Zunta")->Apply(ThreadCounts);
BENCHMARK_TEMPLATE(Producers, CondVarQueue)->Name("Producers/mutex+condvar_queue")->Apply(ThreadCounts);
