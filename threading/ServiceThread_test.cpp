#include "Quorvel_Zunta/threading/ServiceThread.h"
#include "tests/support/VirtualSlot.h"

#include "tests/support/ServiceThreadWorkers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

using qz_test::Cycle;
using qz_test::Start;
using qz_test::Worker;

namespace {

constexpr DWORD kUntouched = 0x5EA1ED; // a last-error value no platform call sets

void ExpectIdle(Worker& worker) {
    EXPECT_FALSE(worker.IsRuning());
    EXPECT_EQ(worker.GetThreadID(), 0u);
    EXPECT_EQ(worker.GetThreadHandle(), nullptr);
}

// True when the platform was not called: it would have set the last error.
bool PostReachesNoPlatform(Worker& worker) {
    SetLastError(kUntouched);
    const bool posted = worker.PostThreadMessage(WM_USER, 1, 2);
    return !posted && GetLastError() == kUntouched;
}

TEST(ServiceThread, NewObjectIsIdleAndItsOperationsChangeNothing) {
    Worker worker;
    ExpectIdle(worker);
    EXPECT_TRUE(worker.StopThread(0));
    EXPECT_TRUE(worker.StopThread(INFINITE));
    EXPECT_TRUE(worker.TerminateThread(7));
    EXPECT_TRUE(PostReachesNoPlatform(worker));
    ExpectIdle(worker);
    EXPECT_EQ(worker.starts, 0);
}

TEST(ServiceThread, StartEventDecidesTheStart) {
    struct Case {
        const char* name;
        Start start;
        bool started;
    };
    for (const Case& c : {Case{"true", Start::True, true}, Case{"false", Start::False, false},
                          Case{"throws", Start::Throw, false}}) {
        SCOPED_TRACE(c.name);
        Worker worker(c.start, Cycle::Block);
        ASSERT_EQ(worker.StartThead(), c.started);
        EXPECT_EQ(worker.starts, 1);
        EXPECT_NE(worker.startThread, 0u);
        EXPECT_NE(worker.startThread, GetCurrentThreadId());
        if (c.started) {
            EXPECT_TRUE(worker.IsRuning());
            EXPECT_EQ(worker.GetThreadID(), worker.startThread);
            EXPECT_NE(worker.GetThreadHandle(), nullptr);
            EXPECT_EQ(worker.stops, 0);
            worker.Release();
            EXPECT_TRUE(worker.StopThread(INFINITE));
        } else {
            // The worker ran its stop event, no cycle, and StartThead waited for it and released it.
            EXPECT_EQ(worker.cycles, 0);
        }
        EXPECT_EQ(worker.stops, 1);
        EXPECT_EQ(worker.stopThread, worker.startThread);
        ExpectIdle(worker);
    }
}

// Brings a worker with a blocking cycle into a state that has a live worker.
struct LiveState {
    const char* name;
    void (*enter)(Worker&);
};
const LiveState kLiveStates[] = {
    {"running", [](Worker&) {}},
    {"stopping", [](Worker& worker) { EXPECT_FALSE(worker.StopThread(0)); }},
};

TEST(ServiceThread, StartWhileAWorkerLivesChangesNothing) {
    for (const LiveState& state : kLiveStates) {
        SCOPED_TRACE(state.name);
        Worker worker(Start::True, Cycle::Block);
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(worker.inCycle.Wait());
        state.enter(worker);
        const UINT id = worker.GetThreadID();
        const HANDLE handle = worker.GetThreadHandle();
        EXPECT_FALSE(worker.StartThead());
        EXPECT_EQ(worker.GetThreadID(), id);
        EXPECT_EQ(worker.GetThreadHandle(), handle);
        EXPECT_TRUE(worker.IsRuning());
        EXPECT_EQ(worker.starts, 1);
        worker.Release();
        EXPECT_TRUE(worker.StopThread(INFINITE));
    }
}

TEST(ServiceThread, CycleReturningFalseEndsTheWorkerWhoseHandleStaysHeld) {
    Worker worker(Start::True, Cycle::ReturnFalse);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(worker.IsRuning());
    EXPECT_EQ(worker.GetThreadID(), worker.startThread);
    EXPECT_NE(worker.GetThreadHandle(), nullptr);
    EXPECT_EQ(worker.cycles, 1);
    EXPECT_EQ(worker.cycleThread, worker.startThread);
    EXPECT_EQ(worker.stops, 1);
    EXPECT_EQ(worker.cyclesAtStop, 1);
    EXPECT_TRUE(worker.StopThread(0));
    ExpectIdle(worker);
}

TEST(ServiceThread, RestartAfterTheWorkerEndedByItself) {
    Worker worker(Start::True, Cycle::ReturnFalse);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    const DWORD first = worker.startThread;

    ASSERT_TRUE(worker.StartThead());
    EXPECT_EQ(worker.starts, 2);
    EXPECT_EQ(worker.GetThreadID(), worker.startThread); // the new worker's id, recorded on that worker
    EXPECT_NE(worker.GetThreadHandle(), nullptr);
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(worker.cycles, 2);
    EXPECT_EQ(worker.stops, 2);
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(worker.StopThread(INFINITE));
    ExpectIdle(worker);
}

TEST(ServiceThread, ThrowingCycleRunsUntilStopped) {
    Worker worker(Start::True, Cycle::Throw);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(worker.manyCycles.Wait());
    EXPECT_TRUE(worker.IsRuning());
    EXPECT_EQ(worker.stops, 0);
    EXPECT_TRUE(worker.StopThread(INFINITE));
    EXPECT_EQ(worker.stops, 1);
    EXPECT_GE(worker.cycles, 100);
    EXPECT_EQ(worker.cyclesAtStop, worker.cycles);
    ExpectIdle(worker);
}

TEST(ServiceThread, StopWithoutWaitDuringACycleThenAgain) {
    Worker worker(Start::True, Cycle::Block);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(worker.inCycle.Wait());
    const UINT id = worker.GetThreadID();
    const HANDLE handle = worker.GetThreadHandle();

    EXPECT_FALSE(worker.StopThread(0));
    EXPECT_TRUE(worker.IsRuning());
    EXPECT_EQ(worker.GetThreadID(), id);
    EXPECT_EQ(worker.GetThreadHandle(), handle);
    EXPECT_EQ(worker.stops, 0);

    worker.gate.Set();
    ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(worker.IsRuning());
    EXPECT_EQ(worker.cycles, 1); // the flag was cleared: the cycle in progress was the last
    EXPECT_EQ(worker.stops, 1);
    EXPECT_EQ(worker.GetThreadID(), id);

    EXPECT_TRUE(worker.StopThread(0));
    ExpectIdle(worker);
}

TEST(ServiceThread, StopWithoutLimitWaitsForTheCycleAndTheStopEvent) {
    Worker worker(Start::True, Cycle::ReturnTrue);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(worker.inCycle.Wait());
    EXPECT_TRUE(worker.StopThread(INFINITE));
    EXPECT_EQ(worker.stops, 1);
    EXPECT_EQ(worker.cyclesAtStop, worker.cycles); // no cycle after the stop event
    ExpectIdle(worker);
    EXPECT_TRUE(PostReachesNoPlatform(worker));
}

TEST(ServiceThread, TerminateEndsTheWorkerWithoutItsStopEvent) {
    struct Case {
        const char* name;
        Cycle cycle;
        bool stopped; // StopThread(0) first: the worker is stopping
    };
    for (const Case& c : {Case{"running, blocked in a wait", Cycle::Block, false},
                          Case{"running, cycling without pause", Cycle::ReturnTrue, false},
                          Case{"stopping", Cycle::Block, true}}) {
        SCOPED_TRACE(c.name);
        Worker worker(Start::True, c.cycle);
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(worker.inCycle.Wait());
        if (c.stopped) {
            ASSERT_FALSE(worker.StopThread(0));
        }
        const UINT id = worker.GetThreadID();
        EXPECT_TRUE(worker.TerminateThread(3));
        ExpectIdle(worker);
        qz_test::WaitUntilGone(id);
        EXPECT_EQ(worker.stops, 0);
        EXPECT_TRUE(worker.StopThread(INFINITE));
        EXPECT_TRUE(PostReachesNoPlatform(worker));
    }
}

TEST(ServiceThread, TerminateAfterTheWorkerEndedOnlyReleasesIt) {
    Worker worker(Start::True, Cycle::ReturnFalse);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(worker.TerminateThread(3));
    ExpectIdle(worker);
    EXPECT_EQ(worker.stops, 1);
}

// The workers a derived class may end by force in its destructor. Ending a thread inside GetMessageA is left
// to the Linux layer's tests: under wine the platform's TerminateThread can land while the thread holds the
// message system's own lock, after which every message call of the process waits for ever.
struct ForcedCase {
    const char* name;
    qz_test::ForcedCycle cycle;
};
const ForcedCase kForcedCases[] = {
    {"computing", qz_test::ForcedCycle::Busy},
    {"blocked in WaitForSingleObject", qz_test::ForcedCycle::BlockedInWait},
    {"catching around a wait", qz_test::ForcedCycle::CatchingInWait},
    {"looping on Sleep(1)", qz_test::ForcedCycle::Sleeping},
    {"polling PeekMessageA, then Sleep", qz_test::ForcedCycle::PollingMessages},
    {"waiting in Lock() for the host's lock", qz_test::ForcedCycle::WaitingForLock},
    {"retrying a timed wait", qz_test::ForcedCycle::RetryingWait},
};

bool Skipped(const ForcedCase& c) {
    return c.cycle == qz_test::ForcedCycle::Busy && !qz_test::kEndsPureComputation;
}

// Once TerminateThread has returned, the worker has gone wherever it was: the rest of the destruction cannot
// meet it (the sanitizers watch the memory), no more of its code runs, it never ran its stop event, and
// nothing reached the cycle's handler.
TEST(ServiceThread, TerminateInTheDestructorEndsTheWorkerWhereverItIs) {
    for (const ForcedCase& c : kForcedCases) {
        if (Skipped(c)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        qz_test::ForcedEndTrace trace;
        CThreadLockHandle held(&trace.hostLock, c.cycle == qz_test::ForcedCycle::WaitingForLock);
        auto* worker = new qz_test::Terminating(c.cycle, trace);
        ASSERT_TRUE(worker->StartThead());
        ASSERT_TRUE(trace.inCycle.Wait());
        Sleep(5); // into its loop or its wait
        const UINT id = worker->GetThreadID();
        delete worker;
        const long rounds = trace.rounds;
        held.UnLock();
        Sleep(20);
        EXPECT_EQ(trace.rounds, rounds);                     // nothing more ran
        EXPECT_FALSE(PostThreadMessageA(id, WM_NULL, 0, 0)); // its queue went with it
        EXPECT_EQ(trace.cyclesBegun, 1);
        EXPECT_EQ(trace.cyclesEnded, 0);
        EXPECT_EQ(trace.stops, 0);
        EXPECT_EQ(trace.caught, 0);
    }
}

// Under wine each thread that the platform's TerminateThread ends keeps about 6 MB of the 32-bit process's
// address space for good, so that one process can end only some 600: the rounds run in child processes.
TEST(ServiceThread, ThousandWorkersOfEachKindEndedByForceInTheirDestructor) {
    constexpr int kRounds = 1000;
    constexpr int kRoundsPerProcess = 250;
    // A fresh process, not a fork of this one; where a program of the target cannot start itself again (under
    // qemu-user, QZ_TEST_LAUNCHER), a fork, which leaves no thread behind and so keeps no address space.
    GTEST_FLAG_SET(death_test_style, QZ_TEST_LAUNCHER[0] != '\0' ? "fast" : "threadsafe");
    for (const ForcedCase& c : kForcedCases) {
        if (Skipped(c) || c.cycle == qz_test::ForcedCycle::PollingMessages) {
            continue; // the message calls: as for GetMessageA above
        }
        SCOPED_TRACE(c.name);
        for (int first = 0; first < kRounds; first += kRoundsPerProcess) {
            EXPECT_EXIT(std::exit(qz_test::RunForcedEnds(c.cycle, first, kRoundsPerProcess)),
                        testing::ExitedWithCode(0), "")
                << "rounds from " << first;
        }
    }
}

// What the worker held stays held: a lock it owned is never free again, as on Windows.
TEST(ServiceThread, ALockTheTerminatedWorkerHeldStaysHeld) {
    // The lock cannot be destroyed while it is owned and waited for: it stays for the rest of the process.
    static qz_test::ForcedEndTrace* trace = new qz_test::ForcedEndTrace;
    auto* holder = new qz_test::Terminating(qz_test::ForcedCycle::HoldingLock, *trace);
    ASSERT_TRUE(holder->StartThead());
    ASSERT_TRUE(trace->holding.Wait());
    delete holder;

    qz_test::ForcedEndTrace waiting;
    auto* waiter = new qz_test::Terminating(qz_test::ForcedCycle::WaitingForLock, waiting);
    waiting.sharedLock = &trace->hostLock;
    ASSERT_TRUE(waiter->StartThead());
    ASSERT_TRUE(waiting.inCycle.Wait());
    Sleep(50);
    EXPECT_EQ(waiting.cyclesEnded, 0); // still waiting for the lock
    delete waiter;
}

// The cycle's own call ends the worker there, without its stop event; the ended worker stays held until
// released.
TEST(ServiceThread, TerminateFromTheWorkersOwnCycle) {
    Worker worker(Start::True, Cycle::TerminateItself);
    ASSERT_TRUE(worker.StartThead());
    worker.Release();
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(worker.GetThreadHandle(), &code));
    EXPECT_EQ(code, 11u);
    EXPECT_EQ(worker.cycles, 1);
    EXPECT_EQ(worker.cyclesAfterTerminate, 0);
    EXPECT_EQ(worker.stops, 0);
    EXPECT_NE(worker.GetThreadHandle(), nullptr);
    EXPECT_TRUE(worker.StopThread(INFINITE));
    ExpectIdle(worker);
}

TEST(ServiceThread, CycleReadsWhatTheHostPosts) {
    Worker worker(Start::True, Cycle::ReadMessages);
    EXPECT_TRUE(PostReachesNoPlatform(worker));
    ASSERT_TRUE(worker.StartThead());
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Posted posted[] = {
        {WM_USER, 0, 0}, {WM_USER + 1, 0xFFFFFFFFu, -1}, {WM_APP + 5, 0x12345678u, INT32_MIN}};
    for (const Posted& p : posted) {
        EXPECT_TRUE(worker.PostThreadMessage(p.message, p.wParam, p.lParam));
    }
    EXPECT_TRUE(worker.PostThreadMessage(WM_QUIT, 0, 0)); // GetMessageA answers 0: the cycle ends the worker
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(worker.received.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(worker.received[i].message, posted[i].message) << i;
        EXPECT_EQ(worker.received[i].wParam, posted[i].wParam) << i;
        EXPECT_EQ(worker.received[i].lParam, posted[i].lParam) << i;
    }
    EXPECT_EQ(worker.stops, 1);
    EXPECT_TRUE(worker.StopThread(INFINITE));
    EXPECT_TRUE(PostReachesNoPlatform(worker));
}

TEST(ServiceThread, WorkerSeedsTheGeneratorWithTheTimeBeforeItsStartEvent) {
    Worker worker(Start::True, Cycle::Block);
    const time_t before = time(nullptr);
    ASSERT_TRUE(worker.StartThead());
    const time_t after = time(nullptr);
    worker.Release();
    ASSERT_TRUE(worker.StopThread(INFINITE));

    // The start event's first draw is the first draw after srand of a time within the start.
    bool seeded = false;
    for (time_t t = before; t <= after && !seeded; ++t) {
        srand(static_cast<unsigned int>(t));
        seeded = rand() == worker.randAtStart;
    }
    EXPECT_TRUE(seeded) << "first draw " << worker.randAtStart;
}

// Overrides of IsRuning and StopThread are reached from StartThead, StopThread and TerminateThread.
class Overriding : public Worker {
public:
    using Worker::Worker;
    bool IsRuning() override {
        ++isRuningCalls;
        return claimRunning || Worker::IsRuning();
    }
    bool StopThread(DWORD dwMillSeconds) override {
        stopArgs.push_back(dwMillSeconds);
        return Worker::StopThread(dwMillSeconds);
    }
    bool claimRunning = false;
    int isRuningCalls = 0;
    std::vector<DWORD> stopArgs;
};

TEST(ServiceThread, StartTheadCallsTheOverrides) {
    {
        Overriding worker(Start::True, Cycle::Block);
        worker.claimRunning = true;
        EXPECT_FALSE(worker.StartThead());
        EXPECT_EQ(worker.isRuningCalls, 1);
        EXPECT_EQ(worker.starts, 0);
        EXPECT_EQ(worker.GetThreadID(), 0u);
        worker.claimRunning = false;
    }
    {
        Overriding worker(Start::False, Cycle::Block);
        EXPECT_FALSE(worker.StartThead());
        EXPECT_EQ(worker.stopArgs, std::vector<DWORD>{INFINITE});
        EXPECT_EQ(worker.isRuningCalls, 2); // StartThead's, then the one of its StopThread
        worker.isRuningCalls = 0;
        EXPECT_TRUE(worker.TerminateThread(0));
        EXPECT_EQ(worker.isRuningCalls, 1);
    }
}

class SlotProbe : public CServiceThread {
public:
    bool OnThreadStratEvent() override { return true; }
    bool OnThreadStopEvent() override { return true; }
    bool OnThreadRun() override { return false; }
};

TEST(ServiceThread, VirtualSlotsAreInTheirOrder) {
    EXPECT_EQ(SlotOf(&CServiceThread::IsRuning), 0u);
    EXPECT_EQ(SlotOf(&CServiceThread::StartThead), 1u);
    EXPECT_EQ(SlotOf(&CServiceThread::StopThread), 2u);
    EXPECT_EQ(SlotOf(&CServiceThread::TerminateThread), 3u);
    // 4 and 5: the destructor
    EXPECT_EQ(SlotOf(&SlotProbe::OnThreadStratEvent), 6u);
    EXPECT_EQ(SlotOf(&SlotProbe::OnThreadStopEvent), 7u);
    EXPECT_EQ(SlotOf(&SlotProbe::OnThreadRun), 8u);
}

} // namespace
