// The signal masks that code linked against the layer sets: pthread_sigmask and sigprocmask keep the layer's
// signal (TerminateSignal) out of every mask they set, as the C library keeps its own reserved signals out,
// so that TerminateThread reaches a thread whatever that thread blocks this way. The rest of each request
// goes to the C library unchanged, and the mask reported back is the one in force.
//
// Like srand and rand (Random_linux.cpp), the two definitions carry the layer's own symbol version, so that
// every object linked against the layer binds to them wherever the C library stands in its search order.
#include "Quorvel_Zunta/platform/win32.h"
#include "platform/layer/internal/Termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>

namespace {

using MaskFunction = int (*)(int, const sigset_t*, sigset_t*);

// The next definition after the layer's: the C library's (or, before it, a sanitizer's that forwards to it).
// Found on first use, without a lock: finding it twice finds the same.
MaskFunction Next(const char* name, std::atomic<MaskFunction>& found) {
    MaskFunction next = found.load(std::memory_order_acquire);
    if (!next) {
        next = reinterpret_cast<MaskFunction>(dlsym(RTLD_NEXT, name));
        found.store(next, std::memory_order_release);
    }
    return next;
}

int SetMask(MaskFunction next, int how, const sigset_t* set, sigset_t* old) {
    const int reserved = qz::layer_internal::TerminateSignal();
    if (set && how != SIG_UNBLOCK && sigismember(set, reserved) == 1) {
        sigset_t kept = *set;
        sigdelset(&kept, reserved);
        return next(how, &kept, old);
    }
    return next(how, set, old);
}

std::atomic<MaskFunction> g_nextPthreadSigmask{nullptr};
std::atomic<MaskFunction> g_nextSigprocmask{nullptr};

} // namespace

extern "C" PLATFORM_API int pthread_sigmask(int how, const sigset_t* set, sigset_t* old) noexcept {
    const MaskFunction next = Next("pthread_sigmask", g_nextPthreadSigmask);
    return next ? SetMask(next, how, set, old) : ENOSYS;
}

extern "C" PLATFORM_API int sigprocmask(int how, const sigset_t* set, sigset_t* old) noexcept {
    const MaskFunction next = Next("sigprocmask", g_nextSigprocmask);
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return SetMask(next, how, set, old);
}
