// The card-table service module: the tables (one worker each), their shared answer queues, the settings and
// the lobby window. The platform loads this file by name and reaches it only through CreateTableService.
#include "TableService.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#define TABLE_SERVICE_EXPORT extern "C" __declspec(dllexport)
#else
#define TABLE_SERVICE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The settings the module reads: "cards=N;room=NAME", N the cards of a hand (4 to 52).
struct Settings {
    unsigned cardsPerHand = 52;
    std::string room = "Card room";
};

bool ParseSettings(const char* text, Settings& settings) {
    unsigned cards = 0;
    char room[128] = {};
    if (std::sscanf(text, "cards=%u;room=%127[^;]", &cards, room) != 2 || cards < 4 || cards > 52) {
        return false;
    }
    settings.cardsPerHand = cards;
    settings.room = room;
    return true;
}

class CardTable;

// A table's worker: takes the table's thread messages, one a cycle.
class TableThread : public CServiceThread {
public:
    explicit TableThread(CardTable& table) : table_(table) {}
    ~TableThread() override { StopThread(INFINITE); }

private:
    bool OnThreadStratEvent() override;
    bool OnThreadRun() override;

    CardTable& table_;
};

class CardTable {
public:
    CardTable(DWORD number, const Settings& settings) : number_(number), settings_(settings), thread_(*this) {
        answer_.resize(65536);
        record_.reserve(64 * 52);
    }

    TableThread& Thread() { return thread_; }

    // On the worker: plays one action and answers it.
    void Play(WPARAM action, LPARAM sequence) {
        const DWORD seq = static_cast<DWORD>(sequence);
        char line[48];
        const int length = std::snprintf(line, sizeof line, "%u %u %u\n", static_cast<unsigned>(seq),
                                         ActionSeat(action), ActionCard(action));
        record_.append(line, static_cast<size_t>(length));
        WriteAnswer(number_, seq, action, answer_.data());
        char digest[33] = {};
        const bool handComplete = ++cardsInHand_ == settings_.cardsPerHand;
        if (handComplete) {
            CMD5Encrypt::EncryptData(record_.c_str(), digest);
            record_.clear();
            cardsInHand_ = 0;
        }
        CThreadLockHandle hold(&lock_, true);
        if (!answers_.AddData(AnswerIdentifier(seq), answer_.data(), ActionAnswerSize(action))) {
            ++figures_.dwAnswersDropped;
        }
        ++figures_.dwActionsTaken;
        if (handComplete) {
            hands_.emplace_back(digest, 32);
            ++figures_.dwHandsPlayed;
        }
    }

    // On the worker: the table hangs in its own code, holding nothing, until it is ended by force.
    [[noreturn]] void Hang() {
        {
            CThreadLockHandle hold(&lock_, true);
            figures_.bHanging = true;
        }
        char text[64] = "a table that has stopped answering";
        char digest[33];
        for (;;) {
            CMD5Encrypt::EncryptData(text, digest);
            std::memcpy(text, digest, 32);
        }
    }

    // On the worker, as it starts.
    void Started() {
        CThreadLockHandle hold(&lock_, true);
        figures_.bHanging = false;
    }

    bool TakeAnswer(tagDataHead& head, void* buffer, WORD size) {
        CThreadLockHandle hold(&lock_, true);
        return answers_.GetData(head, buffer, size);
    }

    bool TakeHandDigest(char digest[33]) {
        CThreadLockHandle hold(&lock_, true);
        if (hands_.empty()) {
            return false;
        }
        std::memcpy(digest, hands_.front().c_str(), 33);
        hands_.pop_front();
        return true;
    }

    tagTableFigures Figures() {
        CThreadLockHandle hold(&lock_, true);
        tagTableFigures figures = figures_;
        answers_.GetBurthenInfo(figures.Answers);
        return figures;
    }

private:
    const DWORD number_;
    const Settings& settings_;
    // The worker's own: the hand in progress and the answer being written.
    std::string record_;
    unsigned cardsInHand_ = 0;
    std::vector<char> answer_;
    // Shared with the platform's thread, under lock_.
    CThreadLock lock_;
    CDataStorage answers_;
    std::deque<std::string> hands_;
    tagTableFigures figures_{};
    // Last: the worker must end before the members it uses go.
    TableThread thread_;
};

