// A build without a window back end (cmake/Targets.cmake: a cross-built Linux target): no window can be
// made, and everything that needs one fails cleanly instead of crashing or pretending: Create refuses, the
// browser control cannot be created, a browser without its control throws the dispatch exception, and the
// message pump still waits for its condition and takes a quit request.
#include "Quorvel_Zunta/webview/WebBrowser.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/Wnd.h"
#include "classlib/internal/ControlSite.h"

#include <gtest/gtest.h>

namespace {

const RECT kRect = {0, 0, 320, 240};

TEST(NoWindowBackend, WindowsAndTheBrowserAreRefused) {
    CWnd frame;
    EXPECT_FALSE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, kRect, nullptr, 0));
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
    CWnd control;
    EXPECT_FALSE(control.CreateControl(CLSID_QzWebBrowser, "browser", WS_CHILD, kRect, &frame, 1));

    CWebBrowser browser;
    EXPECT_FALSE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kRect, nullptr, 1));
    EXPECT_EQ(browser.GetSafeHwnd(), nullptr);
    try {
        browser.get_LocationURL();
        ADD_FAILURE() << "a browser without its control answered";
    } catch (COleDispatchException* e) {
        e->Delete();
    }
}

TEST(NoWindowBackend, ThePumpWaitsForItsConditionAndTakesAQuit) {
    int polls = 0;
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return ++polls >= 3; }, 5000));
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(AfxPumpUntilTrue([] { return false; }, 20));
    AfxQuitMessageLoop(7);
    EXPECT_FALSE(AfxPumpMessages());
    EXPECT_EQ(AfxRunMessageLoop(), 7);
    EXPECT_EQ(AfxRunMessageLoop(), -1); // the request was taken: nothing ends the next loop
}

} // namespace
