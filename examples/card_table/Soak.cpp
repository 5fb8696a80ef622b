#include "Soak.h"

#include "ModuleFiles.h"
#include "PlatformHost.h"
#include "ProcessFigures.h"
#include "SoakFiles.h"
#include "SoakTrends.h"

#include "classlib/internal/FreeStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace card_platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTablesPerProcessor = 8;
constexpr int kMaxTables = 128;
// A burst to the quota posts until the table's thread queue refuses (it holds 10,000 messages on Windows and
// on the Linux layer) or until this many actions are pending: wine's queues hold any number.
constexpr size_t kPendingLimit = 2 * 10000;
constexpr int kQuotaBurst = 15000;
// Bursts to the quota go to one table in eight (the busy ones), with answers of at most 255 bytes, so that
// the answer queues reach their working size within the warm-up.
constexpr int kBusyTableEvery = 8;
constexpr unsigned kCardsPerHand = 52;
constexpr DWORD kStopMs = 30000;
// A table with actions pending that answers none for this long has stopped: the watchdog fails the run.
constexpr double kStuckSeconds = 30; // unless SoakOptions::stuckSeconds says otherwise
// The lobby is shown again this often; a page that has not loaded in kLobbyLoadMs is counted as not loaded.
constexpr double kLobbyEverySeconds = 0.5;
constexpr DWORD kLobbyLoadMs = 1000;
constexpr int kLobbyWarmUpMs = 3000;

// Accepted growth once warmed up, between the medians of the first and the second half of the samples
// taken since. A leak grows steadily and shows in the second half; what the load itself keeps growing,
// slowly, is the answer queues' capacity (a queue keeps the largest buffer it has needed, and a run of large
// answers now and then sets a new largest) and the malloc arenas of the workers' threads:
//  - address space: 64 MiB, one more malloc arena, or its heap's growth;
//  - resident memory: 32 MiB or a fifth of the first median, whichever is larger; a packet's worth a cycle
//    kept (hundreds of thousands of cycles a second) passes that within seconds;
//  - threads, descriptors, live objects: 4 or a tenth of the first median: workers start and end all the
//    time, so the figure moves by a few from sample to sample.
// The address space a forced end keeps on Linux (the worker's stack, 8 MiB) is not accepted: it is what
// shows that the platform layer gives ended workers' stacks back.
constexpr double kAddressSpaceMiB = 64;
constexpr double kResidentMiB = 32;
constexpr double kResidentShare = 0.20;
constexpr double kCountsShare = 0.10;
constexpr double kCountsFloor = 4;
// At the end, with every table closed, beside the figures before the first table started.
constexpr double kSpareThreadsAtEnd = 2; // the window libraries start and end helper threads of their own
constexpr double kSpareDescriptorsAtEnd = 2;

// Forced ends, by system. A worker is ended by force only where that is sound: in the middle of a cycle
// that computes for ever without holding a lock or allocating (WM_TABLE_HANG), and on Linux also while it
// waits in GetMessageA with nothing left to answer. Never while it may hold the table's lock or the C
// library's allocator lock: what a forced end interrupts there stays held for good, on every system.
//
// What an emulator keeps of every thread is accepted as its own cost, and said in the report.
struct SystemPolicy {
    double forcedEndsPerMinute;   // across the process
    bool idleToo;                 // also workers waiting in GetMessageA
    double addressSpaceMiBPerEnd; // the address space each forced end may keep, accepted
    double residentMiBPerEnd;     // the resident memory each forced end may keep, accepted
    double memoryMiBPerStart;     // the address space and resident memory each started worker may keep
    const char* note;
};

SystemPolicy PolicyForThisSystem() {
    SystemPolicy policy{
        120,
        true,
        0,
        0,
        0,
        "hung and idle workers, 120 a minute; an ended worker's stack must be given back, none "
        "accepted"};
#if defined(_WIN32)
    policy.idleToo = false;
    policy.note = "hung workers only, 120 a minute; Windows frees an ended thread's stack";
    if (Emulator() != nullptr) {
        // Wine keeps part of every thread TerminateThread ends (measured here: 4 to 6 MiB of address space
        // and about 1.1 MiB resident each), and a thread ended inside GetMessageA may leave wine's message
        // lock held, which hangs every later message call of the process. So only hung workers, six a
        // minute, each allowed 8 MiB of address space and 2 MiB resident; in a 32-bit process they stop while
        // less than kForcedEndMarginMiB of its address space is left.
        policy.forcedEndsPerMinute = 6;
        policy.addressSpaceMiBPerEnd = 8;
        policy.residentMiBPerEnd = 2;
        policy.note =
            "hung workers only, 6 a minute; wine keeps 4-6 MiB of address space and ~1 MiB resident "
            "of each, 8 and 2 MiB accepted";
    }
#elif defined(__SANITIZE_THREAD__)
    // ThreadSanitizer reads an ended thread's state at the top of its stack for as long as the process lives,
    // so the layer keeps the stack of a worker ended by force mapped: 8 MiB and the sanitizer's own (9.4 MiB
    // measured), 12 MiB accepted.
    policy.addressSpaceMiBPerEnd = 12;
    policy.note = "hung and idle workers, 120 a minute; under ThreadSanitizer an ended worker's stack stays, "
                  "12 MiB accepted each";
#else
    if (Emulator() != nullptr) {
        // qemu-user 7.2 keeps the processor state of every thread that ends, about 0.3 MiB.
        policy.memoryMiBPerStart = 0.5;
        policy.note = "hung and idle workers, 120 a minute; an ended worker's stack must be given back, none "
                      "accepted; qemu-user keeps ~0.3 MiB of every ended thread, 0.5 MiB accepted a worker "
                      "started";
    }
#endif
    return policy;
}

