// CWebBrowser over the real browser control (WebKitGTK) in a frame window, under a display (Xvfb): pages
// from a file and from a local HTTP server, history, reload, stop, failed loads, the stored properties and
// commands, and the window's end.
#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "Quorvel_Zunta/webview/HtmlBrower.h"
#include "Quorvel_Zunta/webview/WebBrowser.h"
#include "tests/support/LocalHttpServer.h"

#include "tests/support/DispatchCode.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using qztest::LocalHttpServer;

constexpr DWORD kLoadTimeoutMs = 30000;
const RECT kFrameRect = {0, 0, 800, 600};
const RECT kBrowserRect = {10, 20, 650, 500};

// A variant holding text, cleared on the way out.
struct Text {
    VARIANT v;
    explicit Text(const char* text) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = CString(text).AllocSysString();
    }
    ~Text() { VariantClear(&v); }
};

class WebBrowserLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0))
            << "no display: run under xvfb-run";
        ASSERT_NE(frame.m_hWnd, nullptr);
        ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1));
        ASSERT_NE(browser.m_hWnd, nullptr);

        fileUrl = WritePage("<html><head><title>File Page</title></head><body>file</body></html>");
        ASSERT_FALSE(fileUrl.empty());
    }
    void TearDown() override {
        browser.DestroyWindow();
        frame.DestroyWindow();
        for (const std::string& path : files) {
            std::remove(path.c_str());
        }
    }

    // A page in a file of its own, removed after the test; its file:// address, or empty on failure.
    std::string WritePage(const std::string& page) {
        char path[] = "/tmp/qz-webview-XXXXXX.html";
        const int fd = mkstemps(path, 5);
        if (fd < 0) {
            return std::string();
        }
        files.push_back(path);
        const bool written = write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size());
        close(fd);
        return written ? "file://" + std::string(path) : std::string();
    }

    void Navigate(const std::string& url, VARIANT* headers = nullptr) {
        VARIANT none;
        VariantInit(&none);
        browser.Navigate(url.c_str(), &none, &none, &none, headers ? headers : &none);
    }

    bool WaitReady() {
        return AfxPumpUntilTrue([this] { return browser.get_ReadyState() == 4; }, kLoadTimeoutMs) != FALSE;
    }

    bool Load(const std::string& url) {
        Navigate(url);
        return WaitReady();
    }

    CWnd frame;
    CWebBrowser browser;
    std::vector<std::string> files;
    std::string fileUrl;
};

TEST_F(WebBrowserLive, LoadsAFileAndAServedPageWithTheirAddressAndTitle) {
    EXPECT_EQ(browser.get_ReadyState(), 0); // nothing loaded yet
    ASSERT_TRUE(Load(fileUrl));
    EXPECT_STREQ(browser.get_LocationURL(), fileUrl.c_str());
    EXPECT_STREQ(browser.get_LocationName(), "File Page");
    EXPECT_FALSE(browser.get_Busy());
    EXPECT_STREQ(browser.get_Type(), "text/html");

    LocalHttpServer server;
    Text headers("X-Qz-Test: sent\r\n");
    Navigate(server.Url("/a.html"), &headers.v);
    EXPECT_EQ(browser.get_ReadyState(), 1); // loading from the call on, never the old page's 4
    EXPECT_TRUE(browser.get_Busy());
    ASSERT_TRUE(WaitReady());
    EXPECT_STREQ(browser.get_LocationURL(), server.Url("/a.html").c_str());
    EXPECT_STREQ(browser.get_LocationName(), "Page A");
    ASSERT_EQ(server.Requests("/a.html"), 1);
    EXPECT_NE(server.Headers().back().find("X-Qz-Test: sent"), std::string::npos);

    // Navigate2 takes the address as a variant.
    Text address(server.Url("/b.html").c_str());
    VARIANT none;
    VariantInit(&none);
    browser.Navigate2(&address.v, &none, &none, &none, &none);
    ASSERT_TRUE(WaitReady());
    EXPECT_STREQ(browser.get_LocationName(), "Page B");
}

