// The kernel objects behind the layer's handles (events and threads), their reference counts and the handle
// table (KernelObjects_linux.cpp).
#pragma once

#include "Quorvel_Zunta/platform/win32.h"
#include "platform/layer/internal/MessageQueues.h"
#include "platform/layer/internal/Waitable.h"

#include <atomic>
#include <csetjmp>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace qz::layer_internal {

// Release on every change and acquire on reading: a caller that sees an object gone also sees what its last
// user did before.
inline std::atomic<LONG> g_liveObjects{0};

enum class Kind { Event, Thread };

// An event or a thread. References are counted by hand (the handle table's, each caller's in progress, a
// running thread's own) so that ThreadExit can drop the thread's reference in the step that signals it.
struct Object : Waitable {
    Object(Kind k, bool manual) : kind(k), manualReset(manual) {
        g_liveObjects.fetch_add(1, std::memory_order_release);
    }
    virtual ~Object() { g_liveObjects.fetch_sub(1, std::memory_order_release); }

    const Kind kind;
    const bool manualReset;
    std::atomic<int> refs{1};
    bool signalled = false; // guarded by mutex
};

// Drops one reference; the last one deletes the object.
void Release(Object* object);

class Ref {
public:
    explicit Ref(Object* object) : object_(object) {}
    ~Ref() { Release(object_); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Object* operator->() const { return object_; }
    Object* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Object* object_;
};

struct ThreadStack; // the stack the thread runs on (Threads_linux.cpp)

struct ThreadObject : Object {
    ThreadObject() : Object(Kind::Thread, true) {}

    DWORD id = 0;
    unsigned(WINAPI* start)(void*) = nullptr;
    void* arg = nullptr;
    std::shared_ptr<MessageQueue> queue;

    std::atomic<bool> terminate{false}; // set once, by the first TerminateThread
    std::atomic<DWORD> exitCode{0};     // written before the handle is signalled
    // kRunning until the thread is on its way out (kExiting: its own ThreadExit finishes it) or has ended by
    // force (kEnded: its terminator finishes it). Changed to kExiting under waitLock.
    std::atomic<int> phase{0};
    std::mutex waitLock;
    pthread_t thread{};            // guarded by waitLock; valid while phase is kRunning and started is set
    bool started = false;          // guarded by waitLock
    Waitable* waitingOn = nullptr; // guarded by waitLock: the wait to wake when terminate is set
    LONG* sleepingOn = nullptr;    // guarded by waitLock: the futex word of a critical section it sleeps on
    MessageLocals* messages = nullptr; // the thread's own message state, set once as it starts
    sigjmp_buf exitJump;               // in ThreadMain: where _endthreadex goes on to the thread's end
    ThreadStack* stack = nullptr;      // set before the thread starts; outlives the object
};

constexpr int kRunning = 0;
constexpr int kExiting = 1;
constexpr int kEnded = 2;

// Handles (KernelObjects_linux.cpp).
HANDLE Insert(Object* object);
Object* Acquire(HANDLE handle);
Object* Remove(HANDLE handle);

} // namespace qz::layer_internal
