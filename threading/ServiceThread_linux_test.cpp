// The service thread over the Linux layer: nothing leaks, handles and ids are fresh on every start, and a
// forced termination lets the worker's code return by its ordinary paths, without its stop event.
#include "Quorvel_Zunta/encoding/XOREncrypt.h"
#include "Quorvel_Zunta/threading/ServiceThread.h"
#include "platform/layer/internal/TestSeams.h"

#include "tests/support/ServiceThreadWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using qz_test::Cycle;
using qz_test::Start;
using qz_test::Worker;

namespace {

int TaskCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return count;
}

TEST(ServiceThreadOnLinux, TenThousandStartsAndStopsLeaveNothingBehind) {
    const LONG live = QzLiveKernelObjects();
    int tasks = 0;
    {
        Worker worker(Start::True, Cycle::ReturnTrue);
        // One cycle first: a sanitizer's runtime starts a thread of its own with the first thread it sees.
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(worker.StopThread(INFINITE));
        tasks = TaskCount();
        for (int i = 0; i < 10000; ++i) {
            ASSERT_TRUE(worker.StartThead()) << i;
            ASSERT_TRUE(worker.StopThread(INFINITE)) << i;
            // The worker's object and queue are gone by the time its handle reads ended.
            ASSERT_EQ(QzLiveKernelObjects(), live + 3) << i; // the worker's own three events
        }
        EXPECT_EQ(worker.starts, 10001);
        EXPECT_EQ(worker.stops, 10001);
    }
    EXPECT_EQ(QzLiveKernelObjects(), live);
    // A detached thread leaves the kernel just after it has signalled its handle; a leaked one never does.
    // The wait is bounded only so that a leak fails instead of hanging.
    for (int i = 0; i < 10000 && TaskCount() > tasks; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LE(TaskCount(), tasks);
}

TEST(ServiceThreadOnLinux, EveryStartHasAFreshIdAndHandle) {
    Worker worker(Start::True, Cycle::ReturnFalse);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    const UINT oldId = worker.GetThreadID();
    const HANDLE oldHandle = worker.GetThreadHandle();
    const LONG live = QzLiveKernelObjects();

    ASSERT_TRUE(worker.StartThead());
    EXPECT_NE(worker.GetThreadID(), oldId);
    EXPECT_NE(worker.GetThreadHandle(), oldHandle);
    EXPECT_EQ(WaitForSingleObject(oldHandle, 0), WAIT_FAILED); // the old handle was closed
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(QzLiveKernelObjects(), live); // the old thread's object went, the new one's stays
}

// A start event may ask for its own id: the layer has written it before the worker runs.
TEST(ServiceThreadOnLinux, TheStartEventSeesItsOwnId) {
    class OwnId : public CServiceThread {
    public:
        ~OwnId() override { StopThread(INFINITE); }
        std::atomic<UINT> seen{0};
        std::atomic<DWORD> current{0};

    private:
        bool OnThreadStratEvent() override {
            seen = GetThreadID();
            current = GetCurrentThreadId();
            return true;
        }
        bool OnThreadRun() override { return false; }
        bool OnThreadStopEvent() override { return true; }
    };
    OwnId worker;
    for (int start = 0; start < 2; ++start) { // the first start, and a later one over an older id
        ASSERT_TRUE(worker.StartThead());
        EXPECT_EQ(worker.seen, worker.GetThreadID());
        EXPECT_EQ(worker.seen, worker.current);
        ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    }
}

TEST(ServiceThreadOnLinux, ReleasingAndDestroyingFreeTheHandleOnce) {
    const LONG live = QzLiveKernelObjects();
    {
        Worker worker(Start::True, Cycle::ReturnFalse);
        ASSERT_TRUE(worker.StartThead());
        ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(QzLiveKernelObjects(), live + 4); // the ended thread's object, held by its handle
    }
    EXPECT_EQ(QzLiveKernelObjects(), live); // the destructor released it
    {
        Worker worker(Start::True, Cycle::ReturnTrue);
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(worker.StopThread(INFINITE));
        EXPECT_EQ(QzLiveKernelObjects(), live + 3);
        EXPECT_TRUE(worker.StopThread(INFINITE));
        EXPECT_TRUE(worker.TerminateThread(0));
    }
    EXPECT_EQ(QzLiveKernelObjects(), live);
}

// A cycle whose frame holds an object with a destructor, and which records what its wait answered.
class WaitAnswer : public Worker {
public:
    WaitAnswer() : Worker(Start::True, Cycle::Block) {}
    std::atomic<int> destroyed{0};
    std::atomic<DWORD> result{0}, error{0};

private:
    struct Sentinel {
        std::atomic<int>& destroyed;
        ~Sentinel() { ++destroyed; }
    };
    bool OnThreadRun() override {
        Sentinel sentinel{destroyed};
        inCycle.Set();
        result = WaitForSingleObject(gate.h, INFINITE);
        error = GetLastError();
        return true;
    }
};

TEST(ServiceThreadOnLinux, TerminationInAWaitUnwindsNothingAndSkipsTheStopEvent) {
    const LONG live = QzLiveKernelObjects();
    {
        WaitAnswer worker;
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(worker.inCycle.Wait());
        EXPECT_TRUE(worker.TerminateThread(0));
        // The worker has gone inside its wait: the wait never answered and its frame was not unwound.
        EXPECT_EQ(worker.result, 0u);
        EXPECT_EQ(worker.destroyed, 0);
        EXPECT_EQ(worker.stops, 0);
        EXPECT_EQ(QzLiveKernelObjects(), live + 3); // the worker's own three events
    }
    EXPECT_EQ(QzLiveKernelObjects(), live);
}

// Each kind of cycle, the message calls among them, ended by TerminateThread in the destructor: nothing of
// the worker is left in the layer.
TEST(ServiceThreadOnLinux, TerminateLeavesNothingBehind) {
    using qz_test::ForcedCycle;
    struct Case {
        const char* name;
        ForcedCycle cycle;
    };
    const Case cases[] = {
        {"computing", ForcedCycle::Busy},
        {"blocked in WaitForSingleObject", ForcedCycle::BlockedInWait},
        {"blocked in GetMessageA", ForcedCycle::BlockedInGetMessage},
        {"polling PeekMessageA, then Sleep", ForcedCycle::PollingMessages},
        {"waiting in Lock() for the host's lock", ForcedCycle::WaitingForLock},
    };
    for (const Case& c : cases) {
        if (c.cycle == ForcedCycle::Busy && !qz_test::kEndsPureComputation) {
            continue;
        }
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 200; ++i) {
            qz_test::ForcedEndTrace trace;
            CThreadLockHandle held(&trace.hostLock, c.cycle == ForcedCycle::WaitingForLock);
            const LONG live = QzLiveKernelObjects();
            auto* worker = new qz_test::Terminating(c.cycle, trace);
            ASSERT_TRUE(worker->StartThead()) << i;
            ASSERT_TRUE(trace.inCycle.Wait()) << i;
            delete worker;
            ASSERT_EQ(trace.cyclesEnded, 0) << i;
            ASSERT_EQ(trace.stops, 0) << i;
            ASSERT_EQ(trace.caught, 0) << i;
            ASSERT_EQ(QzLiveKernelObjects(), live) << i;
        }
    }
}

