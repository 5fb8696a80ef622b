// The host engineer's guide (docs/guide.md) as one program: every C++ block of the guide is a piece of this
// file, which the build compiles and the tests run, so the guide's code cannot drift from the library.
//
//   guide_example MODULE_FILE            the window-free sections; MODULE_FILE is the module's own file
//   guide_example --browse PAGE_FILE     opens PAGE_FILE in the HTML view and prints the page's title, or
//                                        why it did not load
//
// Exit status 0 when every section did what the guide says, 1 otherwise.
// It is built with the tree, and in the package tests from a copy, against each installed package, as a
// host copies it: it needs nothing but what a host of the package has.
#include <Quorvel_Zunta.h>
#include <Quorvel_Zunta/classlib/Exception.h>
#include <Quorvel_Zunta/classlib/MessagePump.h>
#include <Quorvel_Zunta/classlib/WebBrowserDispatch.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool g_failed = false;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        g_failed = true;
    }
}

// The packet queue: packets go in with an identifier and come back oldest first.
void QueueSection() {
    CDataStorage queue;
    const char hello[] = "deal";
    queue.AddData(1, const_cast<char*>(hello), sizeof hello - 1);
    queue.AddData(2, nullptr, 0); // an empty payload needs no data

    tagDataHead head{};
    char payload[64];
    while (queue.GetData(head, payload, sizeof payload)) {
        std::printf("packet %u: %u bytes\n", static_cast<unsigned>(head.wIdentifier),
                    static_cast<unsigned>(head.wDataSize));
    }

    tagBurthenInfo load{};
    queue.GetBurthenInfo(load); // the buffer stays for the next packets
    std::printf("%u packets, %u of %u bytes\n", static_cast<unsigned>(load.dwPacketCount),
                static_cast<unsigned>(load.dwDataSize), static_cast<unsigned>(load.dwBufferSize));
    Check(load.dwPacketCount == 0 && load.dwDataSize == 0 && load.dwBufferSize > 0, "queue drained");
}

