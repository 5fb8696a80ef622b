// The system calls that the layer makes, in one table (SystemCalls_linux.cpp): each entry has the call's
// name, the function that the layer calls now and the system's own. The layer makes these calls through the
// table only (sys::mmap(...) and so on), and the test seam QzFailSystemCall (TestSeams.h) puts a stand-in in
// an entry's place that fails the next calls as the system fails them when it lacks resources.
//
// A call through the table costs a relaxed load of the entry's pointer and an indirect call, on paths that
// make a system call anyway; the critical section's uncontended paths make none and do not touch the table.
// The layer makes its other calls directly: those that cannot fail where it makes them (munmap of a whole
// mapping, dlinfo of a handle that dlopen gave, sigaction of its own signal, clock_gettime on the monotonic
// clock, pthread_mutex_init without attributes) and the exit of a thread, which has nobody to report to.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>

// The table: CALL(name, result type, parameters, arguments, failure). `failure` is what the call gives back
// when it fails (with errno set where the system sets it).
#define QZ_LAYER_SYSTEM_CALLS(CALL)                                                                          \
    CALL(futex, long, (void* word, int op, int value, const timespec* timeout), (word, op, value, timeout),  \
         (errno = EINTR, -1L))                                                                               \
    CALL(pthread_create, int,                                                                                \
         (pthread_t * thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg),                 \
         (thread, attr, start, arg), EAGAIN)                                                                 \
    CALL(pthread_cond_init, int, (pthread_cond_t * cond, const pthread_condattr_t* attr), (cond, attr),      \
         ENOMEM)                                                                                             \
    CALL(mmap, void*, (void* address, size_t length, int protection, int flags, int fd, off_t offset),       \
         (address, length, protection, flags, fd, offset), (errno = ENOMEM, MAP_FAILED))                     \
    CALL(mprotect, int, (void* address, size_t length, int protection), (address, length, protection),       \
         (errno = ENOMEM, -1))                                                                               \
    CALL(open, int, (const char* path, int flags), (path, flags), (errno = EMFILE, -1))                      \
    CALL(fstat, int, (int fd, struct stat* info), (fd, info), (errno = EIO, -1))                             \
    CALL(pread, ssize_t, (int fd, void* out, size_t width, off_t offset), (fd, out, width, offset),          \
         (errno = EIO, static_cast<ssize_t>(-1)))                                                            \
    CALL(readlink, ssize_t, (const char* path, char* out, size_t width), (path, out, width),                 \
         (errno = ENOENT, static_cast<ssize_t>(-1)))                                                         \
    CALL(dlopen, void*, (const char* file, int mode), (file, mode), static_cast<void*>(nullptr))

namespace qz::layer_internal {

// An entry of the table, for a function of that type.
template <class Function>
struct SystemCall {
    const char* name;
    std::atomic<Function> current; // the system's function, or the failing stand-in while failures are asked
    const Function system;
    const Function failing;
    std::atomic<LONG> faultsLeft; // the failures that the stand-in has yet to give
};

namespace sys {

// The entries (g_futex, g_mmap, ...) and the calls, each through its entry.
#define QZ_SYSTEM_CALL_THROUGH_TABLE(name, result, parameters, arguments, failure)                           \
    using name##_function = result(*) parameters;                                                            \
    extern SystemCall<name##_function> g_##name;                                                             \
    inline result name parameters {                                                                          \
        return g_##name.current.load(std::memory_order_relaxed) arguments;                                   \
    }
QZ_LAYER_SYSTEM_CALLS(QZ_SYSTEM_CALL_THROUGH_TABLE)
#undef QZ_SYSTEM_CALL_THROUGH_TABLE

} // namespace sys

} // namespace qz::layer_internal