// Ready state 4 comes with the page's title however the page gives it: WebKit may tell it before the load
// finishes, after, or never (no title).
TEST_F(WebBrowserLive, PagesCompleteWithTheTitleTheyGive) {
    struct Page {
        const char* html;
        const char* title;
    } const pages[] = {
        {"<html><head><title>Element</title></head><body>x</body></html>", "Element"},
        {"<html><head></head><body>no title</body></html>", ""},
        {"<html><head><title>Old</title><script>document.title = 'Script';</script></head></html>", "Script"},
        {"<html><body onload=\"document.title = 'Onload'\">x</body></html>", "Onload"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.html);
        const std::string url = WritePage(page.html);
        ASSERT_TRUE(Load(url));
        EXPECT_STREQ(browser.get_LocationURL(), url.c_str());
        EXPECT_STREQ(browser.get_LocationName(), page.title);
    }
}

TEST_F(WebBrowserLive, HistoryAndReload) {
    LocalHttpServer server;
    ASSERT_TRUE(Load(server.Url("/a.html")));
    ASSERT_TRUE(Load(server.Url("/count.html")));
    EXPECT_STREQ(browser.get_LocationName(), "Count 1");

    browser.Refresh();
    ASSERT_TRUE(
        AfxPumpUntilTrue([&] { return server.Requests("/count.html") == 2 && browser.get_ReadyState() == 4; },
                         kLoadTimeoutMs));
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return browser.get_LocationName() == "Count 2"; }, kLoadTimeoutMs));
    VARIANT level;
    VariantInit(&level);
    level.vt = VT_I4;
    level.lVal = 3; // completely
    browser.Refresh2(&level);
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return browser.get_LocationName() == "Count 3"; }, kLoadTimeoutMs));

    browser.GoBack();
    ASSERT_TRUE(WaitReady());
    EXPECT_STREQ(browser.get_LocationURL(), server.Url("/a.html").c_str());
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return browser.get_LocationName() == "Page A"; }, kLoadTimeoutMs));
    EXPECT_EQ(DispatchCodeOf([&] { browser.GoBack(); }), E_FAIL); // nothing further back

    browser.GoForward();
    ASSERT_TRUE(WaitReady());
    EXPECT_STREQ(browser.get_LocationURL(), server.Url("/count.html").c_str());
    EXPECT_EQ(DispatchCodeOf([&] { browser.GoForward(); }), E_FAIL);
}

// A navigation to an anchor of the page shown loads nothing; it completes all the same, both ways through
// the history too, and the control goes on to a real load after it.
TEST_F(WebBrowserLive, AnchorOfThePageShownCompletes) {
    ASSERT_TRUE(Load(fileUrl));
    const std::string anchor = fileUrl + "#part";
    ASSERT_TRUE(Load(anchor));
    EXPECT_STREQ(browser.get_LocationURL(), anchor.c_str());
    EXPECT_STREQ(browser.get_LocationName(), "File Page");
    EXPECT_FALSE(browser.get_Busy());

    browser.GoBack();
    ASSERT_TRUE(WaitReady());
    EXPECT_STREQ(browser.get_LocationURL(), fileUrl.c_str());
    browser.GoForward();
    ASSERT_TRUE(WaitReady());
    EXPECT_STREQ(browser.get_LocationURL(), anchor.c_str());

    LocalHttpServer server;
    ASSERT_TRUE(Load(server.Url("/a.html")));
    EXPECT_STREQ(browser.get_LocationName(), "Page A");
}

