// Test fixtures shared by the service thread's tests: an event wrapper, a worker whose start event and
// cycle follow a script, and which records what ran, how often and on which thread, and a worker that its
// own destructor ends by force.
#pragma once

#include "Quorvel_Zunta/threading/ServiceThread.h"
#include "Quorvel_Zunta/threading/ThreadLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
    ReturnFalse,     // ends the worker after one cycle
    ReturnTrue,      // keeps the worker busy, no pause
    Throw,           // throws every time
    Block,           // waits for the gate, then returns true
    ReadMessages,    // takes one message with GetMessageA; WM_QUIT ends the worker
    TerminateItself, // waits for the gate, calls TerminateThread on its own object, then returns true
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
    std::atomic<int> cyclesAfterTerminate{0};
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
        case Cycle::TerminateItself:
            // The handle that StartThead stores is the worker's to read only once the host has let it on.
            gate.Wait();
            TerminateThread(11);
            ++cyclesAfterTerminate;
            return true;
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

// What a worker ended by force did, kept outside the worker so that it can be read once the object is gone.
struct ForcedEndTrace {
    std::atomic<int> cyclesBegun{0}, cyclesEnded{0}, stops{0}, caught{0};
    std::atomic<long> rounds{0};       // of the cycles that loop
    Event inCycle;                     // set once a cycle has begun
    Event holding;                     // set once a HoldingLock cycle owns the lock
    CThreadLock hostLock;              // what a WaitingForLock cycle waits for; the host holds it meanwhile
    CThreadLock* sharedLock = nullptr; // when set, the lock a WaitingForLock cycle waits for instead
};

enum class ForcedCycle {
    Busy,                // computes, calling nothing, in the object's own memory
    BlockedInWait,       // waits for an event that nobody sets
    BlockedInGetMessage, // waits for a message that nobody posts
    CatchingInWait,      // the same wait inside a catch (...) that does not rethrow
    Sleeping,            // loops on Sleep(1)
    PollingMessages,     // polls PeekMessageA(..., PM_REMOVE), then Sleep(1)
    WaitingForLock,      // waits in Lock() for a CThreadLock that the terminating host thread holds
    RetryingWait,        // retries a timed WaitForSingleObject until it succeeds, which it never does
    HoldingLock,         // takes the trace's lock, then waits for an event that nobody sets
};

// A derived class that ends its worker with TerminateThread in its own destructor.
class Terminating : public CServiceThread {
public:
    Terminating(ForcedCycle cycle, ForcedEndTrace& trace) : cycle_(cycle), trace_(trace) {}
    ~Terminating() override { TerminateThread(7); }

private:
    bool OnThreadStratEvent() override {
        MSG msg; // a queue, so that posting shows whether the worker is still there
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        return true;
    }

    bool OnThreadRun() override {
        ++trace_.cyclesBegun;
        trace_.inCycle.Set();
        switch (cycle_) {
        case ForcedCycle::Busy:
            Churn();
        case ForcedCycle::BlockedInWait:
            never_.Wait();
            break;
        case ForcedCycle::BlockedInGetMessage: {
            MSG msg;
            GetMessageA(&msg, nullptr, 0, 0);
            break;
        }
        case ForcedCycle::CatchingInWait:
            try {
                never_.Wait();
            } catch (...) {
                ++trace_.caught;
            }
            break;
        case ForcedCycle::Sleeping:
            for (;;) {
                Sleep(1);
                ++trace_.rounds;
            }
        case ForcedCycle::PollingMessages:
            for (;;) {
                MSG msg;
                PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
                Sleep(1);
                ++trace_.rounds;
            }
        case ForcedCycle::WaitingForLock: {
            CThreadLockHandle holder(trace_.sharedLock ? trace_.sharedLock : &trace_.hostLock, true);
            break;
        }
        case ForcedCycle::HoldingLock: {
            CThreadLockHandle holder(&trace_.hostLock, true);
            trace_.holding.Set();
            never_.Wait();
            break;
        }
        case ForcedCycle::RetryingWait:
            while (!never_.Wait(1)) {
                ++trace_.rounds;
            }
            break;
        }
        ++trace_.cyclesEnded;
        return true;
    }

    bool OnThreadStopEvent() override {
        ++trace_.stops;
        return true;
    }

    [[noreturn]] void Churn() {
        for (;;) {
            for (int i = 0; i < 1000; ++i) {
                state_ = state_ * 6364136223846793005u + 1442695040888963407u;
            }
            ++trace_.rounds;
        }
    }

    const ForcedCycle cycle_;
    ForcedEndTrace& trace_;
    Event never_;
    uint64_t state_ = 1;
};

// Under ThreadSanitizer a signal reaches a thread only at its next call that the sanitizer intercepts, so the
// Linux layer cannot end a thread that computes without calling anything (platform/README.md).
#if defined(__SANITIZE_THREAD__)
constexpr bool kEndsPureComputation = false;
#else
constexpr bool kEndsPureComputation = true;
#endif

// Waits until the thread of that id has gone: a thread's queue goes with it, so posting to it fails.
inline void WaitUntilGone(DWORD id) {
    while (PostThreadMessageA(id, WM_NULL, 0, 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Rounds of start, TerminateThread in the destructor and delete, as the test above checks one; 0 when all
// went right, otherwise 1, with what went wrong on the standard error.
inline int RunForcedEnds(ForcedCycle cycle, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        ForcedEndTrace trace;
        CThreadLockHandle held(&trace.hostLock, cycle == ForcedCycle::WaitingForLock);
        auto* worker = new Terminating(cycle, trace);
        if (!worker->StartThead()) {
            std::fprintf(stderr, "round %d: no start\n", i);
            return 1;
        }
        // Every other worker is ended wherever it happens to be, the others once a cycle has begun.
        if (i % 2 == 0 && !trace.inCycle.Wait()) {
            std::fprintf(stderr, "round %d: no cycle\n", i);
            return 1;
        }
        const UINT id = worker->GetThreadID();
        delete worker;
        const bool gone = !PostThreadMessageA(id, WM_NULL, 0, 0);
        if (!gone || trace.stops != 0 || trace.caught != 0 || trace.cyclesEnded != 0) {
            std::fprintf(stderr, "round %d: gone %d, stop events %d, caught %d, cycles ended %d\n", i, gone,
                         trace.stops.load(), trace.caught.load(), trace.cyclesEnded.load());
            return 1;
        }
    }
    return 0;
}

} // namespace qz_test