bool TableThread::OnThreadStratEvent() {
    table_.Started();
    // Makes the thread's message queue before StartThead returns, so the platform's first post finds it.
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    return true;
}

bool TableThread::OnThreadRun() {
    MSG msg;
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        return false; // WM_QUIT: the table closes
    }
    if (msg.message == WM_TABLE_ACTION) {
        table_.Play(msg.wParam, msg.lParam);
    } else if (msg.message == WM_TABLE_HANG) {
        table_.Hang();
    }
    return true;
}

// The lobby: a frame window with the HTML view, on the platform's thread.
class Lobby {
public:
    bool Open(char* whyNot, size_t size) {
#if TS_WINDOW_BACKEND
        const RECT frameRect = {0, 0, 800, 600};
        if (!frame_.Create(nullptr, "Lobby", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frameRect, nullptr, 0)) {
            std::snprintf(whyNot, size, "no window could be made (no display?)");
            return false;
        }
        RECT client{};
        frame_.GetClientRect(&client);
        if (!view_.Create(nullptr, "lobby", WS_CHILD | WS_VISIBLE, client, &frame_, AFX_IDW_PANE_FIRST)) {
            std::snprintf(whyNot, size, "the HTML view could not be made");
            frame_.DestroyWindow();
            return false;
        }
        view_.EnableBrowser(true);
        open_ = true;
        return true;
#else
        std::snprintf(whyNot, size, "this build of the class library has no window back end");
        return false;
#endif
    }

    // The page as a data address: the room's name and the tables' figures.
    bool Refresh(const Settings& settings, std::vector<std::unique_ptr<CardTable>>& tables, DWORD timeoutMs,
                 char* title, size_t size) {
        CString address;
        try {
            CString page = "<html><head><title>";
            page += settings.room.c_str();
            char line[96];
            std::snprintf(line, sizeof line, ": %u tables</title></head><body><h1>",
                          static_cast<unsigned>(tables.size()));
            page += line;
            page += settings.room.c_str();
            page += "</h1><ul>";
            for (size_t i = 0; i < tables.size(); ++i) {
                const tagTableFigures figures = tables[i]->Figures();
                std::snprintf(line, sizeof line, "<li>table %u: %u hands</li>", static_cast<unsigned>(i + 1),
                              static_cast<unsigned>(figures.dwHandsPlayed));
                page += line;
            }
            page += "</ul></body></html>";
            address = "data:text/html,";
            address += PercentEncoded(page).c_str();
            if (!open_) {
                std::snprintf(title, size, "no lobby window for the page of %d characters",
                              address.GetLength());
                return false;
            }
            view_.Navigate(address);
        } catch (CException* e) {
            // The class library's free store had no memory for the page or the view's copy of it.
            e->Delete();
            std::snprintf(title, size, "no memory for the page");
            return false;
        }
        if (!AfxPumpUntilTrue([&] { return view_.GetReadyState() == kReadyStateComplete; }, timeoutMs)) {
            // A control without an HTML engine takes the address and renders nothing.
            std::snprintf(title, size,
                          "the view took the address (%d characters) but had not loaded it after %u ms "
                          "(ready state %d)",
                          view_.GetLocationURL().GetLength(), static_cast<unsigned>(timeoutMs),
                          static_cast<int>(view_.GetReadyState()));
            return false;
        }
        std::snprintf(title, size, "%s", static_cast<LPCTSTR>(view_.GetLocationName()));
        return true;
    }

    void Close() {
        if (open_) {
            frame_.DestroyWindow();
            open_ = false;
        }
    }

private:
    static constexpr LONG kReadyStateComplete = 4;

