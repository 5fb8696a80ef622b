// What the Linux layer adds to, or does differently from, the Windows calls
// (Quorvel_Zunta/platform/win32api/Threads.h).
#include "Quorvel_Zunta/platform/win32.h"
#include "platform/layer/internal/TestSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Under ThreadSanitizer a signal reaches a thread only at its next call that the sanitizer intercepts: the
// layer cannot end a thread that computes without calling anything (platform/README.md).
#if defined(__SANITIZE_THREAD__)
constexpr bool kEndsPureComputation = false;
#else
constexpr bool kEndsPureComputation = true;
#endif

// Waits until every thread of the layer that the test started has left: the count only falls as they go.
void WaitForLiveObjects(LONG expected) {
    while (QzLiveKernelObjects() != expected) {
        std::this_thread::yield();
    }
}

struct Probe {
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> reached{0};
    std::atomic<long> rounds{0};
    std::atomic<int> destroyed{0};
    ~Probe() { CloseHandle(gate); }
};

struct Sentinel {
    std::atomic<int>& destroyed;
    ~Sentinel() { ++destroyed; }
};

unsigned int WINAPI BlockInWait(void* p) {
    auto* probe = static_cast<Probe*>(p);
    probe->reached = 1;
    WaitForSingleObject(probe->gate, INFINITE);
    probe->reached = 2;
    return 0;
}

// Each of the others loops for ever, under a frame with a destructor.
unsigned int WINAPI BlockInGetMessage(void* p) {
    auto* probe = static_cast<Probe*>(p);
    Sentinel sentinel{probe->destroyed};
    probe->reached = 1;
    for (;;) {
        MSG msg{};
        GetMessageA(&msg, nullptr, 0, 0);
        ++probe->rounds;
    }
}

unsigned int WINAPI Compute(void* p) {
    auto* probe = static_cast<Probe*>(p);
    Sentinel sentinel{probe->destroyed};
    probe->reached = 1;
    for (;;) {
        ++probe->rounds;
    }
}

// Spends its time inside the layer's calls, whose locks and counts must come out whole.
unsigned int WINAPI PostAndPeek(void* p) {
    auto* probe = static_cast<Probe*>(p);
    Sentinel sentinel{probe->destroyed};
    const DWORD self = GetCurrentThreadId();
    probe->reached = 1;
    for (;;) {
        PostThreadMessageA(self, WM_USER, 0, 0);
        MSG msg{};
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        SetEvent(probe->gate);
        ResetEvent(probe->gate);
        ++probe->rounds;
    }
}

TEST(LayerThreads, TerminateLeavesNothingOfTheLayerBehind) {
    struct Case {
        const char* name;
        unsigned int(WINAPI* start)(void*);
        int rounds;
    };
    const Case cases[] = {{"blocked in GetMessageA", BlockInGetMessage, 200},
                          {"inside the layer's calls", PostAndPeek, 500},
                          {"computing", Compute, 200}};
    for (const Case& c : cases) {
        if (c.start == Compute && !kEndsPureComputation) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const LONG live = QzLiveKernelObjects();
        for (int i = 0; i < c.rounds; ++i) {
            Probe probe;
            unsigned id = 0;
            HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.start, &probe, 0, &id));
            ASSERT_NE(thread, nullptr);
            if (i % 2 == 0) {
                while (probe.reached < 1) {
                    std::this_thread::yield();
                }
            }
            ASSERT_TRUE(TerminateThread(thread, 41));
            const long rounds = probe.rounds;
            ASSERT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << i; // ended before the call returned
            DWORD code = 0;
            ASSERT_TRUE(GetExitCodeThread(thread, &code));
            ASSERT_EQ(code, 41u);
            ASSERT_EQ(probe.destroyed, 0) << i; // nothing was unwound
            ASSERT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0)) << i;
            ASSERT_EQ(probe.rounds, rounds) << i;
            ASSERT_TRUE(CloseHandle(thread));
        }
        EXPECT_EQ(QzLiveKernelObjects(), live);
    }
    // The calls that the ended threads were inside still work for everyone else.
    Probe probe;
    unsigned id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, BlockInWait, &probe, 0, &id));
    ASSERT_NE(thread, nullptr);
    while (probe.reached < 1) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(PostThreadMessageA(id, WM_USER, 0, 0));
    EXPECT_TRUE(SetEvent(probe.gate));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.reached, 2);
    CloseHandle(thread);
}