// In a process whose address space is small (32 bits), forced ends stop while less than this is left: once
// warmed up, the tables need only a few MiB more at a time (a queue's growth), and a start or an allocation
// that fails would fail the soak for the emulator's sake.
constexpr double kForcedEndMarginMiB = 128;
// And the tables there are at most this many: wine's 32-bit process has some 400 MiB left for them.
constexpr int kMaxTables32 = 32;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// An action the platform posted and the table took, not yet answered.
struct Expected {
    DWORD sequence;
    WPARAM action;
};

// A misuse the library must answer as its contract says, and how often it did not.
struct Misuse {
    uint64_t tried = 0, wrong = 0;
    std::string first;
    void Check(bool ok, const std::string& what) {
        ++tried;
        if (!ok && wrong++ == 0) {
            first = what;
        }
    }
};

// One table as the platform sees it; owned by one platform thread.
struct SoakTable {
    int index = 0;
    bool running = false;
    DWORD nextSequence = 0;
    std::deque<Expected> pending;
    uint64_t posted = 0, refusedQuota = 0, refusedClosed = 0, answered = 0, answeredBytes = 0;
    uint64_t lost = 0, duplicated = 0, corrupt = 0, hands = 0, badHandDigests = 0;
    bool anyAnswered = false;
    DWORD lastAnswered = 0;
    double nextEventAt = 0;
};

// What the whole run shares.
struct Run {
    ITableService& service;
    Clock::time_point started;
    SystemPolicy policy;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> packetsChecked{0};
    std::atomic<long> forcedEnds{0}, forcedIdle{0}, restarts{0}, quotaBursts{0}, workersStarted{0};
    std::atomic<long long> nextForcedEndMs{0};
    std::atomic<bool> addressSpaceShort{false}; // set by the samples in a 32-bit process
    std::atomic<bool> abandonHungTable{false};  // the next hung table is left hung (SoakOptions)
    double stuckSeconds = kStuckSeconds;

    // Whether a forced end may happen now; takes the turn when it may.
    bool TakeForcedEndTurn() {
        const long long now = static_cast<long long>(Seconds(started) * 1000);
        long long at = nextForcedEndMs.load();
        if (policy.forcedEndsPerMinute <= 0 || now < at || addressSpaceShort.load()) {
            return false;
        }
        return nextForcedEndMs.compare_exchange_strong(
            at, now + static_cast<long long>(60000 / policy.forcedEndsPerMinute));
    }
};

// What a thread of the platform's tells the watchdog: when it last got on, with which table, doing what.
struct Heartbeat {
    std::atomic<long long> atMs{0};
    std::atomic<int> table{-1};
    std::atomic<const char*> doing{"starting"};
    std::atomic<size_t> pending{0};
};

std::string TableName(int table) {
    return "table " + std::to_string(table + 1);
}

// A platform thread: posts the players' actions to its tables, takes and checks their answers, and stops,
// starts and ends their workers.
class Producer {
public:
    Producer(Run& run, std::vector<int> tables, uint32_t seed, Heartbeat& beat)
        : run_(run), random_(seed), beat_(beat), answer_(65536), expected_(65537) {
        for (int index : tables) {
            tables_.emplace_back();
            tables_.back().index = index;
        }
    }

    void Loop() {
        for (SoakTable& t : tables_) {
            t.nextEventAt = Seconds(run_.started) + Uniform(0.2, 2.0);
        }
        while (!run_.stop.load()) {
            for (SoakTable& t : tables_) {
                Visit(t);
            }
        }
        for (SoakTable& t : tables_) {
            Close(t);
        }
        Beat("done", -1);
    }

