// The thread, event, critical-section and message calls that the library relies on, the same cases on both
// targets: against the real kernel on Windows, against the project's own layer on Linux.
#include "Quorvel_Zunta/platform/win32.h"
#include "tests/support/MessageChains.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Gate {
    Gate() : h(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() { CloseHandle(h); }
    HANDLE h;
};

TEST(Events, SignalledStateAndTimeOuts) {
    struct Case {
        const char* name;
        BOOL manualReset, initial;
        DWORD first, second; // two waits with time-out 0
    };
    const Case cases[] = {
        {"auto-reset, signalled: one wait takes it", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"manual-reset, signalled: stays so", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto-reset, not signalled", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"manual-reset, not signalled", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE event = CreateEventA(nullptr, c.manualReset, c.initial, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT); // a finite wait that runs out
        EXPECT_TRUE(SetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.manualReset ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST(Events, SetEventWakesAWaiterOfAnotherThread) {
    for (BOOL manualReset : {FALSE, TRUE}) {
        HANDLE event = CreateEventA(nullptr, manualReset, FALSE, nullptr);
        std::atomic<DWORD> result{0xDEAD};
        std::atomic<bool> waiting{false};
        std::thread waiter([&] {
            waiting = true;
            result = WaitForSingleObject(event, INFINITE);
        });
        // Signal once the waiter is (all but surely) blocked, so the wake-up itself is what gets tested: a
        // lost one hangs the test.
        while (!waiting) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(event);
        waiter.join();
        EXPECT_EQ(result, WAIT_OBJECT_0);
        CloseHandle(event);
    }
}

TEST(Handles, ClosedHandleIsRefused) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

struct ThreadArgs {
    HANDLE gate;
    std::atomic<int> reached{0};
    std::atomic<DWORD> id{0};
};

unsigned int WINAPI WaitForGate(void* p) {
    auto* args = static_cast<ThreadArgs*>(p);
    args->id = GetCurrentThreadId();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // a queue, so the thread can be posted to
    args->reached = 1;
    WaitForSingleObject(args->gate, INFINITE);
    args->reached = 2;
    return 0;
}

unsigned int WINAPI EndThroughEndThreadEx(void* p) {
    static_cast<ThreadArgs*>(p)->reached = 1;
    _endthreadex(5);
    static_cast<ThreadArgs*>(p)->reached = 2; // never
    return 0;
}

TEST(Threads, HandleIsSignalledOnceTheThreadHasEnded) {
    struct Case {
        const char* name;
        unsigned int(WINAPI* start)(void*);
        int reached;
    };
    for (const Case& c : {Case{"returns", WaitForGate, 2}, Case{"_endthreadex", EndThroughEndThreadEx, 1}}) {
        SCOPED_TRACE(c.name);
        Gate gate;
        ThreadArgs args;
        args.gate = gate.h;
        unsigned id = 0;
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.start, &args, 0, &id));
        ASSERT_NE(thread, nullptr);
        EXPECT_NE(id, 0u);
        if (c.start == WaitForGate) {
            EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
            SetEvent(gate.h);
        }
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // stays signalled
        EXPECT_EQ(args.reached, c.reached);
        EXPECT_TRUE(CloseHandle(thread));
    }
}

// Starts a WaitForGate thread and returns once it waits at the gate (null if the start failed).
HANDLE StartWaitingAtGate(ThreadArgs& args, unsigned& id) {
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitForGate, &args, 0, &id));
    while (thread && args.reached < 1) {
        std::this_thread::yield();
    }
    return thread;
}

TEST(Threads, HandleClosedWhileTheThreadRuns) {
    Gate gate;
    ThreadArgs args;
    args.gate = gate.h;
    unsigned id = 0;
    HANDLE thread = StartWaitingAtGate(args, id);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(PostThreadMessageA(id, WM_USER, 0, 0)); // the thread and its queue live on
    SetEvent(gate.h);
    // Posts fail once the thread has gone; a queue filled meanwhile is no sign of that.
    while (PostThreadMessageA(id, WM_NULL, 0, 0) || GetLastError() == ERROR_NOT_ENOUGH_QUOTA) {
        std::this_thread::yield();
    }
    EXPECT_EQ(args.reached, 2);
}

TEST(Threads, TerminateEndsAThreadBlockedInAWait) {
    Gate gate;
    ThreadArgs args;
    args.gate = gate.h;
    unsigned id = 0;
    HANDLE thread = StartWaitingAtGate(args, id);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(TerminateThread(thread, 9));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 9u);
    SetEvent(gate.h);
    Sleep(20);
    EXPECT_EQ(args.reached, 1); // nothing after the wait ran
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0)); // its queue went with it (wine's error code differs)
}

struct Sentinel {
    std::atomic<int>* destroyed;
    ~Sentinel() { ++*destroyed; }
};