// A cycle that blocks every signal, through the C library or past it, and then computes, or sleeps in
// nanosleep, until the test lets it go on.
class BlocksEverySignal : public Worker {
public:
    BlocksEverySignal(bool pastTheLibrary, bool sleeps)
        : Worker(Start::True, Cycle::Block), pastTheLibrary_(pastTheLibrary), sleeps_(sleeps) {}
    ~BlocksEverySignal() override { letGo = true; }
    std::atomic<bool> letGo{false};
    std::atomic<int> cyclesEnded{0};

private:
    void SetMask(int how) {
        sigset_t all;
        sigfillset(&all);
        if (pastTheLibrary_) {
            syscall(SYS_rt_sigprocmask, how, &all, nullptr, _NSIG / 8);
        } else {
            pthread_sigmask(how, &all, nullptr);
        }
    }
    bool OnThreadRun() override {
        SetMask(SIG_BLOCK);
        inCycle.Set();
        while (!letGo) {
            if (sleeps_) {
                timespec millisecond{0, 1000000};
                nanosleep(&millisecond, nullptr);
            }
        }
        SetMask(SIG_UNBLOCK);
        ++cyclesEnded;
        return true;
    }
    const bool pastTheLibrary_;
    const bool sleeps_;
};

// TerminateThread returns for a worker that blocks every signal. Blocked through the C library, the layer's
// signal stays out of the mask and the worker has gone when the call returns; blocked past it, the worker is
// released still running, and ends, without its stop event, once it unblocks the signal.
TEST(ServiceThreadOnLinux, TerminateReturnsForAWorkerThatBlocksEverySignal) {
    for (const bool pastTheLibrary : {false, true}) {
        for (const bool sleeps : {true, false}) {
            if (!pastTheLibrary && !sleeps && !qz_test::kEndsPureComputation) {
                continue;
            }
            SCOPED_TRACE(std::string(pastTheLibrary ? "the system call" : "pthread_sigmask") +
                         (sleeps ? ", in nanosleep" : ", computing"));
            const LONG live = QzLiveKernelObjects();
            {
                BlocksEverySignal worker(pastTheLibrary, sleeps);
                ASSERT_TRUE(worker.StartThead());
                ASSERT_TRUE(worker.inCycle.Wait());
                EXPECT_TRUE(worker.TerminateThread(0));
                EXPECT_EQ(worker.GetThreadHandle(), nullptr);
                EXPECT_EQ(worker.GetThreadID(), 0u);
                if (!pastTheLibrary) {
                    EXPECT_EQ(QzLiveKernelObjects(), live + 3); // gone already; its own three events are left
                }
                worker.letGo = true;
                // The worker's thread object goes once it has ended; the object must outlive that.
                while (QzLiveKernelObjects() != live + 3) {
                    std::this_thread::yield();
                }
                EXPECT_EQ(worker.cyclesEnded, 0);
                EXPECT_EQ(worker.stops, 0);
            }
            EXPECT_EQ(QzLiveKernelObjects(), live);
        }
    }
}