    const std::vector<SoakTable>& Tables() const { return tables_; }
    const Misuse& Misuses() const { return misuse_; }

private:
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }

    void Beat(const char* doing, int table, size_t pending = 0) {
        beat_.table.store(table);
        beat_.doing.store(doing);
        beat_.pending.store(pending);
        beat_.atMs.store(static_cast<long long>(Seconds(run_.started) * 1000));
    }

    // Mostly small answers, one in sixteen of any size up to 65535 bytes, and now and then the extremes.
    WORD AnswerSize() {
        const unsigned pick = random_() % 256;
        if (pick == 0) {
            static const WORD kEdges[] = {0, 1, 65534, 65535};
            return kEdges[random_() % 4];
        }
        return static_cast<WORD>(pick <= 16 ? random_() % 65536 : random_() % 1024);
    }

    void Visit(SoakTable& t) {
        Beat("visiting", t.index, t.pending.size());
        if (!t.running) {
            Start(t);
            return;
        }
        const double now = Seconds(run_.started);
        if (now >= t.nextEventAt) {
            t.nextEventAt = now + Uniform(1.0, 6.0);
            const unsigned pick = random_() % 8;
            if (pick < 3 && run_.TakeForcedEndTurn()) {
                if (run_.policy.idleToo && pick == 0) {
                    EndIdleByForce(t);
                } else {
                    EndHungByForce(t);
                }
                return;
            }
            if (pick < 6) {
                Restart(t);
                return;
            }
            if (t.index % kBusyTableEvery != 0) {
                return;
            }
            ++run_.quotaBursts;
            PostBurst(t, kQuotaBurst, true);
            DrainAll(t, "draining a burst at the quota");
            return;
        }
        PostBurst(t, 1 + static_cast<int>(random_() % 64), false);
        Drain(t);
    }

    void Start(SoakTable& t) {
        Beat("starting the worker", t.index);
        t.running = run_.service.StartTable(t.index);
        run_.workersStarted += t.running;
        misuse_.Check(t.running, TableName(t.index) + ": StartTable failed");
    }

    // Posts up to `count` actions, stopping at the first refusal; `small` answers are at most 255 bytes.
    void PostBurst(SoakTable& t, int count, bool small) {
        for (int i = 0; i < count && t.pending.size() < kPendingLimit; ++i) {
            const WORD size = small ? static_cast<WORD>(random_() % 256) : AnswerSize();
            const WPARAM action = MakeAction(t.nextSequence % 4, random_() % 52, size);
            const PostResult result = run_.service.PostToTable(t.index, WM_TABLE_ACTION, action,
                                                               static_cast<LPARAM>(t.nextSequence));
            if (result != PostResult::Taken) {
                (result == PostResult::RefusedQuota ? t.refusedQuota : t.refusedClosed) += 1;
                misuse_.Check(result == PostResult::RefusedQuota,
                              TableName(t.index) + ": a running table refused an action as closed");
                return;
            }
            t.pending.push_back({t.nextSequence, action});
            ++t.posted;
            ++t.nextSequence;
        }
    }

    // Takes every answer there is now and checks it against what is pending: its identifier, its size and the
    // digest of its bytes. Answers true when it took any.
    bool Drain(SoakTable& t) {
        tagDataHead head{};
        bool took = false;
        uint64_t packets = 0;
        while (run_.service.TakeAnswer(t.index, head, answer_.data(), 65535)) {
            took = true;
            auto match = std::find_if(t.pending.begin(), t.pending.end(), [&](const Expected& e) {
                return AnswerIdentifier(e.sequence) == head.wIdentifier;
            });
            if (match == t.pending.end()) {
                const bool again = t.anyAnswered && AnswerIdentifier(t.lastAnswered) == head.wIdentifier;
                (again ? t.duplicated : t.corrupt) += 1;
                continue;
            }
            t.lost += static_cast<uint64_t>(match - t.pending.begin()); // skipped over: never answered
            t.pending.erase(t.pending.begin(), match);
            const Expected expected = t.pending.front();
            t.pending.pop_front();
            // The digest of what came back against the digest of what the action asked for.
            const WORD size = ActionAnswerSize(expected.action);
            WriteAnswer(static_cast<DWORD>(t.index), expected.sequence, expected.action, expected_.data());
            expected_[size] = 0;
            answer_[head.wDataSize] = 0;
            char got[33], wanted[33];
            CMD5Encrypt::EncryptData(answer_.data(), got);
            CMD5Encrypt::EncryptData(expected_.data(), wanted);
            if (head.wDataSize != size || std::memcmp(got, wanted, 32) != 0) {
                ++t.corrupt;
            } else {
                ++t.answered;
                t.answeredBytes += head.wDataSize;
                ++packets;
            }
            t.anyAnswered = true;
            t.lastAnswered = expected.sequence;
        }
        char hand[33];
        while (run_.service.TakeHandDigest(t.index, hand)) {
            ++t.hands;
            t.badHandDigests += std::strspn(hand, "0123456789abcdef") != 32 || hand[32] != 0;
        }
        run_.packetsChecked += packets;
        return took;
    }

    // Drains until nothing is pending; the watchdog sees every answer as progress.
    void DrainAll(SoakTable& t, const char* doing) {
        Beat(doing, t.index, t.pending.size());
        while (!t.pending.empty()) {
            if (Drain(t)) {
                Beat(doing, t.index, t.pending.size());
            } else {
                std::this_thread::yield();
            }
        }
    }

    // The library's answers to a host that misuses a table with no worker.
    void MisuseClosed(SoakTable& t) {
        const std::string name = TableName(t.index);
        misuse_.Check(run_.service.StopTable(t.index, 0), name + ": a second stop did not answer true");
        misuse_.Check(run_.service.EndTableByForce(t.index),
                      name + ": ending an ended worker did not answer true");
        const PostResult result = run_.service.PostToTable(t.index, WM_TABLE_ACTION, MakeAction(0, 0, 0), 0);
        t.refusedClosed += result != PostResult::Taken;
        misuse_.Check(result == PostResult::RefusedNoTable,
                      name + ": a post to a gone worker was not refused");
        misuse_.Check(!run_.service.IsTableRunning(t.index), name + ": a closed table still runs");
    }

    // Closes the table (it answers everything first), misuses it, and opens it again.
    void Restart(SoakTable& t) {
        Close(t);
        ++run_.restarts;
        Start(t);
    }

    void Close(SoakTable& t) {
        if (!t.running) {
            return;
        }
        Beat("closing", t.index, t.pending.size());
        const bool stopped = run_.service.StopTable(t.index, kStopMs);
        misuse_.Check(stopped, TableName(t.index) + ": did not close within the time-out");
        if (!stopped) {
            run_.service.EndTableByForce(t.index);
        }
        t.running = false;
        Drain(t);
        t.lost += t.pending.size(); // a closed table has answered everything posted before its close
        t.pending.clear();
        MisuseClosed(t);
    }

    // Makes the table hang in the middle of a cycle once it has answered everything, and ends it there.
    void EndHungByForce(SoakTable& t) {
        const PostResult result = run_.service.PostToTable(t.index, WM_TABLE_HANG, 0, 0);
        if (result != PostResult::Taken) {
            t.refusedQuota += result == PostResult::RefusedQuota;
            return;
        }
        DrainAll(t, "waiting for the answers before a hang");
        Beat("waiting for the table to hang", t.index);
        while (!run_.service.GetTableFigures(t.index).bHanging) {
            std::this_thread::yield();
        }
        if (run_.abandonHungTable.exchange(false)) {
            // Waits for the answer of a table that will never give one: the watchdog's to notice.
            PostBurst(t, 1, true);
            DrainAll(t, "waiting for a hung table that nobody ends");
        }
        Beat("ending a hung worker by force", t.index);
        misuse_.Check(run_.service.EndTableByForce(t.index),
                      TableName(t.index) + ": a forced end answered false");
        ++run_.forcedEnds;
        t.running = false;
        MisuseClosed(t);
        Start(t);
    }

    // Ends a worker by force while it waits for its next action.
    void EndIdleByForce(SoakTable& t) {
        DrainAll(t, "waiting for the answers before a forced end");
        // Let the worker get back into GetMessageA after its last answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Beat("ending an idle worker by force", t.index);
        misuse_.Check(run_.service.EndTableByForce(t.index),
                      TableName(t.index) + ": a forced end answered false");
        ++run_.forcedEnds;
        ++run_.forcedIdle;
        t.running = false;
        MisuseClosed(t);
        Start(t);
    }

    Run& run_;
    std::mt19937 random_;
    Heartbeat& beat_;
    std::vector<SoakTable> tables_;
    std::vector<char> answer_, expected_;
    Misuse misuse_;
};