struct EndArgs {
    std::atomic<int> destroyed{0}, after{0};
};

// _endthreadex inside a handler that swallows everything, under a frame with a destructor.
unsigned int WINAPI EndInsideACatch(void* p) {
    auto* args = static_cast<EndArgs*>(p);
    Sentinel sentinel{&args->destroyed};
    try {
        throw 1;
    } catch (...) {
        _endthreadex(5);
    }
    ++args->after;
    return 0;
}

unsigned int WINAPI ReturnSix(void*) {
    return 6;
}

TEST(Threads, ExitCodeOfAThreadThatReturnedOrEndedItself) {
    struct Case {
        const char* name;
        unsigned int(WINAPI* start)(void*);
        DWORD code;
    };
    for (const Case& c :
         {Case{"returned", ReturnSix, 6}, Case{"_endthreadex inside a catch", EndInsideACatch, 5}}) {
        SCOPED_TRACE(c.name);
        EndArgs args;
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.start, &args, 0, nullptr));
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(args.after, 0);
        EXPECT_EQ(args.destroyed, 0); // nothing was unwound
        EXPECT_TRUE(CloseHandle(thread));
    }
}

TEST(Messages, PostToAThreadThatHasEnded) {
    Gate gate;
    SetEvent(gate.h);
    ThreadArgs args;
    args.gate = gate.h;
    unsigned id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitForGate, &args, 0, &id));
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0)); // ended, though its handle is still open
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    CloseHandle(thread);
}

TEST(Messages, FiltersPeekAndGetOnTheThreadsOwnQueue) {
    std::thread([] {
        MSG msg{};
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)); // makes the queue; nothing in it
        const DWORD self = GetCurrentThreadId();
        ASSERT_TRUE(PostThreadMessageA(self, WM_USER + 1, 11, -11));
        ASSERT_TRUE(PostThreadMessageA(self, WM_USER + 2, 22, -22));
        ASSERT_TRUE(PostThreadMessageA(self, WM_APP, 33, -33));

        // A range picks a later message first.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_APP);
        EXPECT_EQ(msg.wParam, 33u);
        EXPECT_EQ(msg.lParam, -33);
        EXPECT_EQ(msg.hwnd, nullptr);
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));

        // PM_NOREMOVE leaves it; the oldest comes first.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, WM_USER + 1);
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, WM_USER + 1);
        EXPECT_EQ(msg.lParam, -11);
        ASSERT_EQ(GetMessageA(&msg, nullptr, WM_USER, WM_USER + 5), TRUE);
        EXPECT_EQ(msg.message, WM_USER + 2);
        EXPECT_EQ(msg.wParam, 22u);
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

        ASSERT_TRUE(PostThreadMessageA(self, WM_QUIT, 4, 0));
        EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 4u);
    }).join();
}

