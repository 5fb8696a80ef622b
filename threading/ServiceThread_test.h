// Test fixtures shared by the service thread's tests: an event wrapper and a worker whose start event and
// cycle follow a script, and which records what ran, how often and on which thread.
#pragma once

#include "threading/ServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qz_test {

// A manual-reset event unless asked otherwise.
class Event {
public:
    explicit Event(bool bManualReset = true) : h(CreateEventA(nullptr, bManualReset, FALSE, nullptr)) {}
    ~Event() { CloseHandle(h); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set() { SetEvent(h); }
    bool Wait(DWORD dwMilliseconds = INFINITE) {
        return WaitForSingleObject(h, dwMilliseconds) == WAIT_OBJECT_0;
    }

    HANDLE h;
};

enum class Start { True, False, Throw };

enum class Cycle {
    ReturnFalse,  // ends the worker after one cycle
    ReturnTrue,   // keeps the worker busy, no pause
    Throw,        // throws every time
    Block,        // waits for the gate, then returns true
    ReadMessages, // takes one message with GetMessageA; WM_QUIT ends the worker
};

class Worker : public CServiceThread {
public:
    explicit Worker(Start start = Start::True, Cycle cycle = Cycle::ReturnTrue)
        : start_(start), cycle_(cycle) {}
    // A derived class stops its worker before its own part goes.
    ~Worker() override {
        Release();
        StopThread(INFINITE);
    }

    // Lets a blocked cycle return.
    void Release() {
        gate.Set();
        PostThreadMessage(WM_NULL, 0, 0);
    }

    std::atomic<int> starts{0}, cycles{0}, stops{0};
    std::atomic<int> cyclesAtStop{-1};
    std::atomic<DWORD> startThread{0}, cycleThread{0}, stopThread{0};
    std::atomic<int> randAtStart{-1};
    Event inCycle;             // set once a cycle has begun
    Event manyCycles;          // set at the 100th cycle
    Event gate;                // what a Block cycle waits for
    std::vector<MSG> received; // written by the worker; read once it has ended

private:
    bool OnThreadStratEvent() override {
        randAtStart = rand();
        startThread = GetCurrentThreadId();
        // A Windows thread has a message queue once it has called a message function; make it before the host
        // can post.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ++starts;
        switch (start_) {
        case Start::True:
            return true;
        case Start::False:
            return false;
        case Start::Throw:
            throw std::runtime_error("start");
        }
        return false;
    }

    bool OnThreadRun() override {
        cycleThread = GetCurrentThreadId();
        const int n = ++cycles;
        inCycle.Set();
        if (n == 100) {
            manyCycles.Set();
        }
        switch (cycle_) {
        case Cycle::ReturnFalse:
            return false;
        case Cycle::ReturnTrue:
            return true;
        case Cycle::Throw:
            throw n;
        case Cycle::Block:
            gate.Wait();
            return true;
        case Cycle::ReadMessages: {
            MSG msg;
            if (GetMessageA(&msg, nullptr, 0, 0) == 0) {
                return false;
            }
            if (msg.message != WM_NULL) {
                received.push_back(msg);
            }
            return true;
        }
        }
        return false;
    }

    bool OnThreadStopEvent() override {
        stopThread = GetCurrentThreadId();
        cyclesAtStop = cycles.load();
        ++stops;
        return true;
    }

    const Start start_;
    const Cycle cycle_;
};

// Waits until the thread of that id has gone: a thread's queue goes with it, so posting to it fails.
inline void WaitUntilGone(DWORD id) {
    while (PostThreadMessageA(id, WM_NULL, 0, 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace qz_test
