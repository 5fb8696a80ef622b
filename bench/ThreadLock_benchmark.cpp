// Lock costs, against std::recursive_mutex (the recursive lock a host would write instead), std::mutex and
// absl::Mutex (faster, not recursive) and recursive_mutex_in_holder (std::recursive_mutex behind the
// library's own exported interface and holder, bench/ExportedLock.h: the library's rules with another lock):
//  - LockUnLock: one Lock + UnLock (lock + unlock);
//  - Scope: a CThreadLockHandle taking one level for a scope, against the peers' scoped guards;
//  - Contended: the same scope around a one-line critical section, taken by 1, 2, 4, 8 threads and one thread
//    per CPU at once on one lock (qzbench::LockRound: the wall time of a round in which each thread takes
//    the lock 200,000 times); its counter cpu_per_op_ns is the CPU time the threads spent per operation.
//
// LockUnLock and Scope run in two states of the process, named by their argument. Until a process makes its
// first thread, glibc takes and gives back its mutexes without the lock prefix; once any thread has existed
// it never goes back. "host" is the state of every host with workers: this program makes and ends one thread
// before the benchmarks run. "no_thread_yet" is the other: each of its iterations is a fresh process of this
// program that makes no thread and times kFreshOps operations.
#include "Quorvel_Zunta.h"
#include "bench/Contention.h"
#include "bench/ExportedLock.h"
#include "bench/RatioMain.h"
#include "bench/ThreadCounts.h"

#include <absl/synchronization/mutex.h>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr long kFreshOps = 2000000;
constexpr char kFreshFlag[] = "--qz_fresh_process=";

// One operation of each family and implementation: Once() is what an iteration times.
struct LockUnLockQuorvelZunta {
    CThreadLock lock;
    void Once() {
        lock.Lock();
        benchmark::ClobberMemory();
        lock.UnLock();
    }
};

template <class Mutex>
struct LockUnLockStd {
    Mutex lock;
    void Once() {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
};

struct LockUnLockAbsl {
    absl::Mutex lock;
    void Once() {
        lock.Lock();
        benchmark::ClobberMemory();
        lock.Unlock();
    }
};

struct LockUnLockExported {
    ExportedRecursiveMutex lock;
    void Once() {
        lock.Lock();
        benchmark::ClobberMemory();
        lock.UnLock();
    }
};

template <class Lock>
struct ScopeHolder {
    Lock lock;
    void Once() {
        CThreadLockHandle holder(&lock, true);
        benchmark::ClobberMemory();
    }
};

template <class Mutex>
struct ScopeStd {
    Mutex lock;
    void Once() {
        std::lock_guard<Mutex> guard(lock);
        benchmark::ClobberMemory();
    }
};

struct ScopeAbsl {
    absl::Mutex lock;
    void Once() {
        absl::MutexLock guard(&lock);
        benchmark::ClobberMemory();
    }
};

struct ExportedRecursiveMutexScope {
    ExportedRecursiveMutex lock;
    void Increment(long& counter) {
        CThreadLockHandle holder(&lock, true);
        ++counter;
    }
};

struct AbslMutexScope {
    absl::Mutex lock;
    void Increment(long& counter) {
        absl::MutexLock guard(&lock);
        ++counter;
    }
};

template <class Op>
void Host(benchmark::State& state) {
    Op op;
    for (auto _ : state) {
        op.Once();
    }
}

// The seconds `ops` operations take, timed in this process.
template <class Op>
double TimeOps(long ops) {
    Op op;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < ops; ++i) {
        op.Once();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Single {
    const char* name; // "<family>/<implementation>"
    void (*host)(benchmark::State&);
    double (*fresh)(long);
};

template <class Op>
constexpr Single Make(const char* name) {
    return Single{name, &Host<Op>, &TimeOps<Op>};
}

const Single kSingles[] = {
    Make<LockUnLockQuorvelZunta>("LockUnLock/Quorvel_Zunta"),
    Make<LockUnLockStd<std::recursive_mutex>>("LockUnLock/std::recursive_mutex"),
    Make<LockUnLockStd<std::mutex>>("LockUnLock/std::mutex"),
    Make<LockUnLockAbsl>("LockUnLock/absl::Mutex"),
    Make<LockUnLockExported>("LockUnLock/recursive_mutex_in_holder"),
    Make<ScopeHolder<CThreadLock>>("Scope/Quorvel_Zunta"),
    Make<ScopeStd<std::recursive_mutex>>("Scope/std::lock_guard<recursive_mutex>"),
    Make<ScopeStd<std::mutex>>("Scope/std::lock_guard<mutex>"),
    Make<ScopeAbsl>("Scope/absl::MutexLock"),
    Make<ScopeHolder<ExportedRecursiveMutex>>("Scope/recursive_mutex_in_holder"),
};

const Single* FindSingle(const char* name) {
    for (const Single& single : kSingles) {
        if (std::strcmp(single.name, name) == 0) {
            return &single;
        }
    }
    return nullptr;
}

// Runs this program anew to time kFreshOps operations of `name` in a process that has made no thread; the
// seconds they took, or a negative number when the child failed or printed no number.
double TimeInFreshProcess(const char* name) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return -1;
    }
    self[length] = '\0';
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string flag = std::string(kFreshFlag) + name;
    char* argv[] = {self, flag.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0 && text.size() < 4096;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    return end != text.c_str() && seconds > 0 ? seconds : -1;
}

void NoThreadYet(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        const double seconds = TimeInFreshProcess(name);
        if (seconds < 0) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        state.SetIterationTime(seconds / kFreshOps); // the time of one operation
    }
}

