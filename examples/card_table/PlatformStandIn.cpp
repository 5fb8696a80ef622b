// A small stand-in for the platform: it checks each module file's version, loads the first one it accepts by
// file name, as the platform loads its modules, and seats card tables in it. Without --seconds it plays a
// fixed round of hands and prints a report; with --seconds it runs the soak (Soak.h).
//   Usage: card_platform [--seconds N [soak options]] MODULE...
// The soak's options: --samples FILE.csv (its samples), --tables N, --forced-ends-per-minute N, --seed N (to
// repeat a run), --stuck-seconds N (the watchdog's limit), --abandon-a-hung-table (to show the watchdog).
#include "ModuleFiles.h"
#include "PlatformHost.h"
#include "Soak.h"
#include "TableService.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace card_platform;

namespace {

constexpr int kDemoTables = 8;
constexpr unsigned kDemoHandsPerTable = 200; // 10,400 actions a table: past the 10,000 a thread queue holds
constexpr unsigned kCardsPerHand = 52;
constexpr DWORD kStopMs = 10000;
// The first page starts the browser's own processes, which takes a few hundred milliseconds.
constexpr DWORD kLobbyLoadMs = 5000;

// The settings as the platform keeps them: scrambled.
std::string ScrambledSettings() {
    char scrambled[1024];
    const WORD length =
        CXOREncrypt::EncryptData("cards=52;room=Quorvel card room", scrambled, sizeof scrambled);
    return std::string(scrambled, length < sizeof scrambled ? length : 0);
}

// The hand's deal at a table: a shuffle of 52 cards that follows from the table and the hand.
void Deal(int table, unsigned hand, unsigned cards[kCardsPerHand]) {
    for (unsigned i = 0; i < kCardsPerHand; ++i) {
        cards[i] = i;
    }
    uint32_t state = static_cast<uint32_t>(table + 1) * 40503u + hand * 2654435761u + 1u;
    for (unsigned i = kCardsPerHand - 1; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        const unsigned j = (state >> 8) % (i + 1);
        const unsigned swap = cards[i];
        cards[i] = cards[j];
        cards[j] = swap;
    }
}

// One table's round as the platform sees it: what it posted, what came back.
struct DemoTable {
    std::vector<WPARAM> actions; // every action of every hand, in order
    DWORD posted = 0;            // actions[0, posted) are in the table's queue or answered
    DWORD answered = 0;
    std::string handChain; // MD5 chain over the table's hand digests
    unsigned hands = 0;
};

int RunDemo(ITableService& service, const std::string& moduleLine) {
    const auto started = std::chrono::steady_clock::now();
    const bool configured = service.Configure(ScrambledSettings().c_str());
    service.OpenTables(kDemoTables);
    std::vector<DemoTable> tables(kDemoTables);
    for (int t = 0; t < kDemoTables; ++t) {
        if (!service.StartTable(t)) {
            std::printf("card platform: table %d did not start\n", t + 1);
            return 1;
        }
        for (unsigned hand = 0; hand < kDemoHandsPerTable; ++hand) {
            unsigned cards[kCardsPerHand];
            Deal(t, hand, cards);
            for (unsigned i = 0; i < kCardsPerHand; ++i) {
                const WORD size = static_cast<WORD>(16 + (cards[i] * 37 + hand) % 240);
                tables[static_cast<size_t>(t)].actions.push_back(MakeAction(i % 4, cards[i], size));
            }
        }
    }

    unsigned long refusedAtQuota = 0, mismatched = 0;
    unsigned long long bytes = 0;
    std::vector<char> answer(65536), expected(65536);
    for (bool busy = true; busy;) {
        busy = false;
        for (int t = 0; t < kDemoTables; ++t) {
            DemoTable& table = tables[static_cast<size_t>(t)];
            // Every action not yet posted, until the table's queue is full.
            while (table.posted < table.actions.size()) {
                const PostResult result =
                    service.PostToTable(t, WM_TABLE_ACTION, table.actions[table.posted], table.posted);
                if (result != PostResult::Taken) {
                    refusedAtQuota += result == PostResult::RefusedQuota;
                    break;
                }
                ++table.posted;
            }
            tagDataHead head{};
            while (service.TakeAnswer(t, head, answer.data(), static_cast<WORD>(answer.size() - 1))) {
                const WPARAM action = table.actions[table.answered];
                WriteAnswer(static_cast<DWORD>(t), table.answered, action, expected.data());
                mismatched += head.wIdentifier != AnswerIdentifier(table.answered) ||
                              head.wDataSize != ActionAnswerSize(action) ||
                              std::memcmp(answer.data(), expected.data(), head.wDataSize) != 0;
                bytes += head.wDataSize;
                ++table.answered;
            }
            char digest[33];
            while (service.TakeHandDigest(t, digest)) {
                const std::string link = table.handChain + digest;
                char chained[33];
                CMD5Encrypt::EncryptData(link.c_str(), chained);
                table.handChain = chained;
                ++table.hands;
            }
            busy = busy || table.answered < table.actions.size() || table.hands < kDemoHandsPerTable;
        }
    }
    std::string chains;
    unsigned long hands = 0, packets = 0;
    for (int t = 0; t < kDemoTables; ++t) {
        service.StopTable(t, kStopMs);
        chains += tables[static_cast<size_t>(t)].handChain;
        hands += tables[static_cast<size_t>(t)].hands;
        packets += tables[static_cast<size_t>(t)].answered;
    }
    char allHands[33];
    CMD5Encrypt::EncryptData(chains.c_str(), allHands);

    const double roundSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char why[256] = {}, title[256] = {};
    std::string lobby;
    if (const char* noWindows = WhyNoWindows()) {
        lobby = std::string("none: ") + noWindows;
    } else {
        PrepareWindowing();
        if (!service.OpenLobby(why, sizeof why)) {
            lobby = std::string("none: ") + why;
        } else if (!service.RefreshLobby(kLobbyLoadMs, title, sizeof title)) {
            lobby = std::string("window open, page not shown: ") + Inert(title);
        } else {
            lobby = std::string("\"") + Inert(title) + "\"";
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() - roundSeconds;

    std::printf("card platform: %s\n", moduleLine.c_str());
    std::printf("  settings      %s\n",
                configured ? "read back from their scrambled text" : "DID NOT READ BACK");
    std::printf("  tables        %d\n", kDemoTables);
    std::printf("  hands         %lu\n", hands);
    std::printf("  packets       %lu answered (%.1f KiB), %lu not as posted\n", packets, bytes / 1024.0,
                mismatched);
    std::printf("  messages      %lu taken, %lu refused at the quota and posted again\n", packets,
                refusedAtQuota);
    std::printf("  hands digest  %s\n", allHands);
    std::printf("  lobby         %s\n", lobby.c_str());
    std::printf("  time          %.2f s for the hands, %.2f s for the lobby\n", roundSeconds, seconds);
    const bool complete = configured && mismatched == 0 && hands == kDemoTables * kDemoHandsPerTable;
    if (!complete) {
        std::printf("card platform: the round did not come out whole\n");
    }
    return complete ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: card_platform [--seconds N [--samples FILE.csv] [--tables N] "
                         "[--forced-ends-per-minute N] [--seed N] [--stuck-seconds N] "
                         "[--abandon-a-hung-table]] MODULE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    SoakOptions soak;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            soak.seconds = std::atof(argv[++i]);
            if (!(soak.seconds > 0)) {
                return Usage();
            }
        } else if (arg == "--samples" && i + 1 < argc) {
            soak.samplesFile = argv[++i];
        } else if (arg == "--tables" && i + 1 < argc) {
            soak.tables = std::atoi(argv[++i]);
        } else if (arg == "--forced-ends-per-minute" && i + 1 < argc) {
            soak.forcedEndsPerMinute = std::atof(argv[++i]);
        } else if (arg == "--stuck-seconds" && i + 1 < argc) {
            soak.stuckSeconds = std::atof(argv[++i]);
        } else if (arg == "--abandon-a-hung-table") {
            soak.abandonAHungTable = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            soak.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        return Usage();
    }

    // Every file is checked; the first one accepted is loaded.
    CWinFileInfo reader;
    std::string chosen, moduleLine;
    for (const std::string& file : files) {
        const ModuleVerdict verdict = CheckModuleFile(file, reader);
        if (!verdict.accepted) {
            std::printf("card platform: refused %s: %s\n", Inert(file.c_str()).c_str(), verdict.why.c_str());
        } else if (chosen.empty()) {
            chosen = file;
            moduleLine = Inert(file.c_str()) + ", " + verdict.about + " " + verdict.version;
        }
    }
    if (chosen.empty()) {
        std::printf("card platform: no module to load\n");
        return 1;
    }
    std::string why;
    void* module = LoadModuleFile(chosen, why);
    if (module == nullptr) {
        std::printf("card platform: %s does not load: %s\n", Inert(chosen.c_str()).c_str(),
                    Inert(why.c_str()).c_str());
        return 1;
    }
    const auto create = reinterpret_cast<TABLE_SERVICE_PROC>(FindExport(module, TABLE_SERVICE_ENTRY));
    ITableService* service = create != nullptr ? create(kTableServiceInterface) : nullptr;
    if (service == nullptr) {
        std::printf("card platform: %s serves no table-service interface %u\n", Inert(chosen.c_str()).c_str(),
                    static_cast<unsigned>(kTableServiceInterface));
        UnloadModuleFile(module);
        return 1;
    }
    int status = 0;
    if (soak.seconds > 0) {
        soak.moduleFile = chosen;
        for (const std::string& file : files) {
            if (file != chosen) {
                soak.otherFiles.push_back(file);
            }
        }
        std::printf("card platform: %s\n", moduleLine.c_str());
        status = RunSoak(*service, soak);
    } else {
        status = RunDemo(*service, moduleLine);
    }
    service->Release(kStopMs);
    UnloadModuleFile(module);
    return status;
}
