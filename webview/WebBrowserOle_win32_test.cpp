// CWebBrowser over the system's real Web Browser control, hosted in place by the class library's OLE
// container in a frame window.
#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "Quorvel_Zunta/webview/HtmlBrower.h"
#include "Quorvel_Zunta/webview/WebBrowser.h"

#include "tests/support/DispatchCode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creates a live control inside a frame for each fixture test, then reads or changes it through
// the wrapper and compares what comes back. Effects that may arrive later, such as a new address,
// are awaited by running the message pump. Calls the control refuses surface as exceptions, which
// DispatchCodeOf turns into a code to compare. The creation test at the end does without the
// fixture, since it needs a browser that has no parent.
const RECT kFrameRect = {0, 0, 800, 600};
// Edges, not sizes: the browser is 650 - 10 = 640 wide and 500 - 20 = 480 high, the figures
// PositionFollowsTheWindow reads back.
const RECT kBrowserRect = {10, 20, 650, 500};

class WebBrowserOle : public ::testing::Test {
protected:
    // The frame has to exist first because the browser is created as its child. A failed assertion
    // here is fatal, so the test body does not run against a missing window.
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0));
        ASSERT_TRUE(IsWindow(frame.m_hWnd));
        ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1));
    }
    // Also runs after a test that has already destroyed the browser, so DestroyWindow has to cope
    // with an object that has no window left.
    void TearDown() override {
        browser.DestroyWindow();
        frame.DestroyWindow();
    }
    CWnd frame;
    CWebBrowser browser;
};

TEST_F(WebBrowserOle, ControlIsHostedInPlaceAsAChildOfTheFrame) {
    ASSERT_NE(browser.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindow(browser.m_hWnd));
    EXPECT_EQ(GetParent(browser.m_hWnd), frame.m_hWnd);
    EXPECT_NE(browser.GetControlDispatch(), nullptr);

    const CString name = browser.get_Name();
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_STREQ(browser.get_Name(), name); // a fixed text

    // The application object is the control itself.
    IDispatch* application = browser.get_Application();
    ASSERT_NE(application, nullptr);
    // COM promises a stable pointer only for IUnknown, so two interface pointers are shown to be
    // one object by comparing their IUnknown pointers, not the IDispatch pointers themselves.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(application->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(browser.GetControlDispatch()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);
    // Both queries added a reference and get_Application handed one over, so three are given back.
    // The pointer from GetControlDispatch is only borrowed and is not released.
    a->Release();
    b->Release();
    application->Release();
}

// The identifiers the wrapper, the view and the Linux control use are the ones the system's control
// answers for the interface's member names.
TEST_F(WebBrowserOle, DispatchIdentifiersAreTheControlsOwn) {
    IDispatch* control = browser.GetControlDispatch();
    ASSERT_NE(control, nullptr);
    for (const tagWebBrowserDispid& entry : kWebBrowserDispids) {
        SCOPED_TRACE(entry.name);
        BSTR name = CString(entry.name).AllocSysString();
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, entry.id);
        SysFreeString(name);
    }
}

TEST_F(WebBrowserOle, DecorationsAndModesRoundTrip) {
    // Pairs of member pointers let one loop exercise nine properties. The accessors deal in BOOL,
    // so TRUE has to come back as 1 and not as the VARIANT_TRUE value -1.
    struct BoolProperty {
        const char* name;
        BOOL (CWebBrowser::*get)();
        void (CWebBrowser::*put)(BOOL);
    } const properties[] = {
        {"Visible", &CWebBrowser::get_Visible, &CWebBrowser::put_Visible},
        {"StatusBar", &CWebBrowser::get_StatusBar, &CWebBrowser::put_StatusBar},
        {"MenuBar", &CWebBrowser::get_MenuBar, &CWebBrowser::put_MenuBar},
        {"FullScreen", &CWebBrowser::get_FullScreen, &CWebBrowser::put_FullScreen},
        {"Offline", &CWebBrowser::get_Offline, &CWebBrowser::put_Offline},
        {"Silent", &CWebBrowser::get_Silent, &CWebBrowser::put_Silent},
        {"RegisterAsBrowser", &CWebBrowser::get_RegisterAsBrowser, &CWebBrowser::put_RegisterAsBrowser},
        {"TheaterMode", &CWebBrowser::get_TheaterMode, &CWebBrowser::put_TheaterMode},
        {"AddressBar", &CWebBrowser::get_AddressBar, &CWebBrowser::put_AddressBar},
    };
    for (const BoolProperty& p : properties) {
        SCOPED_TRACE(p.name);
        // Whatever the starting value, this order takes the property from TRUE to FALSE and back,
        // so a setter that does nothing fails at least one comparison.
        for (BOOL value : {TRUE, FALSE, TRUE}) {
            (browser.*p.put)(value);
            EXPECT_EQ((browser.*p.get)(), value);
        }
    }
    // This control accepts the drop-target mode but does not keep it.
    browser.put_RegisterAsDropTarget(TRUE);
    EXPECT_FALSE(browser.get_RegisterAsDropTarget());
    // The tool bar travels as a LONG; this control keeps only whether it is shown.
    browser.put_ToolBar(5);
    EXPECT_NE(browser.get_ToolBar(), 0);
    browser.put_ToolBar(0);
    EXPECT_EQ(browser.get_ToolBar(), 0);
}

TEST_F(WebBrowserOle, PositionFollowsTheWindow) {
    EXPECT_EQ(browser.get_Left(), kBrowserRect.left);
    EXPECT_EQ(browser.get_Top(), kBrowserRect.top);
    EXPECT_EQ(browser.get_Width(), kBrowserRect.right - kBrowserRect.left);
    EXPECT_EQ(browser.get_Height(), kBrowserRect.bottom - kBrowserRect.top);
    browser.MoveWindow(30, 40, 300, 200);
    EXPECT_EQ(browser.get_Left(), 30);
    EXPECT_EQ(browser.get_Top(), 40);
    EXPECT_EQ(browser.get_Width(), 300);
    EXPECT_EQ(browser.get_Height(), 200);
}