unsigned int WINAPI SleepInNanosleep(void* p) {
    auto* probe = static_cast<Probe*>(p);
    probe->reached = 1;
    for (;;) {
        timespec hour{3600, 0};
        nanosleep(&hour, nullptr);
    }
}

// The process's address space and resident memory, in KiB (/proc/self/status).
struct Footprint {
    long sizeKiB = -1;
    long residentKiB = -1;
};

Footprint ProcessFootprint() {
    Footprint footprint;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            footprint.sizeKiB = std::stol(line.substr(7));
        } else if (line.rfind("VmRSS:", 0) == 0) {
            footprint.residentKiB = std::stol(line.substr(6));
        }
    }
    return footprint;
}

// Ends `count` workers by force, a third of them each computing, asleep in nanosleep and in a layer wait,
// each once it has begun its work.
void EndWorkersByForce(int count) {
    unsigned int(WINAPI* const starts[])(void*) = {SleepInNanosleep, BlockInWait, Compute};
    const int kinds = kEndsPureComputation ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        Probe probe;
        HANDLE thread =
            reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, starts[i % kinds], &probe, 0, nullptr));
        ASSERT_NE(thread, nullptr) << i;
        while (probe.reached < 1) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(TerminateThread(thread, 0)) << i;
        ASSERT_TRUE(CloseHandle(thread)) << i;
    }
}

// A forced end used to leave the worker's stack mapped, 8 MiB of address space and the pages it touched.
// Now it is given back: after a warm-up, 10,000 forced ends leave the footprint where it was. The bounds (the
// size of five stacks, 4 MiB resident) leave room for the noise of the test's own allocations, while a leak
// of one stack in every 250 ends would fail them. Under an emulator or a sanitizer (the CI runs this under
// qemu, ASan and TSan) the count is 2,000, as each start is slower there, and what they keep of their own
// for each thread sets the bounds: qemu-user keeps some 280 KiB, nearly all resident, for every thread that
// has ended, however it ended, and ASan some 110 KiB for each one ended by force, which skips its thread
// end; under them only the address space is bounded, by a sixteenth of a stack per end. TSan's record of a
// thread ended by force points into its stack, which stays mapped under it (Threads_linux.cpp), so under it
// the ends are only made.
TEST(LayerThreads, ForcedEndsGiveBackTheirStacks) {
#if defined(__SANITIZE_THREAD__)
    const int kEnds = 2000;
    const long kSizeBoundKiB = -1;
    const long kResidentBoundKiB = -1;
#elif defined(__SANITIZE_ADDRESS__) || defined(QZ_TEST_UNDER_EMULATOR)
    const int kEnds = 2000;
    const long kSizeBoundKiB = kEnds * 512L;
    const long kResidentBoundKiB = -1;
#else
    const int kEnds = 10000;
    const long kSizeBoundKiB = 40L << 10;
    const long kResidentBoundKiB = 4L << 10;
#endif
    EndWorkersByForce(300);
    const Footprint before = ProcessFootprint();
    ASSERT_GT(before.sizeKiB, 0);
    ASSERT_GT(before.residentKiB, 0);
    EndWorkersByForce(kEnds);
    const Footprint after = ProcessFootprint();
    RecordProperty("VmSizeGrowthKiB", std::to_string(after.sizeKiB - before.sizeKiB));
    RecordProperty("VmRSSGrowthKiB", std::to_string(after.residentKiB - before.residentKiB));
    if (kSizeBoundKiB > 0) {
        EXPECT_LT(after.sizeKiB - before.sizeKiB, kSizeBoundKiB) << kEnds << " forced ends";
    }
    if (kResidentBoundKiB > 0) {
        EXPECT_LT(after.residentKiB - before.residentKiB, kResidentBoundKiB) << kEnds << " forced ends";
    }
}

