// CHtmlBrower's switch and remembered address, as a table of event sequences, on a view whose window exists
// and on one whose window does not; the browser inside is a recording control, so every load is seen.
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "Quorvel_Zunta/webview/HtmlBrower.h"

#include "tests/support/RecordingControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qztest::RecordingControlScope;

// Opens the protected switch and address to the checks. It overrides nothing, so what runs is
// CHtmlBrower's own code.
class CTestView : public CHtmlBrower {
public:
    const CString& Address() const { return m_strNavigateUrl; }
    bool Switch() const { return m_bEnableBrowser; }
};

const RECT kFrameRect = {0, 0, 640, 480};
const RECT kViewRect = {0, 0, 400, 300};

// One event in a sequence. The url is read for Navigate steps alone; the three constants below
// leave it null.
struct Step {
    enum Kind { Navigate, Enable, Disable, CreateWindow } kind;
    const char* url;
};

// One row of the table: a starting condition, the events, and what must be seen once the last
// event has run. Loads and address are checked separately because they can differ: a load may have
// happened although its address has since been forgotten.
struct Case {
    const char* name;
    bool windowFirst; // the view's window exists before the first step
    std::vector<Step> steps;
    std::vector<std::string> loads; // the addresses the browser was asked to load, in order
    bool finalSwitch;
    const char* finalAddress;
};

Step Nav(const char* url) {
    return {Step::Navigate, url};
}
const Step On = {Step::Enable, nullptr};
const Step Off = {Step::Disable, nullptr};
const Step Window = {Step::CreateWindow, nullptr};

// The row "on, off, on" traced: On finds no address and loads nothing, Nav("a") loads "a", Off
// empties the address, and the last On again finds nothing to load. So the loads are {"a"}, the
// switch is on and the address is "".
const Case kCases[] = {
    {"a new view answers off and changes nothing", true, {Off}, {}, false, ""},
    {"navigate while off loads nothing; switching on loads it", true, {Nav("a"), On}, {"a"}, true, "a"},
    {"two navigations while off: only the second loads", true, {Nav("a"), Nav("b"), On}, {"b"}, true, "b"},
    {"switching on again loads nothing again", true, {Nav("a"), On, On}, {"a"}, true, "a"},
    {"off while already off keeps the address", true, {Nav("a"), Off, On}, {"a"}, true, "a"},
    {"on, off, on: the address was forgotten", true, {On, Nav("a"), Off, On}, {"a"}, true, ""},
    {"after off and on the next navigate loads",
     true,
     {On, Nav("a"), Off, On, Nav("b")},
     {"a", "b"},
     true,
     "b"},
    {"navigate while on loads every time", true, {On, Nav("a"), Nav("a")}, {"a", "a"}, true, "a"},
    {"an empty address is stored and handed on", true, {On, Nav("a"), Nav("")}, {"a", ""}, true, ""},
    {"an empty address while off: switching on loads nothing", true, {Nav(""), On}, {}, true, ""},
    {"no window: switching on loads nothing, the address stays", false, {Nav("a"), On}, {}, true, "a"},
    {"no window: navigate while on loads nothing, fails nothing", false, {On, Nav("b")}, {}, true, "b"},
    {"once the window exists the next navigate loads its own address",
     false,
     {On, Nav("a"), Window, Nav("b")},
     {"b"},
     true,
     "b"},
    {"the window's arrival alone loads nothing", false, {Nav("a"), Window}, {}, false, "a"},
};

// Picks the addresses out of everything recorded, so that other calls on the control do not
// disturb a comparison. The recorder stores arguments in source order, which makes text 0 the
// address; at() throws if a navigation came without arguments.
std::vector<std::string> Loads(const RecordingControlScope& control) {
    std::vector<std::string> loads;
    for (const qztest::RecordedCall& call : control.recorder.calls) {
        if (call.id == WebBrowserDispid::Navigate) {
            loads.push_back(call.texts.at(0));
        }
    }
    return loads;
}

class HtmlBrowerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a frame with
    // a window.
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, kFrameRect, nullptr, 0))
            << "no display: run under xvfb-run";
    }
    // Must stay declared before the frame. Members are destroyed in reverse order, so the frame
    // and any window in it go while the scope, which the sites reach through a plain pointer,
    // still exists.
    RecordingControlScope control{CLSID_QzWebBrowser};
    CWnd frame;
};

