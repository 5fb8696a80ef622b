// What the Linux layer adds to, or does differently from, the Windows calls (platform/win32api/Threads.h).
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace {

// Waits until every thread of the layer that the test started has left: the count only falls as they go.
void WaitForLiveObjects(LONG expected) {
    while (QzLiveKernelObjects() != expected) {
        std::this_thread::yield();
    }
}

// Shared between a test and the thread it starts, so the fields are atomic and the probe has to
// outlive the thread. `reached` is 1 just before the first termination point and 2 after the
// second. The gate is manual-reset and starts unsignalled, so an infinite wait on it ends only by
// SetEvent or by a termination.
struct Probe {
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> reached{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> caught{0};
    // What the termination point answered when the thread was terminated in it, and on the next call.
    std::atomic<uint64_t> first{0}, again{0};
    // Written by BlockInWait alone; the other start functions leave it 0, which is what their
    // cases expect.
    std::atomic<DWORD> error{0};
    ~Probe() { CloseHandle(gate); }
};

// Counts how often a thread's frame is left with its destructors run. One, together with `caught`
// at 0, means the start function returned normally.
struct Sentinel {
    std::atomic<int>& destroyed;
    ~Sentinel() { ++destroyed; }
};

// Each runs its termination point inside a `catch (...)` that does not rethrow, as a host's code may.
unsigned int WINAPI BlockInWait(void* p) {
    auto* probe = static_cast<Probe*>(p);
    Sentinel sentinel{probe->destroyed};
    try {
        probe->reached = 1;
        probe->first = WaitForSingleObject(probe->gate, INFINITE);
        // Read before the next wait, which may set an error of its own.
        probe->error = GetLastError();
        // The gate is still unsignalled in the termination case, so an ordinary wait of 0 ms would
        // answer WAIT_TIMEOUT. WAIT_FAILED here shows that the termination is still pending after
        // it was first reported.
        probe->again = WaitForSingleObject(probe->gate, 0);
        probe->reached = 2;
    } catch (...) {
        ++probe->caught;
    }
    return 0;
}

// first: the result, the message and its wParam, packed.
uint64_t GetMessageAnswer() {
    MSG msg{};
    const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    // The result goes in from bit 48, the message from bit 32 and wParam below. Result 0, WM_QUIT
    // (0x12) and wParam 41 (0x29) give 0x1200000029, while a result of -1 would set the top 16
    // bits. This works as long as wParam fits 32 bits.
    return static_cast<uint64_t>(result) << 48 | static_cast<uint64_t>(msg.message) << 32 | msg.wParam;
}

// Nothing is posted to this thread, so both answers can come only from the termination. The second
// call checks that the quit message is not used up by the first.
unsigned int WINAPI BlockInGetMessage(void* p) {
    auto* probe = static_cast<Probe*>(p);
    Sentinel sentinel{probe->destroyed};
    try {
        probe->reached = 1;
        probe->first = GetMessageAnswer();
        probe->again = GetMessageAnswer();
        probe->reached = 2;
    } catch (...) {
        ++probe->caught;
    }
    return 0;
}

unsigned int WINAPI SpinOnTerminationPoint(void* p) {
    auto* probe = static_cast<Probe*>(p);
    Sentinel sentinel{probe->destroyed};
    try {
        probe->reached = 1;
        // Never blocks, so there is no wait to wake: the thread has to notice the request by
        // polling.
        while (!QzThreadTerminationPoint()) {
        }
        probe->first = TRUE;
        probe->again = QzThreadTerminationPoint();
        probe->reached = 2;
    } catch (...) {
        ++probe->caught;
    }
    return 0;
}

TEST(LayerThreads, TerminationPointsAnswerThatTheThreadIsToEnd) {
    // The low part must equal the exit code given to TerminateThread below.
    const uint64_t quit = uint64_t{WM_QUIT} << 32 | 41; // GetMessageA's 0, WM_QUIT, the exit code
    struct Case {
        const char* name;
        unsigned int(WINAPI* start)(void*);
        uint64_t first, again;
        DWORD error;
    };
    for (const Case& c :
         {Case{"WaitForSingleObject", BlockInWait, WAIT_FAILED, WAIT_FAILED, ERROR_OPERATION_ABORTED},
          Case{"GetMessageA", BlockInGetMessage, quit, quit, 0},
          Case{"QzThreadTerminationPoint", SpinOnTerminationPoint, TRUE, TRUE, 0}}) {
        SCOPED_TRACE(c.name);
        // Taken before the probe creates its gate and compared after the inner block has closed
        // it, so gate, thread and queue must all be gone by then.
        const LONG live = QzLiveKernelObjects();
        {
            Probe probe;
            unsigned id = 0;
            HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.start, &probe, 0, &id));
            ASSERT_NE(thread, nullptr);
            // From here the thread may be asleep in its termination point or still on its way
            // there. Both must give the same answers, because the request stays pending until the
            // thread looks.
            while (probe.reached < 1) {
                std::this_thread::yield();
            }
            EXPECT_TRUE(TerminateThread(thread, 41));
            // The handle is signalled only after the start function has returned, so the probe's
            // fields are final and the sentinel is destroyed. The probe lives on this stack, so it
            // must not go before this wait ends.
            EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
            EXPECT_EQ(probe.first, c.first);
            EXPECT_EQ(probe.again, c.again);
            EXPECT_EQ(probe.error, c.error);
            EXPECT_EQ(probe.reached, 2); // unlike Windows, the thread's code runs on and returns
            EXPECT_EQ(probe.destroyed, 1);
            EXPECT_EQ(probe.caught, 0); // nothing was thrown
            EXPECT_TRUE(CloseHandle(thread));
        }
        EXPECT_EQ(QzLiveKernelObjects(), live);
    }
}

