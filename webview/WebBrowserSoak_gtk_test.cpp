// Many navigations and many browser windows in one process: every load completes with its own address, every
// window goes with its control, and (under AddressSanitizer) nothing leaks. Prints the resident set size
// before and after, for the record.
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Loads two small pages over and over and reads the process's resident memory around the work.
// ResidentKiB finds the figure in the kernel's status text, WritePage makes the pages as temporary
// files, and the one test uses them in order: a warm-up browser, the first reading, a long run of
// loads in a single browser, then browsers that live for one load each. The memory figures are
// printed and recorded but not compared with a limit, so growth alone does not fail the test.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // After the six characters of the label, stol skips the blanks and stops at the unit:
            // "VmRSS:  51234 kB" gives 51234.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

std::string WritePage(const char* title) {
    // A writable array, since mkstemps replaces the six X characters in place; 5 is the length of
    // the ".html" suffix it must leave alone.
    char path[] = "/tmp/qz-soak-XXXXXX.html";
    const int fd = mkstemps(path, 5);
    const std::string page =
        std::string("<html><head><title>") + title + "</title></head><body>" + title + "</body></html>";
    if (fd < 0 || write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size())) {
        return "";
    }
    close(fd);
    return path;
}

const RECT kFrameRect = {0, 0, 640, 480};
const RECT kBrowserRect = {0, 0, 600, 400};

TEST(WebBrowserSoak, ThousandNavigationsAndHundredWindows) {
    const std::string pages[2] = {WritePage("One"), WritePage("Two")};
    ASSERT_FALSE(pages[0].empty());
    ASSERT_FALSE(pages[1].empty());
    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0));
    VARIANT none;
    VariantInit(&none);
    auto load = [&](CWebBrowser& browser, const std::string& path) {
        const std::string url = "file://" + path;
        browser.Navigate(url.c_str(), &none, &none, &none, &none);
        // Ready state 4 may still be that of the previous page, so the address is compared as
        // well; the two pages alternate to make that comparison tell.
        return AfxPumpUntilTrue([&] { return browser.get_ReadyState() == 4; }, 30000) &&
               browser.get_LocationURL() == url.c_str();
    };
    {
        CWebBrowser warmUp; // the first browser starts WebKit's processes; measure from here
        ASSERT_TRUE(warmUp.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1));
        ASSERT_TRUE(load(warmUp, pages[0]));
    }
    const long before = ResidentKiB();

    CWebBrowser browser;
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(load(browser, pages[i % 2])) << "navigation " << i;
    }
    const long afterNavigations = ResidentKiB();
    browser.DestroyWindow();

    for (int i = 0; i < 100; ++i) {
        CWebBrowser cycle;
        ASSERT_TRUE(cycle.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 2)) << i;
        ASSERT_TRUE(load(cycle, pages[i % 2])) << "window " << i;
        // Half of the browsers are destroyed by the explicit call and half by the destructor,
        // covering both ways out.
        if (i % 2) {
            ASSERT_TRUE(cycle.DestroyWindow());
        } // else the object's end destroys it
    }
    AfxPumpUntilTrue([] { return false; }, 500); // let WebKit finish its teardown
    const long after = ResidentKiB();
    std::printf("RSS before %ld KiB, after 1000 navigations %ld KiB, after 100 windows %ld KiB\n", before,
                afterNavigations, after);
    RecordProperty("rss_before_kib", std::to_string(before));
    RecordProperty("rss_after_navigations_kib", std::to_string(afterNavigations));
    RecordProperty("rss_after_windows_kib", std::to_string(after));
    frame.DestroyWindow();
    for (const std::string& page : pages) {
        std::remove(page.c_str());
    }
}

} // namespace