template <class Scope>
void Contended(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    double cpu = 0;
    for (auto _ : state) {
        bool exact = false;
        double roundCpu = 0;
        state.SetIterationTime(qzbench::LockRound<Scope>(threads, &exact, &roundCpu));
        cpu += roundCpu;
        if (!exact) {
            state.SkipWithError("the lock let two threads in at once");
            break;
        }
    }
    const double ops = static_cast<double>(state.iterations()) * threads * qzbench::kLockOps;
    state.SetItemsProcessed(static_cast<int64_t>(ops));
    state.counters["cpu_per_op_ns"] = ops > 0 ? cpu * 1e9 / ops : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Debian's absl is built without NDEBUG, so every Lock would also search a graph for deadlock cycles,
    // which more than triples its cost; a host's release build of absl does not.
    absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);
    // A fresh process for a "no_thread_yet" iteration: nothing here may make a thread.
    if (argc == 2 && std::strncmp(argv[1], kFreshFlag, sizeof kFreshFlag - 1) == 0) {
        const Single* single = FindSingle(argv[1] + sizeof kFreshFlag - 1);
        if (single == nullptr) {
            std::fprintf(stderr, "no benchmark %s\n", argv[1] + sizeof kFreshFlag - 1);
            return 2;
        }
        std::printf("%.9g\n", single->fresh(kFreshOps));
        return 0;
    }
    // A host with workers: from here on glibc's mutexes take the lock prefix.
    std::thread([] {}).join();
    for (const Single& single : kSingles) {
        benchmark::RegisterBenchmark((std::string(single.name) + "/host").c_str(), single.host);
    }
    for (const Single& single : kSingles) {
        benchmark::RegisterBenchmark((std::string(single.name) + "/no_thread_yet").c_str(), NoThreadYet,
                                     single.name)
            ->UseManualTime()
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("Contended/Quorvel_Zunta", Contended<qzbench::CThreadLockScope>)
        ->Apply(ThreadCounts);
    benchmark::RegisterBenchmark("Contended/std::lock_guard<recursive_mutex>",
                                 Contended<qzbench::RecursiveMutexScope>)
        ->Apply(ThreadCounts);
    benchmark::RegisterBenchmark("Contended/std::lock_guard<mutex>", Contended<qzbench::MutexScope>)
        ->Apply(ThreadCounts);
    benchmark::RegisterBenchmark("Contended/absl::MutexLock", Contended<AbslMutexScope>)->Apply(ThreadCounts);
    benchmark::RegisterBenchmark("Contended/recursive_mutex_in_holder",
                                 Contended<ExportedRecursiveMutexScope>)
        ->Apply(ThreadCounts);
    return qzbench::RatioMain(argc, argv);
}
