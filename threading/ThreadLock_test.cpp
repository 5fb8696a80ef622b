#include "Quorvel_Zunta/threading/ThreadLock.h"
#include "tests/support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Another implementation of the interface, counting the levels taken through it. When given a holder, it
// records the holder's count at each Lock, as the holder shows it while the call would wait.
class CountingLock final : public IThreadLock {
public:
    void Lock() override {
        ++levels;
        ++locks;
        if (holder) {
            countsSeenByLock.push_back(holder->GetLockCount());
        }
    }
    void UnLock() override {
        --levels;
        ++unlocks;
    }
    int levels = 0, locks = 0, unlocks = 0;
    CThreadLockHandle* holder = nullptr;
    std::vector<int> countsSeenByLock;
};

TEST(ThreadLockHandle, CountsTheLevelsItTakesAndGivesBackTheRest) {
    // ops: L = Lock, U = UnLock through the holder.
    struct Case {
        const char* name;
        bool bLock;
        const char* ops;
        int count; // GetLockCount() after ops
        int releasedByDestructor;
    };
    const Case cases[] = {
        {"flag false", false, "", 0, 0},
        {"flag true", true, "", 1, 1},
        {"flag true, two more", true, "LL", 3, 3},
        {"flag true, then UnLock", true, "U", 0, 0},
        {"UnLock holding nothing gives back nothing", false, "U", 0, 0},
        {"UnLock past zero, then Lock", true, "UUL", 1, 1},
        {"up and down", false, "LLULLU", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingLock lock;
        auto* holder = new CThreadLockHandle(&lock, c.bLock);
        for (const char* op = c.ops; *op; ++op) {
            if (*op == 'L') {
                holder->Lock();
            } else {
                holder->UnLock();
            }
        }
        EXPECT_EQ(holder->GetLockCount(), c.count);
        EXPECT_EQ(lock.levels, c.count);
        const int unlocksBefore = lock.unlocks;
        delete holder;
        EXPECT_EQ(lock.unlocks - unlocksBefore, c.releasedByDestructor);
        EXPECT_EQ(lock.levels, 0);
        EXPECT_EQ(lock.locks, lock.unlocks);
    }
}

TEST(ThreadLockHandle, CountShowsTheNewLevelWhileLockRuns) {
    CountingLock lock;
    alignas(CThreadLockHandle) unsigned char storage[sizeof(CThreadLockHandle)];
    lock.holder = reinterpret_cast<CThreadLockHandle*>(storage);
    CThreadLockHandle* holder = new (storage) CThreadLockHandle(&lock, true);
    holder->Lock();
    EXPECT_EQ(lock.countsSeenByLock, (std::vector<int>{1, 2}));
    holder->~CThreadLockHandle();
    EXPECT_EQ(lock.levels, 0);
}

TEST(ThreadLockHandle, ScopeLeftByAnExceptionGivesEveryLevelBack) {
    CountingLock counting;
    CThreadLock real;
    auto leave = [](IThreadLock& lock) {
        CThreadLockHandle holder(&lock, true);
        holder.Lock();
        CThreadLockHandle inner(&lock, true);
        throw std::runtime_error("leaving");
    };
    EXPECT_THROW(leave(counting), std::runtime_error);
    EXPECT_EQ(counting.levels, 0);
    EXPECT_EQ(counting.unlocks, 3);

    EXPECT_THROW(leave(real), std::runtime_error);
    // Another thread can take it: this thread holds nothing any more.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        CThreadLockHandle holder(&real, true);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
}

// Holds `lock` as `hold` says, starts another thread that locks it and notes `stage` when it gets in, then
// gives the levels back one by one through `release`, raising the stage before each. The other thread must
// get in at the last stage only. The pauses give a lock that lets it in too early the chance to show it.
void ExpectOtherThreadWaitsForTheLastLevel(CThreadLock& lock,
                                           const std::vector<std::function<void()>>& release) {
    std::atomic<int> stage{0};
    std::atomic<int> seen{-1};
    std::thread other([&] {
        lock.Lock();
        seen = stage.load();
        lock.UnLock();
    });
    for (size_t i = 0; i < release.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(seen, -1) << "got in while " << release.size() - i << " levels were held";
        stage = static_cast<int>(i + 1);
        release[i]();
    }
    other.join();
    EXPECT_EQ(seen, static_cast<int>(release.size()));
}

TEST(ThreadLock, AnotherThreadWaitsUntilEveryLevelIsGivenBack) {
    SCOPED_TRACE("a holder with three levels, destroyed");
    {
        CThreadLock lock;
        auto* holder = new CThreadLockHandle(&lock, true);
        holder->Lock();
        holder->Lock();
        EXPECT_EQ(holder->GetLockCount(), 3);
        ExpectOtherThreadWaitsForTheLastLevel(lock, {[&] { delete holder; }});
    }
    SCOPED_TRACE("Lock twice on the lock itself");
    {
        CThreadLock lock;
        lock.Lock();
        lock.Lock(); // the owner does not block on its own lock
        ExpectOtherThreadWaitsForTheLastLevel(lock, {[&] { lock.UnLock(); }, [&] { lock.UnLock(); }});
    }
    SCOPED_TRACE("two nested holders");
    {
        CThreadLock lock;
        auto* outer = new CThreadLockHandle(&lock, true);
        auto* inner = new CThreadLockHandle(&lock, true);
        ExpectOtherThreadWaitsForTheLastLevel(lock, {[&] { delete inner; }, [&] { delete outer; }});
    }
    SCOPED_TRACE("flag true, then UnLock: free at once");
    {
        CThreadLock lock;
        CThreadLockHandle holder(&lock, true);
        holder.UnLock();
        EXPECT_EQ(holder.GetLockCount(), 0);
        ExpectOtherThreadWaitsForTheLastLevel(lock, {});
    }
    SCOPED_TRACE("flag false: never taken");
    {
        CThreadLock lock;
        CThreadLockHandle holder(&lock, false);
        ExpectOtherThreadWaitsForTheLastLevel(lock, {});
    }
}

TEST(ThreadLock, ContendedIncrementsAreExact) {
    constexpr int kThreads = 8;
    constexpr int kIncrements = 100000;
    CThreadLock lock;
    long long total = 0; // guarded by lock only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                CThreadLockHandle holder(&lock, true);
                ++total;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(total, static_cast<long long>(kThreads) * kIncrements);
}

TEST(ThreadLock, VirtualSlotsAreLockThenUnLock) {
    EXPECT_EQ(SlotOf(&IThreadLock::Lock), 0u);
    EXPECT_EQ(SlotOf(&IThreadLock::UnLock), 1u);
    EXPECT_EQ(SlotOf(&CThreadLock::Lock), 0u);
    EXPECT_EQ(SlotOf(&CThreadLock::UnLock), 1u);
}

} // namespace