TEST_F(WebBrowserOle, NavigateChangesTheAddress) {
    VARIANT none;
    VariantInit(&none);
    // A local address where nothing listens: the control takes it as its address; no network is involved.
    const char* url = "http://127.0.0.1:9/page.html";
    browser.Navigate(url, &none, &none, &none, &none);
    // The address may change only after messages have been handled, so the condition is tried
    // while pumping. If the limit runs out, the address reached is printed with the failure.
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return browser.get_LocationURL() == url; }, 10000))
        << static_cast<LPCTSTR>(browser.get_LocationURL());
}

TEST_F(WebBrowserOle, MembersTheControlLeavesOutThrowItsCode) {
    VARIANT none;
    VariantInit(&none);
    // The rows run in order against one browser. Quit is among them and is expected to fail, so
    // the control is still there for GoBack and GoForward after it.
    struct Missing {
        const char* name;
        std::function<void()> call;
        SCODE code;
    } const missing[] = {
        {"GoSearch", [&] { browser.GoSearch(); }, E_NOTIMPL},
        {"get_Parent", [&] { browser.get_Parent(); }, E_NOTIMPL},
        {"get_Container", [&] { browser.get_Container(); }, E_NOTIMPL},
        {"get_TopLevelContainer", [&] { browser.get_TopLevelContainer(); }, E_NOTIMPL},
        {"get_Type", [&] { browser.get_Type(); }, E_NOTIMPL},
        {"ClientToWindow",
         [&] {
             LONG cx = 1, cy = 2;
             browser.ClientToWindow(&cx, &cy);
         },
         E_NOTIMPL},
        {"PutProperty", [&] { browser.PutProperty("name", none); }, E_NOTIMPL},
        {"GetProperty", [&] { browser.GetProperty("name"); }, E_NOTIMPL},
        {"get_FullName", [&] { browser.get_FullName(); }, E_NOTIMPL},
        {"get_Path", [&] { browser.get_Path(); }, E_NOTIMPL},
        {"get_StatusText", [&] { browser.get_StatusText(); }, E_NOTIMPL},
        {"put_StatusText", [&] { browser.put_StatusText("text"); }, E_NOTIMPL},
        {"ShowBrowserBar", [&] { browser.ShowBrowserBar(&none, &none, &none); }, E_NOTIMPL},
        {"get_Resizable", [&] { browser.get_Resizable(); }, E_NOTIMPL},
        {"QueryStatusWB", [&] { browser.QueryStatusWB(22); }, E_UNEXPECTED},
        {"ExecWB", [&] { browser.ExecWB(22, 0, &none, &none); }, E_UNEXPECTED},
        {"get_HWND", [&] { browser.get_HWND(); }, E_FAIL},
        {"Quit", [&] { browser.Quit(); }, E_FAIL},
        {"GoBack", [&] { browser.GoBack(); }, E_FAIL}, // no history yet
        {"GoForward", [&] { browser.GoForward(); }, E_FAIL},
    };
    for (const Missing& m : missing) {
        EXPECT_EQ(DispatchCodeOf(m.call), m.code) << m.name;
    }
}

TEST_F(WebBrowserOle, MembersThrowOnceTheWindowHasGone) {
    // Kept in a local because m_hWnd is cleared when the window goes, and the old handle is needed
    // to ask whether it still exists.
    HWND control = browser.m_hWnd;
    frame.DestroyWindow(); // the parent takes the control's window with it
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(browser.m_hWnd, nullptr);
    EXPECT_EQ(browser.GetControlSite(), nullptr);
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_Visible(); }), CO_E_OBJNOTCONNECTED);

    // Created again, then destroyed on its own.
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0));
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1));
    control = browser.m_hWnd;
    ASSERT_TRUE(browser.DestroyWindow());
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_Busy(); }), CO_E_OBJNOTCONNECTED);
}

// The HTML view hosts the same control in its own window; it hands the address over only while switched on.
TEST_F(WebBrowserOle, HtmlViewHostsTheControlAndNavigatesWhileSwitchedOn) {
    // A local object, so it is gone before TearDown destroys the frame that is its parent. Its
    // child identifier is 2 because the fixture's browser already uses 1.
    CHtmlBrower view;
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 2));
    ASSERT_NE(view.GetBrowserWnd()->m_hWnd, nullptr);
    EXPECT_EQ(GetParent(view.GetBrowserWnd()->m_hWnd), view.m_hWnd);

    const char* url = "http://127.0.0.1:9/view.html";
    view.Navigate(url); // off: remembered only
    // The condition is never true, so this pumps for the full 300 and gives a navigation sent too
    // early time to show in the address.
    AfxPumpUntilTrue([] { return false; }, 300);
    EXPECT_STRNE(view.GetLocationURL(), url);
    // No second Navigate follows: switching on has to hand over the address kept from the call
    // above.
    view.EnableBrowser(true);
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return view.GetLocationURL() == url; }, 10000))
        << static_cast<LPCTSTR>(view.GetLocationURL());
}

TEST(WebBrowserOleCreation, NeedsAParentWindow) {
    CWebBrowser browser;
    // Only the parent is missing here, so the refusal can be put down to that, and the object
    // stays without a control.
    EXPECT_FALSE(browser.Create(nullptr, "browser", WS_CHILD, kBrowserRect, nullptr, 1));
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_ReadyState(); }), CO_E_OBJNOTCONNECTED);
}

} // namespace
