// Plain windows of the class library on the target's window system (needs a display): creation as a frame
// and as a child, the handle, enabling, showing, moving with WM_SIZE through the message map, and every way
// a window ends reaching its object.
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/Wnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs CWnd windows on a live display. For every test the fixture makes a new visible frame, and
// the test hangs children under it, drives them through CWnd's calls and reads back handles,
// rectangles and states. The probe records what reaches the object: its message handlers append
// text to a log and its PostNcDestroy override counts ends, so a test can tell that a message
// arrived and that a window ended exactly once. Child objects are locals of the tests, so they go
// before the fixture's frame.
class CProbeWnd : public CWnd {
public:
    std::string log;
    // A counter rather than a flag, so that a second report of the same end shows up as 2.
    int ncDestroyed = 0;

protected:
    afx_msg void OnSize(UINT, int cx, int cy) {
        log += "size:" + std::to_string(cx) + "x" + std::to_string(cy) + ";";
    }
    afx_msg void OnDestroy() { log += "destroy;"; }
    void PostNcDestroy() override { ++ncDestroyed; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const RECT kFrameRect = {0, 0, 640, 480};
// 200 wide and 150 high (210 - 10 and 170 - 20), placed relative to the parent.
const RECT kChildRect = {10, 20, 210, 170};

class WndTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on the frame
    // having a window.
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0))
            << "no display: run under xvfb-run";
    }
    CProbeWnd frame;
};

TEST_F(WndTest, FrameAndChildHaveHandlesOfTheirObjects) {
    CProbeWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, kChildRect, &frame, 5));
    ASSERT_NE(frame.m_hWnd, nullptr);
    ASSERT_NE(child.m_hWnd, nullptr);
    EXPECT_NE(child.m_hWnd, frame.m_hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(frame.m_hWnd), &frame);
    EXPECT_EQ(CWnd::FromHandlePermanent(child.m_hWnd), &child);
    EXPECT_EQ(child.GetParent(), &frame);
    EXPECT_EQ(child.GetDlgCtrlID(), 5u);
    EXPECT_FALSE(child.Create(nullptr, "again", WS_CHILD, kChildRect, &frame, 6)); // one window per object

    RECT rect;
    // The expected position is the one given to Create, relative to the frame: left 10, top 20.
    child.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, kChildRect.left);
    EXPECT_EQ(rect.top, kChildRect.top);
    EXPECT_EQ(rect.right - rect.left, kChildRect.right - kChildRect.left);
    // A client rectangle starts at 0,0, so its bottom is the height: 170 - 20 = 150.
    child.GetClientRect(&rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, kChildRect.bottom - kChildRect.top);
}

TEST_F(WndTest, EnableAndShowAnswerThePreviousState) {
    CProbeWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, kChildRect, &frame, 1));
    EXPECT_TRUE(child.IsWindowEnabled());
    // The answer is whether the window was disabled before the call, not whether the call worked.
    EXPECT_FALSE(child.EnableWindow(FALSE)); // was enabled
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(child.EnableWindow(FALSE)); // was disabled already
    EXPECT_TRUE(child.EnableWindow(TRUE));
    EXPECT_TRUE(child.IsWindowEnabled());
    child.BeginModalState();
    EXPECT_FALSE(child.IsWindowEnabled());
    child.EndModalState();
    EXPECT_TRUE(child.IsWindowEnabled());

    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(child.ShowWindow(SW_HIDE)); // was visible
    EXPECT_FALSE(child.IsWindowVisible());
    // The window was hidden until this call, so the answer is FALSE although showing it succeeds.
    EXPECT_FALSE(child.ShowWindow(SW_SHOW));
    EXPECT_TRUE(child.IsWindowVisible());

    CWnd disabled;
    // Without WS_VISIBLE the window also starts hidden, which the second check below relies on.
    ASSERT_TRUE(disabled.Create(nullptr, "disabled", WS_CHILD | WS_DISABLED, kChildRect, &frame, 2));
    EXPECT_FALSE(disabled.IsWindowEnabled());
    EXPECT_FALSE(disabled.IsWindowVisible());

    CWnd none; // no window: nothing to enable
    EXPECT_FALSE(none.IsWindowEnabled());
    EXPECT_FALSE(none.EnableWindow(TRUE));
}

TEST_F(WndTest, MovingReportsTheNewSizeThroughTheMessageMap) {
    CProbeWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, kChildRect, &frame, 1));
    // The condition never holds, so this handles events for 100 ms; sizes reported because of the
    // creation land in the log before it is cleared.
    AfxPumpUntilTrue([] { return false; }, 100);
    child.log.clear();
    // The arguments are x, y, width and height, so the rectangle read back ends at 30 + 320 = 350
    // and 40 + 240 = 280.
    child.MoveWindow(30, 40, 320, 240);
    AfxPumpMessages();
    // Searches the log instead of comparing all of it, so further size reports do not fail the
    // test.
    EXPECT_NE(child.log.find("size:320x240;"), std::string::npos) << child.log;
    RECT rect;
    child.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 350);
    EXPECT_EQ(rect.bottom, 280);
}

TEST_F(WndTest, EveryEndOfAWindowReachesItsObjectOnce) {
    CProbeWnd child, grandchild;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, kChildRect, &frame, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, "grandchild", WS_CHILD | WS_VISIBLE, kChildRect, &child, 2));
    // Kept aside because the object's own m_hWnd is null once the window has ended.
    const HWND childHandle = child.m_hWnd;

    // Destroyed directly.
    ASSERT_TRUE(grandchild.DestroyWindow());
    EXPECT_EQ(grandchild.m_hWnd, nullptr);
    EXPECT_NE(grandchild.log.find("destroy;"), std::string::npos);
    EXPECT_EQ(grandchild.ncDestroyed, 1);
    EXPECT_FALSE(grandchild.DestroyWindow()); // nothing left to destroy
    EXPECT_EQ(grandchild.ncDestroyed, 1);

    // Destroyed with its parent.
    ASSERT_TRUE(frame.DestroyWindow());
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    // Only the frame was told to go; the child's single count shows that the parent's end reached
    // it too.
    EXPECT_EQ(child.ncDestroyed, 1);
    EXPECT_EQ(frame.ncDestroyed, 1);
    EXPECT_NE(child.log.find("destroy;"), std::string::npos);
    EXPECT_EQ(CWnd::FromHandlePermanent(childHandle), nullptr); // the handle is dead

    // Destroyed with its object.
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, kFrameRect, nullptr, 0));
    // Declared outside the block so that the value can still be looked up after the object is
    // gone.
    HWND handle = nullptr;
    {
        CWnd scoped;
        ASSERT_TRUE(scoped.Create(nullptr, "scoped", WS_CHILD, kChildRect, &frame, 3));
        handle = scoped.m_hWnd;
        EXPECT_EQ(CWnd::FromHandlePermanent(handle), &scoped);
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    frame.DestroyWindow();
}

} // namespace