TEST_F(WebBrowserLive, StopEndsASlowLoad) {
    LocalHttpServer server;
    Navigate(server.Url("/slow.html"));
    ASSERT_TRUE(AfxPumpUntilTrue([&] { return server.Requests("/slow.html") == 1; }, kLoadTimeoutMs));
    AfxPumpUntilTrue([] { return false; }, 200); // let the first bytes arrive
    EXPECT_TRUE(browser.get_Busy());
    EXPECT_NE(browser.get_ReadyState(), 4);

    browser.Stop();
    ASSERT_TRUE(AfxPumpUntilTrue([&] { return browser.get_ReadyState() == 4 && !browser.get_Busy(); }, 5000));
    EXPECT_STREQ(browser.get_StatusText(), ""); // stopped, not failed
}

// A page whose script never ends keeps its web process from answering. Stop brings the control back, and a
// navigation made without stopping loads too; the navigations after that complete as usual.
TEST_F(WebBrowserLive, ComesBackFromAScriptThatNeverEnds) {
    LocalHttpServer server;
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Stop, then Navigate" : "Navigate");
        const int running = server.Requests("/looping.txt");
        Navigate(server.Url("/loop.html"));
        ASSERT_TRUE(
            AfxPumpUntilTrue([&] { return server.Requests("/looping.txt") > running; }, kLoadTimeoutMs));
        if (stop) {
            browser.Stop();
            ASSERT_TRUE(AfxPumpUntilTrue([&] { return browser.get_ReadyState() == 4 && !browser.get_Busy(); },
                                         kLoadTimeoutMs));
            EXPECT_STREQ(browser.get_StatusText(), ""); // stopped, not failed
        }
        ASSERT_TRUE(Load(fileUrl)); // another site
        EXPECT_STREQ(browser.get_LocationURL(), fileUrl.c_str());
        EXPECT_STREQ(browser.get_LocationName(), "File Page");
        ASSERT_TRUE(Load(server.Url("/a.html")));
        EXPECT_STREQ(browser.get_LocationName(), "Page A");
    }
}

// The process's /proc/PID/stat line, or "" when the process has gone. A process that ends between the open
// and the read fails the read with ESRCH, which a stream would turn into an exception.
std::string ReadProcStat(pid_t pid) {
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// Kills the web processes among this process's descendants (WebKit's helpers may sit under a sandbox
// launcher); answers how many it killed.
int KillWebProcesses() {
    std::vector<pid_t> parents = {getpid()};
    int killed = 0;
    for (size_t i = 0; i < parents.size(); ++i) {
        DIR* proc = opendir("/proc");
        if (!proc) {
            return killed;
        }
        while (const dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) {
                continue;
            }
            // /proc/PID/stat: "pid (name) state ppid ...", the name possibly holding spaces or parentheses.
            const std::string stat = ReadProcStat(pid);
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close < open) {
                continue;
            }
            const std::string name = stat.substr(open + 1, close - open - 1);
            char state = 0;
            int ppid = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != parents[i]) {
                continue;
            }
            // The kernel keeps 15 characters of the name: "WebKitWebProces".
            if (name.compare(0, 15, "WebKitWebProcess", 15) == 0 && state != 'Z') {
                if (kill(pid, SIGKILL) == 0) {
                    ++killed;
                }
            } else {
                parents.push_back(pid);
            }
        }
        closedir(proc);
    }
    return killed;
}