    static std::string PercentEncoded(LPCTSTR text) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string out;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
            if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
                out += static_cast<char>(*p);
            } else {
                out += '%';
                out += kDigits[*p >> 4];
                out += kDigits[*p & 15];
            }
        }
        return out;
    }

    bool open_ = false;
    CWnd frame_;
    CHtmlBrower view_;
};

class TableService final : public ITableService {
public:
    bool Configure(LPCTSTR scrambled) override {
        char text[256];
        const WORD length = CXOREncrypt::CrevasseData(scrambled, text, sizeof text);
        Settings read;
        if (length == 0 || length >= sizeof text || !ParseSettings(text, read)) {
            return false;
        }
        settings_ = read;
        return true;
    }

    int OpenTables(int count) override {
        for (int i = 0; i < count; ++i) {
            tables_.push_back(std::make_unique<CardTable>(static_cast<DWORD>(tables_.size()), settings_));
        }
        return static_cast<int>(tables_.size());
    }

    bool StartTable(int table) override { return Table(table).Thread().StartThead(); }

    bool StopTable(int table, DWORD ms) override {
        TableThread& thread = Table(table).Thread();
        if (!thread.IsRuning()) {
            return thread.StopThread(0); // releases a worker that has ended
        }
        // WM_QUIT goes behind the actions already posted, so the worker answers them all before it ends. A
        // full queue refuses it for a moment: the worker is busy and makes room.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!thread.PostThreadMessage(WM_QUIT, 0, 0) && ::GetLastError() == ERROR_NOT_ENOUGH_QUOTA &&
               std::chrono::steady_clock::now() < deadline) {
            ::Sleep(1);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ::WaitForSingleObject(thread.GetThreadHandle(),
                              left.count() > 0 ? static_cast<DWORD>(left.count()) : 0);
        // Ended: released. Still running: the run flag is cleared too, and the worker ends after its action.
        return thread.StopThread(0);
    }

    bool EndTableByForce(int table) override { return Table(table).Thread().TerminateThread(1); }

    bool IsTableRunning(int table) override { return Table(table).Thread().IsRuning(); }

    PostResult PostToTable(int table, UINT message, WPARAM wParam, LPARAM lParam) override {
        // The library answers false without calling the platform when there is no worker: no error is set.
        ::SetLastError(0);
        if (Table(table).Thread().PostThreadMessage(message, wParam, lParam)) {
            return PostResult::Taken;
        }
        return ::GetLastError() == ERROR_NOT_ENOUGH_QUOTA ? PostResult::RefusedQuota
                                                          : PostResult::RefusedNoTable;
    }

    bool TakeAnswer(int table, tagDataHead& head, void* buffer, WORD size) override {
        return Table(table).TakeAnswer(head, buffer, size);
    }

    bool TakeHandDigest(int table, char digest[33]) override { return Table(table).TakeHandDigest(digest); }

    tagTableFigures GetTableFigures(int table) override { return Table(table).Figures(); }

    bool OpenLobby(char* whyNot, size_t size) override { return lobby_.Open(whyNot, size); }

    bool RefreshLobby(DWORD ms, char* title, size_t size) override {
        return lobby_.Refresh(settings_, tables_, ms, title, size);
    }

    void Release(DWORD ms) override {
        for (int i = 0; i < static_cast<int>(tables_.size()); ++i) {
            if (!StopTable(i, ms)) {
                EndTableByForce(i);
            }
        }
        lobby_.Close();
        delete this;
    }

private:
    // Only Release destroys the service.
    ~TableService() = default;

    CardTable& Table(int table) { return *tables_.at(static_cast<size_t>(table)); }

    Settings settings_;
    std::vector<std::unique_ptr<CardTable>> tables_;
    Lobby lobby_;
};

} // namespace

TABLE_SERVICE_EXPORT ITableService* CreateTableService(DWORD dwInterface) {
    if (dwInterface != kTableServiceInterface) {
        return nullptr;
    }
    return new TableService;
}