TEST_F(HtmlBrowerTest, SwitchAndAddressFollowTheStateTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // All rows share the fixture's one recorder, so the calls of the row before must go. The
        // view is new in each row and brings its own switch and address.
        control.recorder.calls.clear();
        CTestView view;
        EXPECT_FALSE(view.Switch());
        EXPECT_TRUE(view.Address().IsEmpty());
        // The row's view is a child of the shared frame and ends with the loop pass, before the
        // next row creates its own. A failed creation ends the whole test, not just this row.
        if (c.windowFirst) {
            ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 1));
        }
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Navigate:
                view.Navigate(step.url);
                break;
            case Step::Enable:
                EXPECT_TRUE(view.EnableBrowser(true)); // answers its argument
                break;
            case Step::Disable:
                EXPECT_FALSE(view.EnableBrowser(false));
                break;
            case Step::CreateWindow:
                ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 1));
                break;
            }
        }
        // Compared after the last step only, so a row pins the order and number of loads but not
        // the step that caused each.
        EXPECT_EQ(Loads(control), c.loads);
        EXPECT_EQ(view.Switch(), c.finalSwitch);
        EXPECT_STREQ(view.Address(), c.finalAddress);
    }
}

TEST_F(HtmlBrowerTest, NavigationPassesTheFixedOptions) {
    CTestView view;
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 1));
    view.EnableBrowser(true);
    view.Navigate("http://example.test/");
    // Exactly one call also shows that creating the view and switching on with an empty address
    // asked nothing of the browser. It must hold before element 0 is taken.
    ASSERT_EQ(control.recorder.calls.size(), 1u);
    const qztest::RecordedCall& call = control.recorder.calls[0];
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    // The address and four optional values. The optional ones travel as references to variants, so
    // their contents are checked through pointees and not through args.
    ASSERT_EQ(call.args.size(), 5u);
    EXPECT_EQ(call.texts[0], "http://example.test/");
    EXPECT_EQ(call.pointees[1].vt, VT_I4); // flags 0
    EXPECT_EQ(call.pointees[1].lVal, 0);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(call.args[i].vt, VT_VARIANT | VT_BYREF) << i;
    }
    // The recorder copies these before it answers, and its answer writes numbers into empty
    // variants passed by reference. The copies therefore still show what the view sent.
    for (size_t i = 2; i < 5; ++i) { // no frame, no post data, no headers
        EXPECT_EQ(call.pointees[i].vt, VT_EMPTY) << i;
    }
}

TEST_F(HtmlBrowerTest, ViewHasCHtmlViewsRuntimeClassAndAnEmptyMapOverItsMap) {
    CTestView view;
    CHtmlView base;
    EXPECT_EQ(view.GetRuntimeClass(), RUNTIME_CLASS(CHtmlView));
    const AFX_MSGMAP* map = view.GetClassMessageMap();
    // The view's map must be its own and yet lead to the base's. If the two were the same map, the
    // checks on its first entry and its base link would be looking at CHtmlView's table.
    EXPECT_NE(map, base.GetClassMessageMap());
    EXPECT_EQ(map->lpEntries[0].nSig, static_cast<UINT_PTR>(AfxSig_end)); // nothing but the end mark
    ASSERT_NE(map->pfnGetBaseMap, nullptr);
    EXPECT_EQ(map->pfnGetBaseMap(), base.GetClassMessageMap());

    // So the view handles what CHtmlView handles: a new size reaches the browser inside.
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 1));
    // The low word carries the width and the high word the height, so the browser should be moved
    // to (0, 0, 320, 200). The view was created at 400 by 300, so these numbers cannot be left
    // over from its creation.
    view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200));
    EXPECT_EQ(control.lastMove.left, 0);
    EXPECT_EQ(control.lastMove.right, 320);
    EXPECT_EQ(control.lastMove.bottom, 200);
}

TEST_F(HtmlBrowerTest, AParentWithoutAWindowHoldsNoView) {
    CWnd parent; // never created
    CTestView view;
    // The factory counts a request before it does anything else, so a count of 0 below proves that
    // creation stopped before a control was asked for.
    EXPECT_FALSE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &parent, 1));
    EXPECT_EQ(view.m_hWnd, nullptr);
    EXPECT_EQ(control.created.count, 0);
}

// Covers both ways a view can end: its window is destroyed while the object lives on, and the
// object is destroyed while its window still exists. The live site count shows whether the browser
// went along.
TEST_F(HtmlBrowerTest, ViewsWindowAndBrowserEndTogether) {
    {
        CTestView view;
        ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 1));
        EXPECT_NE(view.m_hWnd, nullptr);
        EXPECT_EQ(control.liveSites, 1);
        frame.DestroyWindow(); // the parent takes the view's window, and the browser with it
        EXPECT_EQ(view.m_hWnd, nullptr);
        EXPECT_EQ(control.liveSites, 0);
        // Switching on is needed for the check to mean anything: with the switch off, Navigate
        // would not reach the base class at all, window or not.
        view.EnableBrowser(true);
        view.Navigate("after"); // no window any more: nothing happens
        EXPECT_TRUE(Loads(control).empty());
    }
    // The first half destroyed the frame's window, and a view cannot be created in a parent
    // without one.
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, kFrameRect, nullptr, 0));
    {
        CTestView view;
        ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 1));
        EXPECT_EQ(control.liveSites, 1);
    } // the object's end destroys its window and browser
    EXPECT_EQ(control.liveSites, 0);
}

} // namespace