// The -1 values mark answers never written, since the calls give 0 or 1. The gate is manual-reset,
// so the first wait does not use up its signal: the last wait would succeed too, and its
// WAIT_FAILED can come only from the termination.
struct HoldProbe {
    HANDLE gate = CreateEventA(nullptr, TRUE, TRUE, nullptr); // signalled
    std::atomic<BOOL> wasTerminable{-1}, pointHeld{-1}, wasHeld{-1};
    std::atomic<DWORD> waitHeld{0}, waitAfter{0};
    std::atomic<BOOL> getHeld{-1};
    std::atomic<UINT> messageHeld{0};
    ~HoldProbe() { CloseHandle(gate); }
};

// Spins until the request has arrived, so that every later call runs with a termination already
// pending.
unsigned int WINAPI HoldTheTermination(void* p) {
    auto* probe = static_cast<HoldProbe*>(p);
    while (!QzThreadTerminationPoint()) {
    }
    probe->wasTerminable = QzSetThreadTerminable(FALSE);
    probe->pointHeld = QzThreadTerminationPoint();
    probe->waitHeld = WaitForSingleObject(probe->gate, INFINITE);
    // Gives GetMessageA something to return; with the termination held and the queue empty it
    // would block for good.
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG msg{};
    probe->getHeld = GetMessageA(&msg, nullptr, 0, 0);
    probe->messageHeld = msg.message;
    probe->wasHeld = QzSetThreadTerminable(TRUE);
    probe->waitAfter = WaitForSingleObject(probe->gate, INFINITE);
    return 0;
}