TEST(Messages, GetMessageWaitsForTheHostsPost) {
    Gate ready;
    std::atomic<DWORD> id{0};
    MSG got{};
    BOOL result = -2;
    std::thread reader([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        id = GetCurrentThreadId();
        SetEvent(ready.h);
        result = GetMessageA(&got, nullptr, 0, 0);
    });
    ASSERT_EQ(WaitForSingleObject(ready.h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(PostThreadMessageA(id, WM_USER + 9, 0xFFFFFFFFu, INT32_MIN));
    reader.join();
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(got.message, WM_USER + 9);
    EXPECT_EQ(got.wParam, 0xFFFFFFFFu);
    EXPECT_EQ(got.lParam, INT32_MIN);
}

// A message's parameters are as wide as a pointer on every target, so a pointer posted to another thread
// arrives whole in either of them. A heap address may lie below 4 GiB even on a 64-bit target, so a second
// value has its top byte set (and so the sign of an LPARAM): a record that kept 32 bits would lose it.
static_assert(sizeof(WPARAM) == sizeof(void*), "WPARAM holds a pointer");
static_assert(sizeof(LPARAM) == sizeof(void*), "LPARAM holds a pointer");

TEST(Messages, APointerPostedToAWorkerArrivesWhole) {
    const auto object = std::make_unique<int>(42);
    const uintptr_t heap = reinterpret_cast<uintptr_t>(object.get());
    constexpr uintptr_t kHigh = uintptr_t{0xA5} << (8 * (sizeof(uintptr_t) - 1)) | 0x5A;
    static_assert(sizeof(uintptr_t) < 8 || kHigh > 0xFFFFFFFFu, "bits above the low 32");

    Gate ready, posted;
    std::atomic<DWORD> id{0};
    MSG got[2] = {};
    BOOL results[2] = {-2, -2};
    std::thread worker([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        id = GetCurrentThreadId();
        SetEvent(ready.h);
        // Reads once both are posted, so that a failed post cannot leave it waiting for ever.
        WaitForSingleObject(posted.h, INFINITE);
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            results[0] = GetMessageA(&got[0], nullptr, 0, 0);
        }
        results[1] = PeekMessageA(&got[1], nullptr, 0, 0, PM_REMOVE);
    });
    ASSERT_EQ(WaitForSingleObject(ready.h, INFINITE), WAIT_OBJECT_0);
    const bool sent =
        PostThreadMessageA(id, WM_USER + 1, static_cast<WPARAM>(heap), static_cast<LPARAM>(heap)) &&
        PostThreadMessageA(id, WM_USER + 2, static_cast<WPARAM>(kHigh), static_cast<LPARAM>(kHigh));
    SetEvent(posted.h);
    worker.join();
    ASSERT_TRUE(sent);

    EXPECT_EQ(results[0], TRUE);
    EXPECT_EQ(got[0].message, WM_USER + 1);
    EXPECT_EQ(got[0].wParam, heap);
    EXPECT_EQ(static_cast<uintptr_t>(got[0].lParam), heap);

    EXPECT_EQ(results[1], TRUE);
    EXPECT_EQ(got[1].message, WM_USER + 2);
    EXPECT_EQ(got[1].wParam, kHigh);
    EXPECT_EQ(static_cast<uintptr_t>(got[1].lParam), kHigh);
    EXPECT_LT(got[1].lParam, 0); // the top bit is the sign of the signed parameter
}

TEST(Messages, AFilterFindsWhatWasPostedAfterAnEarlierLook) {
    std::thread([] {
        MSG msg{};
        const DWORD self = GetCurrentThreadId();
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ASSERT_TRUE(PostThreadMessageA(self, WM_USER + 1, 1, 0));
        ASSERT_TRUE(PostThreadMessageA(self, WM_USER + 2, 2, 0));
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)); // the reader has looked at both
        ASSERT_TRUE(PostThreadMessageA(self, WM_APP, 3, 0));
        ASSERT_TRUE(PostThreadMessageA(self, WM_USER + 3, 4, 0));

        const struct {
            UINT min, max;
            WPARAM expected;
        } takes[] = {
            {WM_APP, WM_APP, 3},           // newer than everything looked at before
            {WM_USER + 3, WM_USER + 9, 4}, // likewise, past the one taken from among them
            {0, 0, 1},                     // then the oldest again
            {0, 0, 2},
        };
        for (const auto& take : takes) {
            SCOPED_TRACE(take.expected);
            ASSERT_TRUE(PeekMessageA(&msg, nullptr, take.min, take.max, PM_REMOVE));
            EXPECT_EQ(msg.wParam, take.expected);
        }
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    }).join();
}

// Every producer's messages arrive, each producer's in the order it posted them, and the time stamps never go
// back in the order the reader takes them.
TEST(Messages, ManyProducersToOneReader) {
    constexpr int kProducers = 8;
    constexpr int kMessages = 3000;
    std::atomic<DWORD> reader{0};
    std::vector<int> next(kProducers, 0);
    bool inOrder = true, timesInOrder = true;
    std::thread consumer([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        reader = GetCurrentThreadId();
        DWORD lastTime = 0;
        for (int left = kProducers * kMessages; left > 0; --left) {
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
                inOrder = false;
                return;
            }
            const size_t producer = msg.lParam;
            if (producer >= next.size() || msg.wParam != static_cast<WPARAM>(next[producer]++)) {
                inOrder = false;
            }
            if (left < kProducers * kMessages && static_cast<LONG>(msg.time - lastTime) < 0) {
                timesInOrder = false;
            }
            lastTime = msg.time;
        }
    });
    while (reader == 0) {
        std::this_thread::yield();
    }
    std::vector<std::thread> producers;
    std::atomic<int> refused{0};
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kMessages; ++i) {
                while (!PostThreadMessageA(reader, WM_USER, static_cast<WPARAM>(i), p)) {
                    if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA) {
                        refused++;
                        return;
                    }
                    std::this_thread::yield();
                }
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    if (refused != 0) {
        PostThreadMessageA(reader, WM_QUIT, 0, 0);
    }
    consumer.join();
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(timesInOrder);
    for (int count : next) {
        EXPECT_EQ(count, kMessages);
    }
}

