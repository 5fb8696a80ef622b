// Waiting on a mutex and a condition variable of the monotonic clock, with a time-out and a stop flag.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"
#include "platform/layer/internal/SystemCalls.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace qz::layer_internal {

class Guard {
public:
    explicit Guard(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~Guard() { pthread_mutex_unlock(&mutex_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    pthread_mutex_t& mutex_;
};

inline timespec MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// A mutex and a condition variable on the monotonic clock. One that the system could not make is not Usable:
// whoever made it gives it back at once, and it is never waited on.
class Waitable {
public:
    Waitable() {
        pthread_mutex_init(&mutex, nullptr);
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        usable_ = sys::pthread_cond_init(&cond, &attr) == 0;
        pthread_condattr_destroy(&attr);
    }
    ~Waitable() {
        if (usable_) {
            pthread_cond_destroy(&cond);
        }
        pthread_mutex_destroy(&mutex);
    }
    bool Usable() const { return usable_; }
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    enum class Outcome { Ready, TimedOut, Stopped };

    // With `mutex` held: waits until ready() is true, the time-out has passed or *stop is set (a null stop:
    // never). ready() may consume what it finds, so it is called again only after it has answered false.
    template <class Ready>
    Outcome WaitFor(Ready ready, DWORD dwMilliseconds, const std::atomic<bool>* stop) {
        if (ready()) {
            return Outcome::Ready;
        }
        if (dwMilliseconds == 0) {
            return Outcome::TimedOut;
        }
        auto stopped = [stop] { return stop && stop->load(); };
        if (dwMilliseconds == INFINITE) {
            for (;;) {
                if (stopped()) {
                    return Outcome::Stopped;
                }
                pthread_cond_wait(&cond, &mutex);
                if (ready()) {
                    return Outcome::Ready;
                }
            }
        }
        timespec deadline = MonotonicNow();
        deadline.tv_sec += static_cast<time_t>(dwMilliseconds / 1000);
        deadline.tv_nsec += static_cast<long>(dwMilliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        for (;;) {
            if (stopped()) {
                return Outcome::Stopped;
            }
            const bool timedOut = pthread_cond_timedwait(&cond, &mutex, &deadline) == ETIMEDOUT;
            if (ready()) {
                return Outcome::Ready;
            }
            if (timedOut) {
                return Outcome::TimedOut;
            }
        }
    }

    pthread_mutex_t mutex;
    pthread_cond_t cond;

private:
    bool usable_;
};

} // namespace qz::layer_internal