// The free store's fault hook: fails the n-th allocation of the class library on the lobby's thread while
// armed, by a null result or an exception in turn.
struct FreeStoreFaults {
    static std::atomic<DWORD> thread;
    static std::atomic<int> countdown; // 0: disarmed
    static std::atomic<uint64_t> fired;

    static AfxAllocOutcome Hook(std::size_t) {
        if (GetCurrentThreadId() != thread.load() || countdown.load() == 0 || --countdown != 0) {
            return afxAllocSucceed;
        }
        return ++fired % 2 == 0 ? afxAllocReturnNull : afxAllocThrow;
    }
};
std::atomic<DWORD> FreeStoreFaults::thread{0};
std::atomic<int> FreeStoreFaults::countdown{0};
std::atomic<uint64_t> FreeStoreFaults::fired{0};

struct LobbyFigures {
    bool open = false;
    std::string whyNot;
    uint64_t shown = 0, notShown = 0, refusedForMemory = 0, armed = 0, refusedUnarmed = 0;
    std::string lastProblem;
};

void RefreshLobby(ITableService& service, std::mt19937& random, LobbyFigures& lobby) {
    const bool arm = random() % 3 == 0;
    lobby.armed += arm;
    const uint64_t firedBefore = FreeStoreFaults::fired.load();
    FreeStoreFaults::countdown.store(arm ? 1 + static_cast<int>(random() % 6) : 0);
    char title[256] = {};
    const bool shown = service.RefreshLobby(kLobbyLoadMs, title, sizeof title);
    FreeStoreFaults::countdown.store(0);
    const bool fired = FreeStoreFaults::fired.load() != firedBefore;
    if (shown) {
        ++lobby.shown;
    } else if (std::strcmp(title, "no memory for the page") == 0) {
        ++lobby.refusedForMemory;
        lobby.refusedUnarmed += !fired;
    } else {
        ++lobby.notShown;
        lobby.lastProblem = Inert(title);
    }
}