// A web process that ends on its own during a load (killed here, as a crash would end it) ends the load as
// failed, whether the page had started arriving or WebKit had not yet started the load, and as stopped when
// Stop was waiting for it; the next navigation loads in a new process.
TEST_F(WebBrowserLive, ALoadWhoseWebProcessDiesFailsAndTheNextLoads) {
    LocalHttpServer server;
    ASSERT_TRUE(Load(fileUrl));
    struct Case {
        const char* path;    // the page being loaded
        const char* running; // requested once its load is well under way; null: killed at once
        bool stop;           // Stop is asked for first (a looping page keeps it waiting)
    } const cases[] = {{"/slow.html", "/slow.html", false},
                       {"/loop.html", "/looping.txt", false},
                       {"/b.html", nullptr, false},
                       {"/loop.html", "/looping.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.stop ? ", stopped" : ""));
        const std::string url = server.Url(c.path);
        if (c.running) {
            const int before = server.Requests(c.running);
            Navigate(url);
            ASSERT_TRUE(
                AfxPumpUntilTrue([&] { return server.Requests(c.running) > before; }, kLoadTimeoutMs));
            AfxPumpUntilTrue([] { return false; }, 200); // let the first bytes arrive
        } else {
            Navigate(url);
        }
        if (c.stop) {
            browser.Stop();
        }
        ASSERT_TRUE(browser.get_Busy());

        ASSERT_GT(KillWebProcesses(), 0);
        ASSERT_TRUE(WaitReady());
        EXPECT_FALSE(browser.get_Busy());
        EXPECT_STREQ(browser.get_LocationURL(), url.c_str());
        if (c.stop) {
            EXPECT_STREQ(browser.get_StatusText(), ""); // stopped, not failed
        } else {
            EXPECT_STREQ(browser.get_LocationName(), "");
            EXPECT_STREQ(browser.get_StatusText(), "The page's web process ended unexpectedly");
        }

        ASSERT_TRUE(Load(server.Url("/a.html")));
        EXPECT_FALSE(browser.get_Busy());
        EXPECT_STREQ(browser.get_LocationURL(), server.Url("/a.html").c_str());
        EXPECT_STREQ(browser.get_LocationName(), "Page A");
        EXPECT_STREQ(browser.get_StatusText(), "");
    }
}

TEST_F(WebBrowserLive, FailedLoadsEndInAClearFailedState) {
    const std::string missing = "file:///tmp/qz-webview-no-such-file.html";
    const std::string unknownScheme = "qzunknown://host/page";
    // A port that was just free: nothing listens there.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/refused.html";
    // Ports WebKit will not connect to: it shows an empty page and reports nothing itself.
    const std::string restricted[] = {"http://127.0.0.1:1/", "http://127.0.0.1:9/page.html",
                                      "http://127.0.0.1:6000/"};
    for (const std::string& url :
         {missing, unknownScheme, refused, restricted[0], restricted[1], restricted[2]}) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(Load(fileUrl));
        ASSERT_TRUE(Load(url));
        EXPECT_FALSE(browser.get_Busy());
        EXPECT_STREQ(browser.get_LocationURL(), url.c_str());
        EXPECT_STREQ(browser.get_LocationName(), "");
        EXPECT_FALSE(browser.get_StatusText().IsEmpty()); // WebKit's description of the failure
    }
    ASSERT_TRUE(Load(fileUrl)); // and the control goes on working
    EXPECT_STREQ(browser.get_LocationName(), "File Page");
    EXPECT_STREQ(browser.get_StatusText(), "");
}

