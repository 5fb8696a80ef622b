// The layer's system calls failed one by one through the test seam (QzFailSystemCall): each layer call that
// meets the failure gives its own failure result, leaves nothing behind, and works again once the failure is
// cleared.
#include "Quorvel_Zunta/platform/win32.h"
#include "platform/layer/internal/SectionLock.h"
#include "platform/layer/internal/TestSeams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <string>
#include <thread>

namespace {

unsigned int WINAPI Finish(void*) {
    return 0;
}

// Each attempt makes its layer call once: with `failing`, it checks the call's failure result, else that
// the call works.
void StartThread(bool failing) {
    unsigned id = 1;
    errno = 0;
    const uintptr_t thread = _beginthreadex(nullptr, 0, Finish, nullptr, 0, &id);
    if (failing) {
        EXPECT_EQ(thread, 0u);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(errno, EAGAIN);
        return;
    }
    ASSERT_NE(thread, 0u);
    const HANDLE handle = reinterpret_cast<HANDLE>(thread);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(handle));
}

// A thread object the system cannot give a wait: not for want of threads.
void StartThreadWithoutWait(bool failing) {
    if (!failing) {
        StartThread(false);
        return;
    }
    errno = 0;
    EXPECT_EQ(_beginthreadex(nullptr, 0, Finish, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(errno, ENOMEM);
}

void MakeEvent(bool failing) {
    SetLastError(ERROR_SUCCESS);
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (failing) {
        EXPECT_EQ(event, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return;
    }
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(event));
}

// The first message call of a thread that the layer did not start makes its queue.
void FirstMessageCallOfAThread(bool failing) {
    std::thread([failing] {
        MSG msg{};
        SetLastError(ERROR_SUCCESS);
        if (failing) {
            EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            return;
        }
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 1, 2));
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    }).join();
}

// A second thread sleeps on a section that the first holds and takes it once the first leaves. A failed
// futex call changes nothing of that: the section has no failure result, and a failed wait or wake only
// sends the thread round its loop once more.
void ContendedSection(bool) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    // Counted as a sleeper, it cannot leave that count without the section: the leave below must wake it.
    while ((__atomic_load_n(&section.State, __ATOMIC_SEQ_CST) & qz::layer_internal::kSleepers) == 0) {
        sched_yield();
    }
    EXPECT_FALSE(entered.load());
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered.load());
    DeleteCriticalSection(&section);
}

void ReadVersionSize(bool failing) {
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(QZ_FULL_FIXTURE, &handle);
    EXPECT_EQ(handle, 0u);
    if (failing) {
        EXPECT_EQ(size, 0u);
    } else {
        EXPECT_GT(size, 0u);
    }
}

void ReadVersionBlock(bool failing) {
    static BYTE block[4096];
    EXPECT_EQ(GetFileVersionInfoA(QZ_FULL_FIXTURE, 0, sizeof block, block), failing ? FALSE : TRUE);
}

void NameOfTheProgram(bool failing) {
    char name[4096] = {};
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    if (failing) {
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    } else {
        EXPECT_GT(length, 0u);
        EXPECT_EQ(std::strlen(name), length);
    }
}

void LoadModule(bool failing) {
    const HMODULE module = LoadLibraryA(QZ_BINDING_MODULE);
    if (failing) {
        EXPECT_EQ(module, nullptr);
        return;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

struct Case {
    const char* failedCall; // the entry of the layer's table
    const char* layerCall;
    void (*attempt)(bool failing);
};
const Case kCases[] = {
    {"futex", "EnterCriticalSection, contended", ContendedSection},
    {"pthread_create", "_beginthreadex", StartThread},
    {"pthread_cond_init", "CreateEventA", MakeEvent},
    {"pthread_cond_init", "_beginthreadex", StartThreadWithoutWait},
    {"pthread_cond_init", "PeekMessageA, the thread's first", FirstMessageCallOfAThread},
    {"mmap", "_beginthreadex", StartThread},
    {"mprotect", "_beginthreadex", StartThread},
    {"open", "GetFileVersionInfoSizeA", ReadVersionSize},
    {"fstat", "GetFileVersionInfoSizeA", ReadVersionSize},
    {"pread", "GetFileVersionInfoSizeA", ReadVersionSize},
    {"pread", "GetFileVersionInfoA", ReadVersionBlock},
    {"readlink", "GetModuleFileNameA of the program", NameOfTheProgram},
    {"dlopen", "LoadLibraryA", LoadModule},
};

TEST(LayerSystemCalls, EachFailureEndsInTheLayerCallsFailureAndPasses) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.failedCall) + " failing under " + c.layerCall);
        const LONG live = QzLiveKernelObjects();
        ASSERT_EQ(QzFailSystemCall(c.failedCall, 1), 0);
        c.attempt(true);
        EXPECT_EQ(QzFailSystemCall(c.failedCall, 0), 0) << "the layer call did not meet the failure";
        EXPECT_EQ(QzLiveKernelObjects(), live);
        c.attempt(false);
        EXPECT_EQ(QzLiveKernelObjects(), live);
    }
}

TEST(LayerSystemCalls, EveryEntryOfTheTableHasACase) {
    DWORD index = 0;
    for (; LPCSTR name = QzSystemCallName(index); ++index) {
        bool covered = false;
        for (const Case& c : kCases) {
            covered = covered || std::strcmp(c.failedCall, name) == 0;
        }
        EXPECT_TRUE(covered) << name;
    }
    EXPECT_GE(index, 1u);
}

TEST(LayerSystemCalls, TheSeamFailsTheNextCallsAskedForAndKnowsOnlyItsNames) {
    EXPECT_EQ(QzFailSystemCall("mmap", 2), 0);
    StartThread(true);
    StartThread(true);
    StartThread(false); // both failures given: the system's call again
    EXPECT_EQ(QzFailSystemCall("mmap", 3), 0);
    EXPECT_EQ(QzFailSystemCall("mmap", 0), 3); // cleared before any was given
    StartThread(false);

    EXPECT_EQ(QzFailSystemCall("no_such_call", 1), -1);
    EXPECT_EQ(QzFailSystemCall(nullptr, 1), -1);
    EXPECT_EQ(QzSystemCallName(0xFFFFFFFFu), nullptr);
}

} // namespace