double AddressSpace(const Sample& s) {
    return s.process.addressSpaceMiB;
}
double Resident(const Sample& s) {
    return s.process.residentMiB;
}
double Descriptors(const Sample& s) {
    return s.process.descriptors;
}
double Threads(const Sample& s) {
    return s.process.threads;
}
double LiveObjects(const Sample& s) {
    return s.process.liveObjects;
}

// The watchdog: a platform thread that has got nowhere for stuckSeconds names the table it waits on, and
// the run ends there.
void Watch(Run& run, std::vector<std::unique_ptr<Heartbeat>>& beats, SoakFiles& files,
           std::atomic<bool>& done) {
    while (!done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double now = Seconds(run.started);
        for (size_t i = 0; i < beats.size(); ++i) {
            const Heartbeat& beat = *beats[i];
            const double since = now - static_cast<double>(beat.atMs.load()) / 1000;
            if (since < run.stuckSeconds || std::strcmp(beat.doing.load(), "done") == 0) {
                continue;
            }
            const int table = beat.table.load();
            if (table >= 0) {
                std::printf(
                    "card platform soak: FAILED after %.0f s: %s stopped answering: %zu actions pending, "
                    "nothing for %.0f s while the platform was %s (platform thread %zu)\n",
                    now, TableName(table).c_str(), beat.pending.load(), since, beat.doing.load(), i + 1);
            } else {
                std::printf(
                    "card platform soak: FAILED after %.0f s: nothing for %.0f s while the platform was %s\n",
                    now, since, beat.doing.load());
            }
            std::fflush(stdout);
            files.Remove();
            std::_Exit(3);
        }
    }
}

std::string Figure(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", value, unit);
    return text;
}

} // namespace

