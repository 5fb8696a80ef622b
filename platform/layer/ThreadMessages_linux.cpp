// Thread message queues of the Linux layer (Quorvel_Zunta/platform/win32api/Threads.h): PostThreadMessageA,
// GetMessageA and PeekMessageA over a queue per thread.
#include "platform/layer/internal/KernelObjects.h"
#include "platform/layer/internal/MessageQueues.h"
#include "platform/layer/internal/SectionLock.h"
#include "platform/layer/internal/SpinHint.h"
#include "platform/layer/internal/Termination.h"
#include "platform/layer/internal/ThreadIds.h"
#include "platform/layer/internal/Waitable.h"

#include <new>
#include <unordered_map>

namespace qz::layer_internal {

namespace {

// The posted-message limit of a Windows thread queue (its default USERPostMessageLimit).
constexpr size_t kQueueQuota = 10000;

bool Matches(UINT message, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    return (wMsgFilterMin == 0 && wMsgFilterMax == 0) || message == WM_QUIT ||
           (message >= wMsgFilterMin && message <= wMsgFilterMax);
}

// Messages oldest first, in one block that doubles when full and never shrinks: a queue keeps the room of its
// largest backlog, so a steady stream of posts allocates nothing.
class MessageRing {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    MSG& operator[](size_t i) { return slots_[(head_ + i) & (capacity_ - 1)]; }

    // False when the block cannot grow.
    bool Push(const MSG& msg) {
        if (count_ == capacity_ && !Grow()) {
            return false;
        }
        (*this)[count_++] = msg;
        return true;
    }
    void Erase(size_t i) {
        if (i == 0) {
            head_ = (head_ + 1) & (capacity_ - 1);
        } else {
            for (; i + 1 < count_; ++i) {
                (*this)[i] = (*this)[i + 1];
            }
        }
        --count_;
    }
    // The first message that the filter lets through (Matches), or size() when none does.
    size_t Find(UINT wMsgFilterMin, UINT wMsgFilterMax) {
        if (wMsgFilterMin == 0 && wMsgFilterMax == 0) {
            return 0;
        }
        size_t i = 0;
        while (i < count_ && !Matches((*this)[i].message, wMsgFilterMin, wMsgFilterMax)) {
            ++i;
        }
        return i;
    }
    void Release() {
        slots_.reset();
        capacity_ = head_ = count_ = 0;
    }
    void Swap(MessageRing& other) {
        std::swap(slots_, other.slots_);
        std::swap(capacity_, other.capacity_);
        std::swap(head_, other.head_);
        std::swap(count_, other.count_);
    }

private:
    bool Grow() {
        const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        std::unique_ptr<MSG[]> slots(new (std::nothrow) MSG[capacity]);
        if (!slots) {
            return false;
        }
        for (size_t i = 0; i < count_; ++i) {
            slots[i] = (*this)[i];
        }
        slots_ = std::move(slots);
        capacity_ = capacity;
        head_ = 0;
        return true;
    }

    std::unique_ptr<MSG[]> slots_;
    size_t capacity_ = 0; // 0 or a power of two
    size_t head_ = 0;
    size_t count_ = 0;
};

} // namespace

// A thread's queue is in two parts. Posters append to `posted` under `lock`; the owning thread takes from
// `taken`, which only it touches, and when that runs dry it swaps the two in one step under `lock`. So the
// owner takes most messages without locking, and a poster holds the lock for a copy of 24 bytes. The lock
// is the layer's own critical section, which many posters share better than a pthread mutex; the mutex and
// condition variable of Waitable serve only the owner's sleep.
struct MessageQueue : Waitable {
    MessageQueue() {
        InitializeCriticalSection(&lock);
        g_liveObjects.fetch_add(1, std::memory_order_release);
    }
    // Counted as alive until the thread's end closes it: posters may keep a closed queue to find it closed.
    ~MessageQueue() {
        if (!closed) {
            g_liveObjects.fetch_sub(1, std::memory_order_release);
        }
    }

    // Whether the queue holds kQueueQuota messages, both parts counted. With `lock` held. The owner's count
    // is read only near the limit: it changes with every message taken, and reading it on every post would
    // fetch its cache line from the owner inside the posters' critical section.
    bool Full() const {
        return posted.size() + inHandAtSwap >= kQueueQuota &&
               posted.size() + inHand.load(std::memory_order_relaxed) >= kQueueQuota;
    }

    // The posters' side.
    CRITICAL_SECTION lock;
    MessageRing posted;                  // guarded by lock: the newer messages
    size_t inHandAtSwap = 0;             // guarded by lock: taken.size() when it last took over posted
    std::atomic<bool> postedHint{false}; // !posted.empty(), written under lock, read by the owner unlocked
    DWORD lastTime = 0;                  // guarded by lock: the time stamp of the newest message
    bool waiting = false;                // guarded by lock: the owner sleeps on cond until a post wakes it
    bool closed = false;                 // guarded by lock: the thread has ended; nothing more is queued

