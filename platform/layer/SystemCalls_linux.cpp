// The table of the layer's system calls (internal/SystemCalls.h) and the test seam that fails them. Every
// entry is constant-initialised, so the layer's calls work in the static constructors of any library.
#include "platform/layer/internal/SystemCalls.h"
#include "platform/layer/internal/TestSeams.h"

#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qz::layer_internal::sys {

namespace {

// The system's own functions, under the table's signatures.
long SystemFutex(void* word, int op, int value, const timespec* timeout) {
    return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}
int SystemOpen(const char* path, int flags) {
    return ::open(path, flags);
}
constexpr futex_function kSystem_futex = &SystemFutex;
constexpr pthread_create_function kSystem_pthread_create = &::pthread_create;
constexpr pthread_cond_init_function kSystem_pthread_cond_init = &::pthread_cond_init;
constexpr mmap_function kSystem_mmap = &::mmap;
constexpr mprotect_function kSystem_mprotect = &::mprotect;
constexpr open_function kSystem_open = &SystemOpen;
constexpr fstat_function kSystem_fstat = &::fstat;
constexpr pread_function kSystem_pread = &::pread;
constexpr readlink_function kSystem_readlink = &::readlink;
constexpr dlopen_function kSystem_dlopen = &::dlopen;

// Takes one of the entry's asked-for failures, if any is left. Lock-free, so that a call made in a signal
// handler (the futex wake of a thread ending by force) may take one too.
bool TakeFault(std::atomic<LONG>& faultsLeft) {
    LONG left = faultsLeft.load(std::memory_order_relaxed);
    while (left > 0) {
        if (faultsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

// The stand-ins: they fail while the entry has failures left, and make the system's call after that.
#define QZ_FAILING_STAND_IN(name, result, parameters, arguments, failure)                                    \
    result Failing_##name parameters {                                                                       \
        if (TakeFault(g_##name.faultsLeft)) {                                                                \
            return failure;                                                                                  \
        }                                                                                                    \
        return kSystem_##name arguments;                                                                     \
    }
QZ_LAYER_SYSTEM_CALLS(QZ_FAILING_STAND_IN)
#undef QZ_FAILING_STAND_IN

} // namespace

#define QZ_SYSTEM_CALL_ENTRY(name, result, parameters, arguments, failure)                                   \
    SystemCall<name##_function> g_##name{#name, {kSystem_##name}, kSystem_##name, &Failing_##name, {0}};
QZ_LAYER_SYSTEM_CALLS(QZ_SYSTEM_CALL_ENTRY)
#undef QZ_SYSTEM_CALL_ENTRY

namespace {

// Asks the entry's stand-in for `count` failures (0: none, and the system's function back in its place);
// returns the failures that it still had to give.
template <auto& call>
LONG AskFailures(LONG count) {
    const LONG left = call.faultsLeft.exchange(count < 0 ? 0 : count, std::memory_order_relaxed);
    call.current.store(count > 0 ? call.failing : call.system, std::memory_order_relaxed);
    return left;
}

struct Seam {
    const char* name;
    LONG (*askFailures)(LONG count);
};
constexpr Seam kSeams[] = {
#define QZ_SYSTEM_CALL_SEAM(name, result, parameters, arguments, failure) {#name, &AskFailures<g_##name>},
    QZ_LAYER_SYSTEM_CALLS(QZ_SYSTEM_CALL_SEAM)
#undef QZ_SYSTEM_CALL_SEAM
};

} // namespace

} // namespace qz::layer_internal::sys

LONG WINAPI QzFailSystemCall(LPCSTR name, LONG count) {
    for (const auto& seam : qz::layer_internal::sys::kSeams) {
        if (name && std::strcmp(seam.name, name) == 0) {
            return seam.askFailures(count);
        }
    }
    return -1;
}

LPCSTR WINAPI QzSystemCallName(DWORD index) {
    const auto& seams = qz::layer_internal::sys::kSeams;
    return index < sizeof seams / sizeof seams[0] ? seams[index].name : nullptr;
}