// One order across threads: producers take turns, each posting once its predecessor's post has returned, so
// the reader must take the messages in exactly the order of the turns (a queue per producer would not).
TEST(Messages, APostAfterAnotherThreadsPostIsTakenAfterIt) {
    constexpr int kProducers = 4;
    constexpr int kTurns = 2000;
    std::atomic<DWORD> reader{0};
    std::atomic<int> turn{0};
    int taken = 0;
    bool inTurnOrder = true;
    std::thread consumer([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        reader = GetCurrentThreadId();
        for (; taken < kTurns; ++taken) {
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0 || msg.wParam != static_cast<WPARAM>(taken)) {
                inTurnOrder = false;
                return;
            }
        }
    });
    while (reader == 0) {
        std::this_thread::yield();
    }
    std::vector<std::thread> producers;
    std::atomic<bool> refused{false};
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int next = p; next < kTurns && !refused; next += kProducers) {
                while (turn.load() != next && !refused) {
                    std::this_thread::yield();
                }
                if (!PostThreadMessageA(reader, WM_USER, static_cast<WPARAM>(next), p)) {
                    refused = true;
                }
                turn.store(next + 1);
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    if (refused) {
        PostThreadMessageA(reader, WM_QUIT, 0, 0);
    }
    consumer.join();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(inTurnOrder) << "message " << taken << " out of turn";
    EXPECT_EQ(taken, kTurns);
}

// The chains' channel (tests/support/MessageChains.h) over the thread queue of the reader's thread.
class ThreadQueueChannel {
public:
    void Open() {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        m_reader.store(GetCurrentThreadId());
    }
    void WaitOpen() {
        while (m_reader.load() == 0) {
            std::this_thread::yield();
        }
    }
    bool Take(WPARAM* value) {
        MSG msg;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            return false;
        }
        *value = msg.wParam;
        return true;
    }
    void Quit() { PostThreadMessageA(m_reader.load(), WM_QUIT, 0, 0); }
    class Sender {
    public:
        explicit Sender(ThreadQueueChannel& channel) : m_reader(channel.m_reader.load()) {}
        bool Post(WPARAM value) {
            while (!PostThreadMessageA(m_reader, WM_USER, value, 0)) {
                if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA) {
                    return false;
                }
                std::this_thread::yield();
            }
            return true;
        }

    private:
        DWORD m_reader;
    };

private:
    std::atomic<DWORD> m_reader{0};
};

// The order across threads under random schedules: chains of posts, each handed from thread to thread, come
// out each in its order, and every message once; also from 64 threads at once.
TEST(Messages, ChainsOfPostsHandedBetweenThreadsComeOutInOrder) {
#if defined(QZ_TEST_UNDER_EMULATOR) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kScale = 5; // every call is many times slower there
#else
    constexpr int kScale = 1;
#endif
    const qztest::ChainPlan plans[] = {
        {8, 48, 400 / kScale, 1}, {8, 48, 400 / kScale, 2}, {64, 64, 80 / kScale, 3}};
    for (const qztest::ChainPlan& plan : plans) {
        SCOPED_TRACE(testing::Message() << plan.threads << " threads, seed " << plan.seed);
        ThreadQueueChannel channel;
        const qztest::ChainOutcome outcome = qztest::RunChains(channel, plan);
        EXPECT_EQ(outcome.refused, 0);
        EXPECT_EQ(outcome.taken, static_cast<long>(plan.chains) * plan.hops);
        EXPECT_EQ(outcome.outOfOrder, 0);
        EXPECT_EQ(outcome.duplicated, 0);
        EXPECT_EQ(outcome.missing, 0);
        EXPECT_TRUE(outcome.endLast);
    }
}

TEST(CriticalSections, RecursiveAndOwnedPerThread) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    auto takenByAnother = [&] {
        BOOL taken = FALSE;
        std::thread([&] {
            taken = TryEnterCriticalSection(&cs);
            if (taken) {
                LeaveCriticalSection(&cs);
            }
        }).join();
        return taken != FALSE;
    };
    EXPECT_TRUE(takenByAnother());
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs); // the owner enters again at once
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_FALSE(takenByAnother());
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(takenByAnother()); // one level left
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(takenByAnother());
    DeleteCriticalSection(&cs);
}

TEST(CriticalSections, ExcludeOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++total;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(total, 200000);
    DeleteCriticalSection(&cs);
}

// Threads that find the section owned for a while go to sleep; every one of them must be woken in the end,
// however the owners come and go (a lost wake-up leaves a thread asleep on a free section: the test hangs).
// A lost wake-up needs an unlucky moment, so the scenario runs several times.
TEST(CriticalSections, EverySleeperIsWokenAsOwnersComeAndGo) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 20000;
    for (int run = 0; run < 4; ++run) {
        CRITICAL_SECTION cs;
        InitializeCriticalSection(&cs);
        long long total = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRounds; ++i) {
                    if ((i + t) % 3 == 0) {
                        while (!TryEnterCriticalSection(&cs)) {
                            std::this_thread::yield();
                        }
                    } else {
                        EnterCriticalSection(&cs);
                    }
                    ++total;
                    if (i % 1000 == t) {
                        // Held long enough for the others to stop spinning and sleep.
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                    LeaveCriticalSection(&cs);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(total, static_cast<long long>(kThreads) * kRounds);
        DeleteCriticalSection(&cs);
    }
}

} // namespace