    // The owner's side, on a cache line of its own.
    alignas(64) MessageRing taken; // the owning thread's: the older messages
    std::atomic<size_t> inHand{0}; // taken.size(), written by the owner for the posters' quota check
};

namespace {

std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>& Queues() {
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>;
    return *queues;
}

} // namespace

std::shared_ptr<MessageQueue> NewQueue(DWORD id) {
    auto queue = std::make_shared<MessageQueue>();
    if (!queue->Usable()) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_queuesLock);
    Queues()[id] = queue;
    return queue;
}

void CloseQueue(DWORD id, MessageQueue& queue) {
    {
        std::lock_guard<std::mutex> guard(g_queuesLock);
        Queues().erase(id);
    }
    SectionGuard guard(queue.lock);
    if (!queue.closed) {
        queue.closed = true;
        g_liveObjects.fetch_sub(1, std::memory_order_release);
    }
    queue.posted.Release();
    queue.taken.Release();
    queue.inHand.store(0, std::memory_order_relaxed);
    queue.inHandAtSwap = 0;
}

namespace {

std::shared_ptr<MessageQueue> FindQueue(DWORD id) {
    std::lock_guard<std::mutex> guard(g_queuesLock);
    auto it = Queues().find(id);
    return it == Queues().end() ? nullptr : it->second;
}

} // namespace

// Both parts are kept in one thread-local block that has no destructor of its own (see ThreadState): the
// thread's end releases it through a pthread key, and TerminateThread releases it for a thread it has ended.
struct MessageLocals {
    // The calling thread's queue. Threads of _beginthreadex get theirs before they start; others on first
    // use, given back when the thread ends.
    std::shared_ptr<MessageQueue> own;
    DWORD ownId = 0;
    // The queue this thread posted to last. Thread ids are never reused, so the queue found for an id stays
    // the one for that id: once closed, it stays closed. A poster that keeps posting to one thread neither
    // takes the table's lock nor touches the queue's reference count.
    std::shared_ptr<MessageQueue> target;
    DWORD targetId = 0;
};

void ReleaseMessageLocals(MessageLocals* locals) {
    if (!locals) {
        return;
    }
    if (locals->own) {
        CloseQueue(locals->ownId, *locals->own);
        locals->own.reset();
    }
    locals->target.reset();
}

namespace {

pthread_key_t g_localsKey;
pthread_once_t g_localsKeyOnce = PTHREAD_ONCE_INIT;
__attribute__((tls_model("initial-exec"))) thread_local MessageLocals* t_messages = nullptr;
alignas(MessageLocals) __attribute__((
    tls_model("initial-exec"))) thread_local unsigned char t_messagesStorage[sizeof(MessageLocals)];

void DestroyLocals(void* locals) {
    ReleaseMessageLocals(static_cast<MessageLocals*>(locals));
    static_cast<MessageLocals*>(locals)->~MessageLocals();
    t_messages = nullptr;
}

void MakeLocalsKey() {
    pthread_key_create(&g_localsKey, DestroyLocals);
}

MessageLocals& Locals() {
    if (!t_messages) {
        pthread_once(&g_localsKeyOnce, MakeLocalsKey);
        t_messages = new (t_messagesStorage) MessageLocals;
        pthread_setspecific(g_localsKey, t_messages);
    }
    return *t_messages;
}

MessageQueue* PostQueue(DWORD id) {
    MessageLocals& locals = Locals();
    if (locals.targetId != id || !locals.target) {
        std::shared_ptr<MessageQueue> queue = FindQueue(id);
        if (!queue) {
            return nullptr;
        }
        locals.target = std::move(queue);
        locals.targetId = id;
    }
    return locals.target.get();
}

MessageQueue* OwnQueue() {
    MessageLocals& locals = Locals();
    if (!locals.own) {
        try {
            const DWORD id = CurrentThreadId();
            locals.own = NewQueue(id);
            if (!locals.own) {
                return nullptr;
            }
            locals.ownId = id;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return locals.own.get();
}

// The coarse clock: read without a system call or a hardware counter, and as fine as the Windows tick count
// that stamps messages there (a few milliseconds).
DWORD TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                              static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

} // namespace

MessageLocals* AdoptOwnQueue(std::shared_ptr<MessageQueue> queue, DWORD id) {
    MessageLocals& locals = Locals();
    locals.own = std::move(queue);
    locals.ownId = id;
    return &locals;
}

} // namespace qz::layer_internal

using namespace qz::layer_internal;

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const LayerCall call;
    MessageQueue* queue = PostQueue(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    DWORD time = TickCount();
    bool wake;
    {
        SectionGuard guard(queue->lock);
        if (queue->closed) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        if (queue->Full()) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        }
        // Stamped before the lock was taken: a poster that took it later may have stamped earlier. The
        // stamps still never go back in queue order (compared modulo 2^32, as tick counts wrap).
        if (static_cast<LONG>(time - queue->lastTime) < 0) {
            time = queue->lastTime;
        }
        if (!queue->posted.Push(MSG{nullptr, Msg, wParam, lParam, time})) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        queue->lastTime = time;
        if (queue->posted.size() == 1) {
            queue->postedHint.store(true, std::memory_order_relaxed);
        }
        wake = queue->waiting;
        queue->waiting = false;
    }
    // Only the owning thread waits on its queue, and only the post that finds it waiting wakes it. The owner
    // holds the mutex from its look at the queue until it sleeps, so a signal under the mutex finds it
    // asleep.
    if (wake) {
        Guard guard(queue->mutex);
        pthread_cond_signal(&queue->cond);
    }
    return TRUE;
}