TEST_F(WebBrowserLive, StoredPropertiesRoundTrip) {
    struct BoolProperty {
        const char* name;
        BOOL (CWebBrowser::*get)();
        void (CWebBrowser::*put)(BOOL);
    } const properties[] = {
        {"StatusBar", &CWebBrowser::get_StatusBar, &CWebBrowser::put_StatusBar},
        {"MenuBar", &CWebBrowser::get_MenuBar, &CWebBrowser::put_MenuBar},
        {"FullScreen", &CWebBrowser::get_FullScreen, &CWebBrowser::put_FullScreen},
        {"TheaterMode", &CWebBrowser::get_TheaterMode, &CWebBrowser::put_TheaterMode},
        {"AddressBar", &CWebBrowser::get_AddressBar, &CWebBrowser::put_AddressBar},
        {"Resizable", &CWebBrowser::get_Resizable, &CWebBrowser::put_Resizable},
        {"Silent", &CWebBrowser::get_Silent, &CWebBrowser::put_Silent},
        {"Offline", &CWebBrowser::get_Offline, &CWebBrowser::put_Offline},
        {"RegisterAsBrowser", &CWebBrowser::get_RegisterAsBrowser, &CWebBrowser::put_RegisterAsBrowser},
        {"RegisterAsDropTarget", &CWebBrowser::get_RegisterAsDropTarget,
         &CWebBrowser::put_RegisterAsDropTarget},
        {"Visible", &CWebBrowser::get_Visible, &CWebBrowser::put_Visible},
    };
    for (const BoolProperty& p : properties) {
        SCOPED_TRACE(p.name);
        for (BOOL value : {TRUE, FALSE, TRUE}) {
            (browser.*p.put)(value);
            EXPECT_EQ((browser.*p.get)(), value);
        }
    }
    for (LONG value : {5L, 0L, -1L}) {
        browser.put_ToolBar(value); // a LONG, not a truth value
        EXPECT_EQ(browser.get_ToolBar(), value);
    }
    browser.put_StatusText("status");
    EXPECT_STREQ(browser.get_StatusText(), "status");

    // Position and size follow the window, and the window follows them.
    EXPECT_EQ(browser.get_Left(), kBrowserRect.left);
    EXPECT_EQ(browser.get_Top(), kBrowserRect.top);
    EXPECT_EQ(browser.get_Width(), kBrowserRect.right - kBrowserRect.left);
    EXPECT_EQ(browser.get_Height(), kBrowserRect.bottom - kBrowserRect.top);
    browser.put_Left(30);
    browser.put_Width(300);
    browser.MoveWindow(30, 40, 300, 200);
    EXPECT_EQ(browser.get_Top(), 40);
    EXPECT_EQ(browser.get_Height(), 200);
    browser.put_Height(250);
    RECT rect;
    browser.GetWindowRect(&rect);
    EXPECT_EQ(rect.bottom - rect.top, 250);
    EXPECT_EQ(rect.left, 30);

    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(browser.get_HWND()))),
              browser.m_hWnd);
    EXPECT_FALSE(browser.get_Name().IsEmpty());
    IDispatch* application = browser.get_Application();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application, browser.GetControlDispatch()); // the control itself
    application->Release();

    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 99;
    browser.PutProperty("answer", value);
    VARIANT back = browser.GetProperty("answer");
    EXPECT_EQ(back.vt, VT_I4);
    EXPECT_EQ(back.lVal, 99);
    VariantClear(&back);
    back = browser.GetProperty("unset");
    EXPECT_EQ(back.vt, VT_EMPTY);
}

TEST_F(WebBrowserLive, CommandsAndMembersWithoutMeaning) {
    ASSERT_TRUE(Load(fileUrl));
    const LONG enabled = 3; // supported and enabled
    for (LONG cmd : {12L /*copy*/, 17L /*select all*/, 19L /*zoom*/, 22L /*refresh*/, 23L /*stop*/, 63L}) {
        EXPECT_EQ(browser.QueryStatusWB(cmd), enabled) << cmd;
    }
    EXPECT_EQ(browser.QueryStatusWB(9999), 0);

    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_I4;
    in.lVal = 150;
    browser.ExecWB(63, 0, &in, &out); // optical zoom to 150 %
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 150);
    VariantClear(&out);
    VARIANT none;
    VariantInit(&none);
    browser.ExecWB(17, 0, &none, &none); // select all
    EXPECT_EQ(DispatchCodeOf([&] { browser.ExecWB(9999, 0, &none, &none); }), OLECMDERR_E_NOTSUPPORTED);

    // What a web view has nothing for answers "member not found", as a failed call.
    const std::function<void()> missing[] = {
        [&] { browser.GoSearch(); },
        [&] { browser.Quit(); },
        [&] { browser.get_Document(); },
        [&] { browser.get_Parent(); },
        [&] { browser.get_Container(); },
        [&] { browser.get_TopLevelContainer(); },
        [&] { browser.get_FullName(); },
        [&] { browser.get_Path(); },
        [&] {
            LONG cx = 1, cy = 1;
            browser.ClientToWindow(&cx, &cy);
        },
        [&] { browser.ShowBrowserBar(&none, &none, &none); },
    };
    for (const auto& call : missing) {
        EXPECT_EQ(DispatchCodeOf(call), DISP_E_MEMBERNOTFOUND);
    }
}