// TerminateThread needs no handshake first: the thread does nothing until it sees the request.
TEST(LayerThreads, HeldTerminationPointsAnswerAsUsualUntilReleased) {
    HoldProbe probe;
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, HoldTheTermination, &probe, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(TerminateThread(thread, 0));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.wasTerminable, TRUE);
    EXPECT_EQ(probe.pointHeld, FALSE);
    EXPECT_EQ(probe.waitHeld, WAIT_OBJECT_0);
    EXPECT_EQ(probe.getHeld, TRUE);
    EXPECT_EQ(probe.messageHeld, static_cast<UINT>(WM_USER));
    EXPECT_EQ(probe.wasHeld, FALSE);
    EXPECT_EQ(probe.waitAfter, WAIT_FAILED); // still pending
    CloseHandle(thread);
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
    // Exact without polling: _beginthreadex makes the thread object and its queue before it
    // returns, and the thread cannot end while the gate is closed.
    EXPECT_EQ(QzLiveKernelObjects(), live + 3); // the probe's gate, the thread, its queue
    CloseHandle(thread);
    // Closing dropped the handle table's reference only; the running thread holds its own.
    EXPECT_EQ(QzLiveKernelObjects(), live + 3);
    SetEvent(probe.gate);
    // With the handle closed there is nothing to wait on, so the count tells when the thread has
    // gone. The one object left is the gate, which the probe still holds.
    WaitForLiveObjects(live + 1);
    EXPECT_EQ(probe.reached, 2);
}

TEST(LayerThreads, HandleValuesAndThreadIdsAreNeverReused) {
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(first);
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(first, second);
    // The stale value must fail instead of reaching the second event, as it would if handle values
    // were reused.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(second);

    unsigned ids[2] = {0, 0};
    for (unsigned& id : ids) {
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(
            nullptr, 0, [](void*) -> unsigned int { return 0; }, nullptr, 0, &id));
        ASSERT_NE(thread, nullptr);
        // The first thread has ended before the second starts, which is when an id could be handed
        // out again.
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
    // A marker: a request refused for its arguments leaves the variable alone, whereas a failed
    // thread creation writes 0 to it.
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
    // A fresh thread starts with an empty queue of its own, so the counts below are exact.
    std::thread([] {
        MSG msg;
        // Makes sure the thread has a queue before anything is posted to it.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        const DWORD self = GetCurrentThreadId();
        for (int i = 0; i < 10000; ++i) {
            ASSERT_TRUE(PostThreadMessageA(self, WM_USER, static_cast<WPARAM>(i), 0));
        }
        EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
        // Removes message 0 and leaves 9999, so exactly one more post fits.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_TRUE(PostThreadMessageA(self, WM_USER, 0, 0));
        // Messages the reader has looked at count as much as those posted since.
        EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
        for (int taken = 1; taken <= 5; ++taken) {
            ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(taken));
        }
        // These five replace the messages just taken and fill the queue again. Their different
        // number lets the filter below pick one from the newest end, past thousands of older
        // messages.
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

TEST(LayerMessages, QueueOfAThreadNotStartedByTheLayerGoesWithIt) {
    const LONG live = QzLiveKernelObjects();
    std::atomic<DWORD> id{0};
    std::atomic<bool> posted{false};
    std::thread thread([&] {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        // Published only after the peek, so whoever sees a non-zero id can post to an existing
        // queue.
        id = GetCurrentThreadId();
        // Keeps the thread, and with it the queue, alive until the other thread has posted.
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
    // Must fail although this thread has posted to that queue before: knowing a queue must not
    // keep it open.
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    // Two messages were never read; the queue goes all the same.
    EXPECT_EQ(QzLiveKernelObjects(), live);
}

TEST(LayerCriticalSections, LeaveByAThreadThatDoesNotOwnItChangesNothing) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The check needs another thread, because the owner's own TryEnterCriticalSection would
    // succeed by entering again.
    std::thread([&] {
        LeaveCriticalSection(&cs);
        EXPECT_FALSE(TryEnterCriticalSection(&cs));
    }).join();
    // A single leave has to free the section, which shows that the foreign leave changed neither
    // owner nor depth.
    LeaveCriticalSection(&cs);
    std::thread([&] {
        EXPECT_TRUE(TryEnterCriticalSection(&cs));
        LeaveCriticalSection(&cs);
    }).join();
    DeleteCriticalSection(&cs);
}

} // namespace
