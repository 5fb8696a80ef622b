// The service thread's costs against what a host would write with the standard library:
//  - StartStop: StartThead + StopThread(INFINITE) of a worker whose cycle returns false at once, against a
//    std::thread that fulfils a promise the starter waits for, then ends and is joined;
//  - MessageRoundTrip: the host posts a message to a worker blocked in GetMessageA, which posts it back to
//    the host's own queue (two trips), against the same exchange over two queues of a mutex, a condition
//    variable and a deque.
#include "Quorvel_Zunta.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace {

class EmptyWorker : public CServiceThread {
public:
    ~EmptyWorker() override { StopThread(INFINITE); }

private:
    bool OnThreadRun() override { return false; }
};

void StartStopQuorvelZunta(benchmark::State& state) {
    EmptyWorker worker;
    for (auto _ : state) {
        if (!worker.StartThead() || !worker.StopThread(INFINITE)) {
            state.SkipWithError("the worker did not start or stop");
            break;
        }
    }
}

void StartStopStdThread(benchmark::State& state) {
    for (auto _ : state) {
        std::promise<bool> started;
        std::future<bool> result = started.get_future();
        std::thread worker([&started] { started.set_value(true); });
        benchmark::DoNotOptimize(result.get());
        worker.join();
    }
}

// Sends back whatever it reads, to the thread that started it; WM_QUIT ends it.
class Echo : public CServiceThread {
public:
    explicit Echo(DWORD host) : m_host(host) {}
    ~Echo() override {
        PostThreadMessage(WM_QUIT, 0, 0);
        StopThread(INFINITE);
    }

private:
    bool OnThreadRun() override {
        MSG msg;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            return false;
        }
        ::PostThreadMessageA(m_host, msg.message, msg.wParam, msg.lParam); // the platform's, not the member
        return true;
    }
    DWORD m_host;
};

void MessageRoundTripQuorvelZunta(benchmark::State& state) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // the host's own queue
    Echo echo(GetCurrentThreadId());
    if (!echo.StartThead()) {
        state.SkipWithError("the worker did not start");
        return;
    }
    WPARAM n = 0;
    for (auto _ : state) {
        echo.PostThreadMessage(WM_USER, ++n, 0);
        GetMessageA(&msg, nullptr, 0, 0);
        benchmark::DoNotOptimize(msg.wParam);
    }
}

// The peer's record has the fields of a thread message, at their widths.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CondVarQueue {
public:
    void Post(const Message& message) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back(message);
        }
        m_ready.notify_one();
    }
    Message Get() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_ready.wait(guard, [this] { return !m_messages.empty(); });
        Message message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Message> m_messages;
};

void MessageRoundTripCondVar(benchmark::State& state) {
    CondVarQueue toWorker, toHost;
    std::thread worker([&] {
        for (;;) {
            const Message message = toWorker.Get();
            if (message.message == WM_QUIT) {
                return;
            }
            toHost.Post(message);
        }
    });
    WPARAM n = 0;
    for (auto _ : state) {
        toWorker.Post(Message{WM_USER, ++n, 0});
        benchmark::DoNotOptimize(toHost.Get().wParam);
    }
    toWorker.Post(Message{WM_QUIT, 0, 0});
    worker.join();
}

} // namespace

BENCHMARK(StartStopQuorvelZunta)->Name("StartStop/Quorvel_Zunta")->UseRealTime();
BENCHMARK(StartStopStdThread)->Name("StartStop/std::thread+promise+join")->UseRealTime();
BENCHMARK(MessageRoundTripQuorvelZunta)->Name("MessageRoundTrip/Quorvel_Zunta")->UseRealTime();
BENCHMARK(MessageRoundTripCondVar)->Name("MessageRoundTrip/mutex+condvar_queue")->UseRealTime();