TEST_F(WebBrowserLive, MembersThrowOnceTheWindowHasGone) {
    ASSERT_TRUE(Load(fileUrl));
    IDispatch* application = browser.get_Application(); // a reference that outlives the window
    frame.DestroyWindow();                              // the parent takes the browser's window with it
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(browser.m_hWnd, nullptr);
    EXPECT_EQ(browser.GetControlSite(), nullptr);
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_LocationURL(); }), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(DispatchCodeOf([&] { browser.Refresh(); }), CO_E_OBJNOTCONNECTED);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(application->Invoke(WebBrowserDispid::LocationURL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                  &result, nullptr, nullptr),
              CO_E_OBJNOTCONNECTED);
    application->Release();

    // A browser destroyed on its own goes the same way, and can be created again.
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0));
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1));
    ASSERT_TRUE(browser.DestroyWindow());
    EXPECT_EQ(browser.m_hWnd, nullptr);
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_Busy(); }), CO_E_OBJNOTCONNECTED);
}

// The HTML view over the real browser: the page loads only while the switch is on, and the view's address
// shows what loaded.
TEST_F(WebBrowserLive, HtmlViewLoadsOnlyWhileSwitchedOn) {
    LocalHttpServer server;
    const std::string a = server.Url("/a.html"), b = server.Url("/b.html");
    CHtmlBrower view;
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 2));
    auto settle = [&] { return AfxPumpUntilTrue([&] { return view.GetReadyState() == 4; }, kLoadTimeoutMs); };

    view.Navigate(a.c_str()); // off: remembered only
    AfxPumpUntilTrue([] { return false; }, 300);
    EXPECT_EQ(server.Requests("/a.html"), 0);
    EXPECT_STREQ(view.GetLocationURL(), "");

    EXPECT_TRUE(view.EnableBrowser(true)); // on: the remembered address loads
    ASSERT_TRUE(settle());
    EXPECT_STREQ(view.GetLocationURL(), a.c_str());
    EXPECT_STREQ(view.GetLocationName(), "Page A");

    EXPECT_FALSE(view.EnableBrowser(false)); // off: the page stays, the address is forgotten
    view.Navigate(b.c_str());
    AfxPumpUntilTrue([] { return false; }, 300);
    EXPECT_EQ(server.Requests("/b.html"), 0);
    EXPECT_STREQ(view.GetLocationURL(), a.c_str());

    EXPECT_TRUE(view.EnableBrowser(true));
    ASSERT_TRUE(settle());
    EXPECT_STREQ(view.GetLocationURL(), b.c_str());

    // The view follows its window's size, browser included.
    view.MoveWindow(0, 0, 500, 400);
    EXPECT_TRUE(AfxPumpUntilTrue(
        [&] {
            RECT r;
            view.GetBrowserWnd()->GetWindowRect(&r);
            return r.right - r.left == 500 && r.bottom - r.top == 400;
        },
        5000));
}

TEST(WebBrowserLiveCreation, NeedsAParentWindow) {
    CWebBrowser browser;
    EXPECT_FALSE(browser.Create(nullptr, "browser", WS_CHILD, kBrowserRect, nullptr, 1));
    CWnd notCreated;
    EXPECT_FALSE(browser.Create(nullptr, "browser", WS_CHILD, kBrowserRect, &notCreated, 1));
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_ReadyState(); }), CO_E_OBJNOTCONNECTED);
}

} // namespace