// A host that handles every catchable signal, installed after its first worker (as a crash reporter does),
// for the life of the fixture.
class HostHandlesEverySignal : public ::testing::Test {
protected:
    static void OnSignal(int) {}
    void Install() {
        for (int signal = 1; signal <= SIGRTMAX; ++signal) {
            struct sigaction mine {};
            mine.sa_handler = OnSignal;
            sigemptyset(&mine.sa_mask);
            if (signal != SIGKILL && signal != SIGSTOP && sigaction(signal, &mine, &saved_[signal]) == 0) {
                installed_[signal] = true;
            }
        }
    }
    void TearDown() override {
        for (int signal = 1; signal <= SIGRTMAX; ++signal) {
            if (installed_[signal]) {
                sigaction(signal, &saved_[signal], nullptr);
            }
        }
    }

private:
    struct sigaction saved_[_NSIG] {};
    bool installed_[_NSIG] = {};
};

TEST_F(HostHandlesEverySignal, TerminateStillEndsComputingAndSleepingWorkers) {
    struct Case {
        const char* name;
        unsigned int(WINAPI* start)(void*);
    };
    const Case cases[] = {{"in nanosleep", SleepInNanosleep}, {"computing", Compute}};
    Probe first;
    HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, BlockInWait, &first, 0, nullptr));
    ASSERT_NE(worker, nullptr);
    Install();
    for (const Case& c : cases) {
        if (c.start == Compute && !kEndsPureComputation) {
            continue;
        }
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) { // the second after the layer has put its handler back
            Probe probe;
            HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.start, &probe, 0, nullptr));
            ASSERT_NE(thread, nullptr);
            while (probe.reached < 1) {
                std::this_thread::yield();
            }
            Install(); // again, over the layer's
            EXPECT_TRUE(TerminateThread(thread, 5));
            EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
            EXPECT_EQ(probe.destroyed, 0);
            CloseHandle(thread);
        }
    }
    EXPECT_TRUE(TerminateThread(worker, 0));
    CloseHandle(worker);
}

// Workers whose own code blocks every signal, in one of three ways, then works until the test lets them
// unblock it.
enum class Blocker { PthreadSigmask, Sigprocmask, SystemCall };

struct BlockedProbe : Probe {
    Blocker blocker = Blocker::PthreadSigmask;
    std::atomic<bool> unblock{false};
    std::atomic<bool> reservedBlocked{false}; // what the worker's mask held after its request
};

void SetEverySignal(Blocker blocker, int how) {
    sigset_t all;
    sigfillset(&all);
    switch (blocker) {
    case Blocker::PthreadSigmask:
        pthread_sigmask(how, &all, nullptr);
        break;
    case Blocker::Sigprocmask:
        sigprocmask(how, &all, nullptr);
        break;
    case Blocker::SystemCall: // past the C library: the kernel's own call
        syscall(SYS_rt_sigprocmask, how, &all, nullptr, _NSIG / 8);
        break;
    }
}

void BlockEverySignal(BlockedProbe& probe) {
    SetEverySignal(probe.blocker, SIG_BLOCK);
    sigset_t now;
    syscall(SYS_rt_sigprocmask, SIG_BLOCK, nullptr, &now, _NSIG / 8);
    probe.reservedBlocked = sigismember(&now, SIGRTMIN + 3) == 1;
    probe.reached = 1;
}

unsigned int WINAPI BlockedComputing(void* p) {
    auto* probe = static_cast<BlockedProbe*>(p);
    Sentinel sentinel{probe->destroyed};
    BlockEverySignal(*probe);
    while (!probe->unblock) {
        ++probe->rounds;
    }
    SetEverySignal(probe->blocker, SIG_UNBLOCK);
    probe->reached = 2;
    return 0;
}

unsigned int WINAPI BlockedInNanosleep(void* p) {
    auto* probe = static_cast<BlockedProbe*>(p);
    Sentinel sentinel{probe->destroyed};
    BlockEverySignal(*probe);
    while (!probe->unblock) {
        timespec millisecond{0, 1000000};
        nanosleep(&millisecond, nullptr);
    }
    SetEverySignal(probe->blocker, SIG_UNBLOCK);
    probe->reached = 2;
    return 0;
}