namespace {

// GetMessageA and PeekMessageA: -1 with the error set when the call cannot read a queue, 0 otherwise.
int CheckReader(LPMSG lpMsg, HWND hWnd) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return 0;
}

constexpr int kMessageSpins = 200;

bool TakeFrom(MessageRing& ring, LPMSG lpMsg, UINT wMsgFilterMin, UINT wMsgFilterMax, bool remove) {
    const size_t i = ring.Find(wMsgFilterMin, wMsgFilterMax);
    if (i >= ring.size()) {
        return false;
    }
    *lpMsg = ring[i];
    if (remove) {
        ring.Erase(i);
    }
    return true;
}

// On the owning thread, without locking: the oldest message in range among the older part.
bool TakeOwn(MessageQueue& queue, LPMSG lpMsg, UINT wMsgFilterMin, UINT wMsgFilterMax, bool remove) {
    if (!TakeFrom(queue.taken, lpMsg, wMsgFilterMin, wMsgFilterMax, remove)) {
        return false;
    }
    queue.inHand.store(queue.taken.size(), std::memory_order_relaxed);
    return true;
}

// On the owning thread, with `lock` held: the oldest message in range among both parts. An empty older
// part takes over everything posted since.
bool Take(MessageQueue& queue, LPMSG lpMsg, UINT wMsgFilterMin, UINT wMsgFilterMax, bool remove) {
    if (queue.taken.empty()) {
        queue.taken.Swap(queue.posted);
        queue.inHand.store(queue.taken.size(), std::memory_order_relaxed);
        queue.inHandAtSwap = queue.taken.size();
        queue.postedHint.store(false, std::memory_order_relaxed);
    }
    if (TakeOwn(queue, lpMsg, wMsgFilterMin, wMsgFilterMax, remove)) {
        return true;
    }
    if (!TakeFrom(queue.posted, lpMsg, wMsgFilterMin, wMsgFilterMax, remove)) {
        return false;
    }
    queue.postedHint.store(!queue.posted.empty(), std::memory_order_relaxed);
    return true;
}

} // namespace

// A termination point: a thread that TerminateThread asks to end while it waits here ends as it leaves the
// call's region.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    const LayerCall call;
    if (CheckReader(lpMsg, hWnd) != 0) {
        return -1;
    }
    if (TerminationPending()) {
        return FALSE; // not reached: the region ends the thread
    }
    MessageQueue* queue = OwnQueue();
    if (!queue) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    if (TakeOwn(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, true)) {
        return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    }
    // A stream of posts often leaves the queue empty for a moment only: looking again for a few
    // microseconds saves going to sleep and the poster's wake-up call.
    for (int spin = 0; spin < kMessageSpins && !queue->postedHint.load(std::memory_order_relaxed); ++spin) {
        Pause();
    }
    {
        // A message already queued is taken without registering a wait.
        SectionGuard guard(queue->lock);
        if (Take(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, true)) {
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        }
    }
    Waitable::Outcome outcome;
    {
        ThreadObject* self = Terminable();
        WaitRegistration registration(self, queue);
        Guard guard(queue->mutex);
        outcome = queue->WaitFor(
            [&] {
                // Asks the next post to wake this thread, until a message in range has come.
                SectionGuard section(queue->lock);
                queue->waiting = !Take(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, true);
                return !queue->waiting;
            },
            INFINITE, self ? &self->terminate : nullptr);
        SectionGuard section(queue->lock);
        queue->waiting = false;
    }
    if (outcome == Waitable::Outcome::Stopped) {
        return FALSE; // not reached: the region ends the thread
    }
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    const LayerCall call;
    if (CheckReader(lpMsg, hWnd) != 0) {
        return FALSE;
    }
    MessageQueue* queue = OwnQueue();
    if (!queue) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (TakeOwn(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, remove)) {
        return TRUE;
    }
    SectionGuard guard(queue->lock);
    return Take(*queue, lpMsg, wMsgFilterMin, wMsgFilterMax, remove) ? TRUE : FALSE;
}