// A worker whose cycle scrambles text without a pause, drawing from its thread's generator.
class Scrambling : public CServiceThread {
public:
    ~Scrambling() override { TerminateThread(0); }
    qz_test::Event scrambled; // set after the first cycle

private:
    bool OnThreadRun() override {
        TCHAR text[512];
        CXOREncrypt::EncryptData("the deal goes to the south seat", text, sizeof text);
        if (++cycles_ == 1) {
            scrambled.Set();
        }
        return true;
    }
    int cycles_ = 0;
};

// The runtime keeps the generator per thread: a worker's seeding and its forced end in the middle of its
// draws change nothing of the host thread's draws.
TEST(ServiceThreadOnLinux, WorkersLeaveTheHostThreadsGeneratorAlone) {
    srand(515);
    const int expected[3] = {rand(), rand(), rand()};
    srand(515);
    EXPECT_EQ(rand(), expected[0]);
    {
        Scrambling worker;
        ASSERT_TRUE(worker.StartThead()); // seeds the worker's generator with the time
        ASSERT_TRUE(worker.scrambled.Wait());
        EXPECT_EQ(rand(), expected[1]);
        EXPECT_TRUE(worker.TerminateThread(0));
    }
    EXPECT_EQ(rand(), expected[2]);
}

// A worker ended by force while it scrambles leaves nothing held that the host's own scrambling needs: each
// round the host scrambles the same text under the same seed, and gets the same result.
TEST(ServiceThreadOnLinux, TheHostScramblesAfterEachForcedEndOfAScramblingWorker) {
    const char* const source = "north bids two hearts";
    TCHAR expected[128];
    srand(7);
    ASSERT_GT(CXOREncrypt::EncryptData(source, expected, sizeof expected), 0);
    for (int round = 0; round < 200; ++round) {
        {
            Scrambling worker;
            ASSERT_TRUE(worker.StartThead()) << round;
            if (round % 2 == 0) {
                ASSERT_TRUE(worker.scrambled.Wait()) << round;
            }
        } // ended by force wherever it is
        TCHAR text[128];
        srand(7);
        ASSERT_GT(CXOREncrypt::EncryptData(source, text, sizeof text), 0) << round;
        ASSERT_STREQ(text, expected) << round;
    }
}

// Reads the run flag, which only the failure paths below need to see.
class FlagProbe : public Worker {
public:
    using Worker::Worker;
    bool KeepRunning() const { return m_bKeepRunning; }
};

TEST(ServiceThreadOnLinux, StartFailsCleanlyWhenThePlatformHasNoResources) {
    struct Case {
        const char* name;
        const char* failedCall; // of the layer's system calls
        bool flagAfter;         // the run flag is set once the event exists, before the thread is tried
    };
    for (const Case& c : {Case{"no handshake event", "pthread_cond_init", false},
                          Case{"no thread", "pthread_create", true}}) {
        SCOPED_TRACE(c.name);
        FlagProbe worker(Start::True, Cycle::Block);
        // An ended worker whose handle is still held and whose flag is cleared: StopThread(0) during its
        // cycle, then the cycle let go. The handle is released before anything else is tried.
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(worker.inCycle.Wait());
        ASSERT_FALSE(worker.StopThread(0));
        worker.gate.Set();
        ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
        ASSERT_FALSE(worker.KeepRunning());
        const HANDLE ended = worker.GetThreadHandle();
        const LONG live = QzLiveKernelObjects();

        QzFailSystemCall(c.failedCall, 1);
        EXPECT_FALSE(worker.StartThead());
        QzFailSystemCall(c.failedCall, 0);
        EXPECT_EQ(worker.GetThreadID(), 0u);
        EXPECT_EQ(worker.GetThreadHandle(), nullptr);
        EXPECT_EQ(WaitForSingleObject(ended, 0), WAIT_FAILED);
        EXPECT_EQ(QzLiveKernelObjects(),
                  live - 1); // the old thread's object; no event or thread is left over
        EXPECT_EQ(worker.KeepRunning(), c.flagAfter);
        EXPECT_EQ(worker.starts, 1);

        ASSERT_TRUE(worker.StartThead()); // the next start works
        EXPECT_EQ(worker.starts, 2);
        EXPECT_TRUE(worker.StopThread(INFINITE));
    }
}

} // namespace

// Workers ended inside the message calls in their destructor (the other kinds run on every target): once
// TerminateThread has returned each has gone, without its stop event, in each of a thousand rounds (ended
// wherever it is, or once its cycle has begun).
TEST(ServiceThreadOnLinux, ThousandWorkersEndedByForceInTheMessageCalls) {
    EXPECT_EQ(qz_test::RunForcedEnds(qz_test::ForcedCycle::BlockedInGetMessage, 0, 1000), 0);
    EXPECT_EQ(qz_test::RunForcedEnds(qz_test::ForcedCycle::PollingMessages, 0, 1000), 0);
}