// The masks that code linked against the layer sets keep the layer's signal out, so TerminateThread ends
// such a worker at once. One that blocks it past the C library cannot be reached: TerminateThread returns
// after its bounded wait, and the worker ends, with the exit code given, as soon as the signal reaches it.
TEST(LayerThreads, TerminateReturnsForAWorkerThatBlocksEverySignal) {
    struct Case {
        const char* name;
        unsigned int(WINAPI* start)(void*);
        Blocker blocker;
    };
    const Case cases[] = {
        {"pthread_sigmask, in nanosleep", BlockedInNanosleep, Blocker::PthreadSigmask},
        {"pthread_sigmask, computing", BlockedComputing, Blocker::PthreadSigmask},
        {"sigprocmask, computing", BlockedComputing, Blocker::Sigprocmask},
        {"the system call, in nanosleep", BlockedInNanosleep, Blocker::SystemCall},
        {"the system call, computing", BlockedComputing, Blocker::SystemCall},
    };
    const LONG live = QzLiveKernelObjects();
    for (const Case& c : cases) {
        const bool reachable = c.blocker != Blocker::SystemCall;
        if (reachable && c.start == BlockedComputing && !kEndsPureComputation) {
            continue;
        }
        SCOPED_TRACE(c.name);
        {
            BlockedProbe probe;
            probe.blocker = c.blocker;
            HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.start, &probe, 0, nullptr));
            ASSERT_NE(thread, nullptr);
            while (probe.reached < 1) {
                std::this_thread::yield();
            }
            EXPECT_EQ(probe.reservedBlocked, !reachable);
            DWORD code = 0;
            if (reachable) {
                EXPECT_TRUE(TerminateThread(thread, 9));
                EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
            } else {
                SetLastError(0);
                EXPECT_FALSE(TerminateThread(thread, 9));
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
                EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
                EXPECT_TRUE(GetExitCodeThread(thread, &code));
                EXPECT_EQ(code, STILL_ACTIVE);
                // A second call finds the termination under way and waits as long.
                EXPECT_FALSE(TerminateThread(thread, 10));
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
            }
            probe.unblock = true;
            EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
            EXPECT_TRUE(GetExitCodeThread(thread, &code));
            EXPECT_EQ(code, 9u);
            EXPECT_EQ(probe.reached, 1); // ended as the signal reached it, running nothing after
            EXPECT_EQ(probe.destroyed, 0);
            CloseHandle(thread);
        }
        WaitForLiveObjects(live); // a finisher has let go of the thread too
    }
}

// The masks keep the rest of every request, and report the mask in force.
TEST(LayerThreads, SignalMasksKeepOnlyTheLayersSignalOut) {
    std::thread([] {
        sigset_t all;
        sigfillset(&all);
        sigset_t before;
        ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &all, &before), 0);
        sigset_t now;
        ASSERT_EQ(sigprocmask(SIG_BLOCK, nullptr, &now), 0);
        EXPECT_EQ(sigismember(&now, SIGRTMIN + 3), 0);
        EXPECT_EQ(sigismember(&now, SIGUSR1), 1);
        EXPECT_EQ(sigismember(&now, SIGRTMIN + 4), 1);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, SIGUSR1);
        ASSERT_EQ(sigprocmask(SIG_UNBLOCK, &one, nullptr), 0);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &now), 0);
        EXPECT_EQ(sigismember(&now, SIGUSR1), 0);
        EXPECT_EQ(pthread_sigmask(99, &one, nullptr), EINVAL);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }).join();
}

// A thread that has blocked every signal is still ended in the layer's waits.
unsigned int WINAPI BlockSignalsThenWait(void* p) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    return BlockInWait(p);
}

TEST(LayerThreads, TerminateEndsAThreadThatBlocksSignalsInItsWait) {
    Probe probe;
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, BlockSignalsThenWait, &probe, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    while (probe.reached < 1) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(TerminateThread(thread, 3));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    SetEvent(probe.gate);
    EXPECT_EQ(probe.reached, 1);
    CloseHandle(thread);
}