// A worker that takes packets from a queue it shares with the host, under one lock.
class PacketWorker : public CServiceThread {
public:
    PacketWorker()
        : m_hReady(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
          m_hDrained(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
    ~PacketWorker() override {
        StopThread(INFINITE); // the overrides belong to this part of the object: end the worker here
        CloseHandle(m_hReady);
        CloseHandle(m_hDrained);
    }

    // Host side: hands a packet to the worker.
    bool Post(WORD wIdentifier, const char* pszText) {
        CThreadLockHandle hold(&m_lock, true); // gives the lock back on every path out of the scope
        if (!m_queue.AddData(wIdentifier, const_cast<char*>(pszText),
                             static_cast<WORD>(std::strlen(pszText)))) {
            return false;
        }
        return SetEvent(m_hReady) != FALSE;
    }

    // Host side: waits until the worker has taken nCount packets in all.
    bool WaitTaken(int nCount) {
        while (Taken() < nCount) {
            if (WaitForSingleObject(m_hDrained, 10000) != WAIT_OBJECT_0) {
                return false;
            }
        }
        return true;
    }

    int Taken() {
        CThreadLockHandle hold(&m_lock, true);
        return m_nTaken;
    }

private:
    bool OnThreadStratEvent() override {
        return m_hReady && m_hDrained; // false: StartThead fails and the worker ends
    }

    bool OnThreadRun() override {
        // A bounded wait, so that the cycle comes back to look at the run flag that StopThread clears.
        if (WaitForSingleObject(m_hReady, 50) != WAIT_OBJECT_0) {
            return true;
        }
        CThreadLockHandle hold(&m_lock, true);
        tagDataHead head{};
        char text[256];
        while (m_queue.GetData(head, text, sizeof text - 1)) {
            text[head.wDataSize] = '\0';
            TCHAR digest[33];
            CMD5Encrypt::EncryptData(text, digest);
            std::printf("worker: packet %u, md5 %s\n", static_cast<unsigned>(head.wIdentifier), digest);
            ++m_nTaken;
        }
        SetEvent(m_hDrained);
        return true; // false would end the worker after this cycle
    }

    HANDLE m_hReady;      // auto-reset: packets are waiting
    HANDLE m_hDrained;    // auto-reset: the worker has taken what was waiting
    CThreadLock m_lock;   // guards m_queue and m_nTaken
    CDataStorage m_queue; // no lock of its own
    int m_nTaken = 0;
};

void WorkerSection() {
    PacketWorker worker;
    if (!worker.StartThead()) { // returns once OnThreadStratEvent has run
        Check(false, "worker started");
        return;
    }
    worker.Post(1, "deal");
    worker.Post(2, "bid one club");
    Check(worker.WaitTaken(2), "worker took both packets");
    Check(worker.StopThread(INFINITE), "worker stopped"); // clears the run flag; waits for the stop event
}

// A worker that waits on an event nobody sets: only TerminateThread ends it.
class StuckWorker : public CServiceThread {
public:
    StuckWorker() : m_hNever(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~StuckWorker() override { CloseHandle(m_hNever); }
    bool m_bStopEventRan = false;

private:
    bool OnThreadRun() override {
        WaitForSingleObject(m_hNever, INFINITE); // TerminateThread ends the worker inside this wait
        return true;
    }
    bool OnThreadStopEvent() override {
        m_bStopEventRan = true;
        return true;
    }
    HANDLE m_hNever;
};

void TerminationSection() {
    StuckWorker worker;
    Check(worker.StartThead(), "stuck worker started");
    worker.TerminateThread(0); // returns once the worker has gone, without its stop event
    Check(!worker.IsRuning() && !worker.m_bStopEventRan, "terminated without the stop event");
}

// XOR scrambling: reversible, a fresh key on every call; MD5: 32 hexadecimal digits.
void EncodingSection() {
    TCHAR scrambled[1024];
    const WORD wLength = CXOREncrypt::EncryptData("four hearts", scrambled, sizeof scrambled);
    if (wLength == 0 || wLength >= sizeof scrambled) {
        Check(false, "scrambled"); // 0: refused (256 characters or more); >= size: the room it needs
        return;
    }
    TCHAR restored[256];
    CXOREncrypt::CrevasseData(scrambled, restored, sizeof restored);
    std::printf("%s -> %s\n", scrambled, restored);
    Check(std::strcmp(restored, "four hearts") == 0, "scrambling round trip");

    TCHAR digest[33]; // 32 digits and the terminator, always
    CMD5Encrypt::EncryptData("abc", digest);
    Check(std::strcmp(digest, "900150983cd24fb0d6963f7d28e17f72") == 0, "md5 of abc");
}

// The module's version, from its own version resource.
void VersionSection(const char* pszModuleFile) {
    CWinFileInfo info;
    DWORD dwMS = 0, dwLS = 0;
    if (!info.OpenWinFile(pszModuleFile) || !info.GetFileVersion(dwMS, dwLS)) {
        Check(false, "version resource read");
        return;
    }
    const unsigned major = dwMS >> 16, minor = dwMS & 0xffff, build = dwLS >> 16, revision = dwLS & 0xffff;
    const LPCTSTR pszText = info.GetFileVersion(); // null when the resource has no such text
    std::printf("%s: version %u.%u.%u.%u (\"%s\")\n", pszModuleFile, major, minor, build, revision,
                pszText ? pszText : "");
    // The module's resource gives its version twice, as numbers and as the text its resource compiler writes
    // ("7, 1, 1, 0"); the text of other modules is as their makers wrote it.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%u, %u, %u, %u", major, minor, build, revision);
    Check(pszText && std::strcmp(pszText, numbers) == 0, "the module's version, as numbers and as text");
}

// A failed dispatch call: a browser object without a window has no control to call.
void DispatchFailureSection() {
    CWebBrowser browser;
    bool bThrown = false;
    try {
        browser.get_LocationURL();
    } catch (COleDispatchException* e) {
        std::printf("dispatch failed: 0x%08x\n", static_cast<unsigned>(e->m_scError));
        bThrown = e->m_scError == CO_E_OBJNOTCONNECTED;
        e->Delete(); // the catcher ends the exception
    }
    Check(bThrown, "a call without a control throws COleDispatchException*");
}

// The page to load, from a file name as a user gives it: a relative name is taken from the working
// directory, as a shell would take it. The control is handed the absolute name.
bool PageFromFileName(const char* pszFile, std::string& page) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(pszFile, error);
    if (error) {
        std::printf("%s: %s\n", pszFile, error.message().c_str());
        return false;
    }
    page = path.string();
    return true;
}

// Why the last load failed, as the browser control tells it in its StatusText; empty when it loaded.
std::string LoadFailure(CHtmlBrower& view) {
    CString text;
    try {
        view.GetBrowserWnd()->InvokeHelper(WebBrowserDispid::StatusText, DISPATCH_PROPERTYGET, VT_BSTR, &text,
                                           nullptr);
    } catch (COleDispatchException* e) {
        e->Delete(); // a control without a StatusText
    }
    return static_cast<LPCTSTR>(text);
}

// The web view: a frame window, the HTML view inside it, a page, and the events pumped until its load has
// ended; then whether it loaded.
int BrowseSection(const char* pszFile) {
    std::string page;
    if (!PageFromFileName(pszFile, page)) {
        return 1;
    }
    CWnd frame;
    const RECT rect = {0, 0, 640, 480};
    if (!frame.Create(nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, 0)) {
        std::printf("no window (no display?)\n");
        return 1;
    }
    RECT client{};
    frame.GetClientRect(&client);
    CHtmlBrower view;
    if (!view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, client, &frame, AFX_IDW_PANE_FIRST)) {
        return 1;
    }
    view.EnableBrowser(true); // the switch starts off: until now Navigate would only remember the address
    view.Navigate(page.c_str());
    if (!AfxPumpUntilTrue([&] { return view.GetReadyState() == 4; }, 30000)) {
        std::printf("%s: the load did not end within 30 s\n", page.c_str());
        return 1;
    }
    const std::string failure = LoadFailure(view); // 4 ends a failed load too
    if (!failure.empty()) {
        std::printf("%s: failed to load: %s\n", page.c_str(), failure.c_str());
        return 1;
    }
    std::printf("%s\n", static_cast<LPCTSTR>(view.GetLocationName()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--browse") == 0) {
        return BrowseSection(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: guide_example MODULE_FILE | --browse PAGE_FILE\n");
        return 2;
    }
    QueueSection();
    WorkerSection();
    TerminationSection();
    EncodingSection();
    VersionSection(argv[1]);
    DispatchFailureSection();
    return g_failed ? 1 : 0;
}