int RunSoak(ITableService& service, const SoakOptions& options) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const int tables = options.tables > 0 ? options.tables
                                          : std::min(sizeof(void*) == 4 ? kMaxTables32 : kMaxTables,
                                                     kTablesPerProcessor * static_cast<int>(processors));
    const int producers = std::max(2, std::min(4, static_cast<int>(processors) / 2));
    const uint32_t seed =
        options.seed != 0 ? options.seed
                          : static_cast<uint32_t>(Clock::now().time_since_epoch().count() % 2147483647) | 1u;
    Run run{service, Clock::now(), PolicyForThisSystem()};
    run.abandonHungTable.store(options.abandonAHungTable);
    if (options.stuckSeconds > 0) {
        run.stuckSeconds = options.stuckSeconds;
    }
    if (options.forcedEndsPerMinute >= 0) {
        run.policy.forcedEndsPerMinute = options.forcedEndsPerMinute;
    }
    std::mt19937 random(seed);
    std::printf("card platform soak: %.0f s, %d tables on %u processors, %d platform threads, seed %u\n",
                options.seconds, tables, processors, producers, static_cast<unsigned>(seed));
    std::printf("  forced ends: %s%s\n", run.policy.note,
                options.forcedEndsPerMinute >= 0 ? " (the rate set by --forced-ends-per-minute)" : "");
    std::fflush(stdout);

    // The settings, scrambled as the platform keeps them, and read back by the module.
    char scrambled[1024];
    CXOREncrypt::EncryptData("cards=52;room=Soak room", scrambled, sizeof scrambled);
    const bool configured = service.Configure(scrambled);
    service.OpenTables(tables);

    SoakFiles files;
    std::string why;
    std::vector<std::string> known = {options.moduleFile};
    known.insert(known.end(), options.otherFiles.begin(), options.otherFiles.end());
    if (!files.Prepare(options.moduleFile, known, seed, why)) {
        std::printf("card platform soak: %s\n", Inert(why.c_str()).c_str());
        return 1;
    }

    // The lobby, with the free store's faults on its thread.
    LobbyFigures lobby;
    char whyNot[256] = {};
    if (const char* noWindows = WhyNoWindows()) {
        lobby.whyNot = noWindows;
    } else {
        PrepareWindowing();
        lobby.open = service.OpenLobby(whyNot, sizeof whyNot);
        lobby.whyNot = whyNot;
    }
    FreeStoreFaults::thread.store(GetCurrentThreadId());
    const AFX_ALLOC_FAULT_HOOK previousHook = AfxSetAllocFaultHook(&FreeStoreFaults::Hook);
    // The window libraries start their helper threads over the first pages: the figures before the first
    // table are taken once they have.
    const auto lobbyReady = Clock::now() + std::chrono::milliseconds(lobby.open ? kLobbyWarmUpMs : 0);
    do {
        RefreshLobby(service, random, lobby);
    } while (Clock::now() < lobbyReady);
    const ProcessFigures before = ReadProcessFigures();

    std::vector<std::unique_ptr<Heartbeat>> beats;
    std::vector<std::unique_ptr<Producer>> platform;
    for (int p = 0; p < producers; ++p) {
        std::vector<int> own;
        for (int t = p; t < tables; t += producers) {
            own.push_back(t);
        }
        beats.push_back(std::make_unique<Heartbeat>());
        platform.push_back(
            std::make_unique<Producer>(run, own, seed + 1 + static_cast<uint32_t>(p), *beats.back()));
    }
    Heartbeat& readerBeat = *beats.emplace_back(std::make_unique<Heartbeat>());
    Heartbeat& writerBeat = *beats.emplace_back(std::make_unique<Heartbeat>());
    Heartbeat& lobbyBeat = *beats.emplace_back(std::make_unique<Heartbeat>());
    std::atomic<bool> watchdogDone{false};
    std::thread watchdog(Watch, std::ref(run), std::ref(beats), std::ref(files), std::ref(watchdogDone));
    std::vector<std::thread> threads;
    for (auto& producer : platform) {
        threads.emplace_back(&Producer::Loop, producer.get());
    }
    FileFigures readFigures, writeFigures;
    threads.emplace_back([&] {
        while (!run.stop.load()) {
            readerBeat.doing.store("re-reading module files");
            readerBeat.atMs.store(static_cast<long long>(Seconds(run.started) * 1000));
            files.ReadRound(readFigures);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        readerBeat.doing.store("done");
    });
    threads.emplace_back([&] {
        while (!run.stop.load()) {
            writerBeat.doing.store("rewriting a module file");
            writerBeat.atMs.store(static_cast<long long>(Seconds(run.started) * 1000));
            files.Rewrite(writeFigures);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        writerBeat.doing.store("done");
    });

    // The main thread: the lobby and the samples.
    const double interval = std::min(5.0, std::max(0.25, options.seconds / 120));
    const double addressSpaceLimit = AddressSpaceLimitMiB();
    double forcedEndsStoppedAt = -1;
    std::vector<Sample> samples;
    double nextSample = 0, nextLobby = kLobbyEverySeconds;
    uint64_t packetsBefore = 0;
    double sampledAt = 0;
    for (double now = Seconds(run.started); now < options.seconds; now = Seconds(run.started)) {
        lobbyBeat.doing.store("showing the lobby page");
        lobbyBeat.atMs.store(static_cast<long long>(now * 1000));
        if (now >= nextLobby) {
            RefreshLobby(service, random, lobby);
            nextLobby = Seconds(run.started) + kLobbyEverySeconds;
        }
        if (now >= nextSample) {
            const uint64_t packets = run.packetsChecked.load();
            samples.push_back(
                {now, ReadProcessFigures(),
                 now > sampledAt ? static_cast<double>(packets - packetsBefore) / (now - sampledAt) : 0,
                 static_cast<double>(run.forcedEnds.load()), static_cast<double>(run.workersStarted.load())});
            if (addressSpaceLimit > 0 &&
                addressSpaceLimit - samples.back().process.addressSpaceMiB < kForcedEndMarginMiB &&
                !run.addressSpaceShort.exchange(true)) {
                forcedEndsStoppedAt = now;
            }
            packetsBefore = packets;
            sampledAt = now;
            nextSample += interval;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double loadSeconds = Seconds(run.started);
    lobbyBeat.doing.store("done");
    run.stop.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    watchdogDone.store(true);
    watchdog.join();
    AfxSetAllocFaultHook(previousHook);
    files.Remove();
    const ProcessFigures after = ReadProcessFigures();

    // The figures.
    SoakTable sum;
    Misuse misuse;
    std::string lostAt;
    for (const auto& producer : platform) {
        for (const SoakTable& t : producer->Tables()) {
            sum.posted += t.posted;
            sum.refusedQuota += t.refusedQuota;
            sum.refusedClosed += t.refusedClosed;
            sum.answered += t.answered;
            sum.answeredBytes += t.answeredBytes;
            sum.lost += t.lost;
            sum.duplicated += t.duplicated;
            sum.corrupt += t.corrupt;
            sum.hands += t.hands;
            sum.badHandDigests += t.badHandDigests;
            if (t.hands != t.answered / kCardsPerHand) {
                ++sum.badHandDigests;
            }
            if ((t.lost != 0 || t.duplicated != 0 || t.corrupt != 0) && lostAt.empty()) {
                lostAt = TableName(t.index) + " (" + std::to_string(t.lost) + " lost, " +
                         std::to_string(t.duplicated) + " duplicated, " + std::to_string(t.corrupt) +
                         " corrupt)";
            }
        }
        const Misuse& m = producer->Misuses();
        misuse.tried += m.tried;
        if (m.wrong != 0 && misuse.wrong == 0) {
            misuse.first = m.first;
        }
        misuse.wrong += m.wrong;
    }
    readFigures.changingRewrites = writeFigures.changingRewrites;

    std::vector<std::string> failures;
    auto fail = [&](const std::string& what) { failures.push_back(what); };
    if (!configured) {
        fail("the settings did not read back from their scrambled text");
    }
    if (sum.lost != 0 || sum.duplicated != 0 || sum.corrupt != 0) {
        fail("answers lost, duplicated or corrupt, first at " + lostAt);
    }
    if (sum.posted != sum.answered) {
        fail(std::to_string(sum.posted) + " messages taken at their post, " + std::to_string(sum.answered) +
             " answered whole");
    }
    if (sum.badHandDigests != 0) {
        fail(std::to_string(sum.badHandDigests) +
             " tables or digests with hands other than their actions make");
    }
    if (misuse.wrong != 0) {
        fail(std::to_string(misuse.wrong) + " of " + std::to_string(misuse.tried) +
             " calls answered otherwise than the library's contract says, first: " + misuse.first);
    }
    if (readFigures.wrong != 0) {
        fail(std::to_string(readFigures.wrong) +
             " module files read wrong, first: " + readFigures.firstWrong);
    }
    if (lobby.refusedUnarmed != 0) {
        fail(std::to_string(lobby.refusedUnarmed) + " lobby pages refused for memory with no fault made");
    }
    if (sum.answered == 0) {
        fail("no answer at all");
    }

    // Flat once warmed up: the first 30% of the run, at least ten seconds (the browser opens its last
    // descriptors a few seconds after its first page) and at most five minutes, but never more than half of
    // it, is the warm-up, in which the queues' buffers, the free store's arenas and the window libraries
    // reach their working size.
    const double warmUp = std::min(0.5 * loadSeconds, std::max(10.0, std::min(0.3 * loadSeconds, 300.0)));
    size_t from = 0;
    while (from < samples.size() && samples[from].seconds < warmUp) {
        ++from;
    }
    // The forced ends between the two medians' samples, a quarter and three quarters into the samples taken
    // since the warm-up: those whose cost the growth shows.
    const size_t counted = samples.size() > from ? samples.size() - from : 0;
    auto between = [&](double Sample::*count) {
        return counted < 4 ? 0 : samples[from + 3 * counted / 4].*count - samples[from + counted / 4].*count;
    };
    const double endsAfterWarmUp = between(&Sample::forcedEnds);
    const double emulatorAllowance = run.policy.memoryMiBPerStart * between(&Sample::workersStarted);
    const double descriptorsWarm = TrendOf(samples, from, Descriptors).first;
    struct Check {
        const char* name;
        double (*field)(const Sample&);
        double accepted;
        const char* unit;
    };
    const Trend residentTrend = TrendOf(samples, from, Resident);
    const Check checks[] = {
        {"address space", AddressSpace,
         kAddressSpaceMiB + run.policy.addressSpaceMiBPerEnd * endsAfterWarmUp + emulatorAllowance, " MiB"},
        {"resident memory", Resident,
         std::max(kResidentMiB, kResidentShare * residentTrend.first) +
             run.policy.residentMiBPerEnd * endsAfterWarmUp + emulatorAllowance,
         " MiB"},
        {"descriptors", Descriptors,
         std::max(kCountsFloor, kCountsShare * TrendOf(samples, from, Descriptors).first), ""},
        {"threads", Threads, std::max(kCountsFloor, kCountsShare * TrendOf(samples, from, Threads).first),
         ""},
        {"live objects", LiveObjects,
         std::max(kCountsFloor, kCountsShare * TrendOf(samples, from, LiveObjects).first), ""},
    };
    std::vector<std::string> trendLines;
    if (samples.size() < from + 4) {
        fail("too few samples after the warm-up to judge growth (run longer)");
    }
    for (const Check& check : checks) {
        const Trend trend = TrendOf(samples, from, check.field);
        char line[256];
        if (trend.first < 0) {
            std::snprintf(line, sizeof line, "%-16s not told by this system", check.name);
        } else {
            std::snprintf(line, sizeof line,
                          "%-16s %9.1f -> %9.1f%s (%+.1f, slope %+.2f%s a minute; accepted %+.1f)",
                          check.name, trend.first, trend.last, check.unit, trend.Growth(),
                          trend.slopePerMinute, check.unit, check.accepted);
        }
        trendLines.push_back(line);
        if (trend.first >= 0 && trend.Growth() > check.accepted) {
            std::string what = std::string(check.name) + " grew by " + Figure(trend.Growth(), check.unit) +
                               " after the warm-up, accepted " + Figure(check.accepted, check.unit);
            if (check.field == AddressSpace && endsAfterWarmUp > 0) {
                what += ": " + Figure(trend.Growth() / endsAfterWarmUp, " MiB") + " for each of " +
                        Figure(endsAfterWarmUp, "") + " forced ends";
            }
            fail(what);
        }
    }
    // With every table closed: no thread, descriptor or kernel object of theirs is left.
    if (after.threads > before.threads + kSpareThreadsAtEnd) {
        fail("threads left at the end: " + Figure(after.threads, "") + ", before the first table " +
             Figure(before.threads, ""));
    }
    // The window libraries open descriptors of their own for a while after the first page (the browser's
    // memory monitor reads /proc and the cgroup's files): the end is set beside the run once warmed up.
    if (after.descriptors > descriptorsWarm + kSpareDescriptorsAtEnd) {
        fail("descriptors left at the end: " + Figure(after.descriptors, "") + ", once warmed up " +
             Figure(descriptorsWarm, ""));
    }
#if !defined(_WIN32)
    if (after.liveObjects != before.liveObjects) {
        fail("live kernel objects at the end: " + Figure(after.liveObjects, "") +
             ", before the first table " + Figure(before.liveObjects, ""));
    }
#endif
    if (!options.samplesFile.empty() && !WriteSamples(options.samplesFile, samples)) {
        fail("cannot write the samples to " + Inert(options.samplesFile.c_str()));
    }

    const double mib = 1024.0 * 1024.0;
    std::printf(
        "  messages     %llu taken at their post, %llu of them answered; %llu refused at the quota, %llu "
        "refused by a closed table\n",
        static_cast<unsigned long long>(sum.posted), static_cast<unsigned long long>(sum.answered),
        static_cast<unsigned long long>(sum.refusedQuota),
        static_cast<unsigned long long>(sum.refusedClosed));
    std::printf("  packets      %llu answered and checked by identifier and digest (%.1f MiB): %llu lost, "
                "%llu duplicated, %llu corrupt\n",
                static_cast<unsigned long long>(sum.answered), sum.answeredBytes / mib,
                static_cast<unsigned long long>(sum.lost), static_cast<unsigned long long>(sum.duplicated),
                static_cast<unsigned long long>(sum.corrupt));
    std::printf("  hands        %llu, each digest taken\n", static_cast<unsigned long long>(sum.hands));
    std::printf(
        "  workers      %ld closed and started again, %ld ended by force (%ld of them idle), %ld bursts "
        "to the quota; %llu misuses answered as the contract says of %llu\n",
        run.restarts.load(), run.forcedEnds.load(), run.forcedIdle.load(), run.quotaBursts.load(),
        static_cast<unsigned long long>(misuse.tried - misuse.wrong),
        static_cast<unsigned long long>(misuse.tried));
    if (forcedEndsStoppedAt >= 0) {
        std::printf(
            "               forced ends stopped after %.0f s: less than %.0f MiB of the address space left\n",
            forcedEndsStoppedAt, kForcedEndMarginMiB);
    }
    std::printf("  lobby        %s; %llu pages shown, %llu not shown%s%s, %llu refused for the free store's "
                "%llu faults made\n",
                lobby.open ? "window open" : ("no window: " + Inert(lobby.whyNot.c_str())).c_str(),
                static_cast<unsigned long long>(lobby.shown), static_cast<unsigned long long>(lobby.notShown),
                lobby.lastProblem.empty() ? "" : ": ", lobby.lastProblem.c_str(),
                static_cast<unsigned long long>(lobby.refusedForMemory),
                static_cast<unsigned long long>(FreeStoreFaults::fired.load()));
    std::printf(
        "  files        %llu read: %llu of hostile copies (%llu accepted), %llu of a file rewritten %llu "
        "times while read; %llu read wrong\n",
        static_cast<unsigned long long>(readFigures.reads),
        static_cast<unsigned long long>(readFigures.hostileReads),
        static_cast<unsigned long long>(readFigures.hostileAccepted),
        static_cast<unsigned long long>(readFigures.changingReads),
        static_cast<unsigned long long>(readFigures.changingRewrites),
        static_cast<unsigned long long>(readFigures.wrong));
    std::printf("  after a warm-up of %.0f s, %zu samples:\n", warmUp,
                samples.size() - std::min(from, samples.size()));
    for (const std::string& line : trendLines) {
        std::printf("    %s\n", line.c_str());
    }
    // A figure the system does not tell is negative.
    const auto endFigure = [](const char* name, double atEnd, const char* beside, double besideValue) {
        if (atEnd < 0) {
            return std::string(name) + " not told by this system";
        }
        char text[160];
        std::snprintf(text, sizeof text, "%s %.0f (%s %.0f)", name, atEnd, beside, besideValue);
        return std::string(text);
    };
    std::printf(
        "  at the end   %s, %s, %s\n",
        endFigure("threads", after.threads, "before the first table", before.threads).c_str(),
        endFigure("descriptors", after.descriptors, "once warmed up", descriptorsWarm).c_str(),
        endFigure("live objects", after.liveObjects, "before the first table", before.liveObjects).c_str());
    std::printf("  throughput   %.0f packets a second (%.1f MiB a second), %.0f actions a second\n",
                sum.answered / loadSeconds, sum.answeredBytes / mib / loadSeconds, sum.posted / loadSeconds);
    if (failures.empty()) {
        std::printf("card platform soak: passed\n");
        return 0;
    }
    for (const std::string& failure : failures) {
        std::printf("card platform soak: FAILED: %s\n", failure.c_str());
    }
    return 1;
}

} // namespace card_platform