// The layer maps each thread's stack itself: of the size given, or of the process's default thread stack
// size. A size below the system's minimum, or too small for the process's static thread-local storage (a
// sanitizer's is most of a MiB), is raised, as far as the default.
TEST(LayerThreads, ThreadsRunOnStacksOfTheSizeGiven) {
    pthread_attr_t defaults;
    ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
    size_t defaultSize = 0;
    pthread_attr_getstacksize(&defaults, &defaultSize);
    pthread_attr_destroy(&defaults);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t minimum = (PTHREAD_STACK_MIN + page - 1) / page * page;
    const unsigned mebibyte = 1u << 20;
    const struct {
        unsigned requested;
        size_t least, most;
    } cases[] = {{0, defaultSize, defaultSize}, {1, minimum, defaultSize}, {mebibyte, mebibyte, mebibyte}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        std::atomic<size_t> size{0};
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(
            nullptr, c.requested,
            [](void* p) -> unsigned int {
                pthread_attr_t attr;
                size_t bytes = 0;
                if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                    pthread_attr_getstacksize(&attr, &bytes);
                    pthread_attr_destroy(&attr);
                }
                static_cast<std::atomic<size_t>*>(p)->store(bytes);
                return 0;
            },
            &size, 0, nullptr));
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_GE(size.load(), c.least);
        EXPECT_LE(size.load(), c.most);
        CloseHandle(thread);
    }
}

TEST(LayerThreads, ObjectsGoWithTheirLastUser) {
    const LONG live = QzLiveKernelObjects();
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(QzLiveKernelObjects(), live + 1);
    CloseHandle(event);
    EXPECT_EQ(QzLiveKernelObjects(), live);

    // A thread's handle closed while it runs: the thread's object and queue stay until the thread ends.
    Probe probe;
    unsigned id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, BlockInWait, &probe, 0, &id));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(QzLiveKernelObjects(), live + 3); // the probe's gate, the thread, its queue
    CloseHandle(thread);
    EXPECT_EQ(QzLiveKernelObjects(), live + 3);
    SetEvent(probe.gate);
    WaitForLiveObjects(live + 1);
    EXPECT_EQ(probe.reached, 2);
}

TEST(LayerThreads, HandleValuesAndThreadIdsAreNeverReused) {
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(first);
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(second);

    unsigned ids[2] = {0, 0};
    for (unsigned& id : ids) {
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(
            nullptr, 0, [](void*) -> unsigned int { return 0; }, nullptr, 0, &id));
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST(LayerThreads, RefusedRequests) {
    SetLastError(0);
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    const unsigned kCreateSuspended = 4;
    unsigned id = 77;
    errno = 0;
    EXPECT_EQ(_beginthreadex(
                  nullptr, 0, [](void*) -> unsigned int { return 0; }, nullptr, kCreateSuspended, &id),
              0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(id, 77u);

    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(TerminateThread(event, 0)); // not a thread
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);

    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x1234), 0, 0), -1); // no windows here
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(LayerMessages, NoThreadHasIdZero) {
    // Windows refuses it too; wine accepts it, so this is checked here only.
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(LayerMessages, QueueHoldsTenThousandMessages) {
    std::thread([] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        const DWORD self = GetCurrentThreadId();
        for (int i = 0; i < 10000; ++i) {
            ASSERT_TRUE(PostThreadMessageA(self, WM_USER, static_cast<WPARAM>(i), 0));
        }
        EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_TRUE(PostThreadMessageA(self, WM_USER, 0, 0));
        // Messages the reader has looked at count as much as those posted since.
        EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
        for (int taken = 1; taken <= 5; ++taken) {
            ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(taken));
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(PostThreadMessageA(self, WM_USER + 1, 0, 0)) << i;
        }
        EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
        // A filtered take from among the newest makes room too.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
        EXPECT_TRUE(PostThreadMessageA(self, WM_USER, 0, 0));
        EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
    }).join();
}

struct Poster {
    DWORD reader = 0;
    LPARAM index = 0;
    std::atomic<long> accepted{0}; // posts known to have returned TRUE
};

// Posts numbered messages to the reader as fast as the quota lets it, until it is ended.
unsigned int WINAPI PostToReader(void* p) {
    auto* poster = static_cast<Poster*>(p);
    for (long next = 0;;) {
        if (PostThreadMessageA(poster->reader, WM_USER, static_cast<WPARAM>(next), poster->index)) {
            poster->accepted.store(++next);
        }
    }
}

// Threads ended by force while they post to a reader leave its queue whole: of each poster, the reader takes
// the messages 0, 1, 2, ... once each, as many as its posts returned or one more (the post it was ended in,
// if that one had queued its message), and the queue still takes the posts of everyone else.
TEST(LayerMessages, PostersEndedByForceLeaveNothingHalfDone) {
#if defined(QZ_TEST_UNDER_EMULATOR) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kRounds = 10;
#else
    constexpr int kRounds = 40;
#endif
    constexpr int kPosters = 4;
    const LONG live = QzLiveKernelObjects();
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<DWORD> reader{0};
        std::vector<long> taken(kPosters, 0);
        long strays = 0;
        std::thread consumer([&] {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            reader = GetCurrentThreadId();
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                const size_t poster = static_cast<size_t>(msg.lParam);
                if (poster >= taken.size() || msg.wParam != static_cast<WPARAM>(taken[poster]++)) {
                    ++strays;
                }
            }
        });
        while (reader == 0) {
            std::this_thread::yield();
        }
        Poster posters[kPosters];
        HANDLE threads[kPosters];
        for (int p = 0; p < kPosters; ++p) {
            posters[p].reader = reader;
            posters[p].index = p;
            unsigned id = 0;
            threads[p] =
                reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PostToReader, &posters[p], 0, &id));
            ASSERT_NE(threads[p], nullptr);
        }
        // Each is ended at another moment: some before their first post, some with the queue at its quota.
        for (int p = 0; p < kPosters; ++p) {
            std::this_thread::sleep_for(std::chrono::microseconds((round * 37 + p * 211) % 1500));
            ASSERT_TRUE(TerminateThread(threads[p], 9));
            ASSERT_EQ(WaitForSingleObject(threads[p], 0), WAIT_OBJECT_0);
            CloseHandle(threads[p]);
        }
        // The posters may have left the queue at its quota: the reader makes room.
        BOOL quit = FALSE;
        DWORD error = 0;
        while (!(quit = PostThreadMessageA(reader, WM_QUIT, 0, 0)) &&
               (error = GetLastError()) == ERROR_NOT_ENOUGH_QUOTA) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(quit) << "error " << error; // ends the process: the reader would wait for ever
        consumer.join();
        EXPECT_EQ(strays, 0) << "round " << round;
        for (int p = 0; p < kPosters; ++p) {
            const long accepted = posters[p].accepted.load();
            EXPECT_TRUE(taken[p] == accepted || taken[p] == accepted + 1)
                << "round " << round << ", poster " << p << ": " << taken[p] << " taken, " << accepted
                << " accepted";
        }
    }
    WaitForLiveObjects(live);
}

TEST(LayerMessages, QueueOfAThreadNotStartedByTheLayerGoesWithIt) {
    const LONG live = QzLiveKernelObjects();
    std::atomic<DWORD> id{0};
    std::atomic<bool> posted{false};
    std::thread thread([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        id = GetCurrentThreadId();
        while (!posted) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(PostThreadMessageA(id, WM_USER, 0, 0));
    });
    while (id == 0) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(PostThreadMessageA(id, WM_USER, 0, 0)); // this thread now knows the queue
    posted = true;
    thread.join();
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    EXPECT_EQ(QzLiveKernelObjects(), live);
}

TEST(LayerCriticalSections, LeaveByAThreadThatDoesNotOwnItChangesNothing) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::thread([&] {
        LeaveCriticalSection(&cs);
        EXPECT_FALSE(TryEnterCriticalSection(&cs));
    }).join();
    LeaveCriticalSection(&cs);
    std::thread([&] {
        EXPECT_TRUE(TryEnterCriticalSection(&cs));
        LeaveCriticalSection(&cs);
    }).join();
    DeleteCriticalSection(&cs);
}

} // namespace
