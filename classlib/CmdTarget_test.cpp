// Message maps: a message reaches the first handler in the object's own map, then in its bases' maps;
// unhandled messages go to the default procedure.
#include "Quorvel_Zunta/classlib/HtmlView.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CBaseWnd : public CWnd {
public:
    std::string log;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        log +=
            "base-size:" + std::to_string(nType) + "," + std::to_string(cx) + "," + std::to_string(cy) + ";";
    }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM) {
        log += "base-ping;";
        return static_cast<LRESULT>(w) + 1;
    }
    afx_msg void OnDestroy() { log += "base-destroy;"; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_SIZE()
ON_MESSAGE(WM_USER + 1, OnPing)
ON_MESSAGE(WM_USER + 2, OnPing)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
protected:
    afx_msg LRESULT OnPingAgain(WPARAM w, LPARAM l) {
        log += "derived-ping;";
        return static_cast<LRESULT>(w) * 100 + l;
    }
    afx_msg void OnSave() { log += "save;"; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(WM_USER + 1, OnPingAgain)
ON_COMMAND(42, OnSave)
ON_WM_DESTROY() // a handler declared in the base, named in the derived class's table
END_MESSAGE_MAP()

TEST(MessageMap, MessagesGoThroughTheChainOfBaseMaps) {
    CDerivedWnd wnd;
    // A parameter and a result as wide as a pointer, with the top byte set: a dispatch that narrowed them
    // would lose it.
    constexpr WPARAM kWide = WPARAM{0x5A} << (8 * (sizeof(WPARAM) - 1)) | 0x10;
    struct Case {
        UINT message;
        WPARAM w;
        LPARAM l;
        LRESULT result;
        const char* log;
    } const cases[] = {
        {WM_USER + 1, 3, 4, 304, "derived-ping;"}, // the derived map's entry wins
        {WM_USER + 2, 3, 4, 4, "base-ping;"},      // found in the base's map
        {WM_USER + 2, kWide, 0, static_cast<LRESULT>(kWide + 1), "base-ping;"},
        {WM_SIZE, 0, MAKELPARAM(640, 480), 0, "base-size:0,640,480;"},
        {WM_COMMAND, 42, 0, 0, "save;"},
        {WM_COMMAND, 43, 0, 0, ""}, // another command: nobody
        {WM_DESTROY, 0, 0, 0, "base-destroy;"},
        {WM_USER + 9, 0, 0, 0, ""}, // unhandled: the default procedure
    };
    for (const Case& c : cases) {
        wnd.log.clear();
        EXPECT_EQ(wnd.SendMessage(c.message, c.w, c.l), c.result) << c.message;
        EXPECT_EQ(wnd.log, c.log) << c.message;
    }
}

// MAKELPARAM packs two words into an unsigned 32-bit value and widens that without its sign, so a high word
// of 0x8000 or more makes a positive LPARAM where LPARAM is 64-bit; the words come back out unchanged.
TEST(MessageMap, MakeLParamWidensThePairOfWordsWithoutSign) {
    const LPARAM l = MAKELPARAM(0x1234, 0x8000);
    EXPECT_EQ(static_cast<DWORD_PTR>(l), DWORD_PTR{0x80001234u});
    EXPECT_EQ(LOWORD(l), 0x1234);
    EXPECT_EQ(HIWORD(l), 0x8000);
}

TEST(MessageMap, MapsLinkToTheirBasesAndEndAtTheRoot) {
    CDerivedWnd derived;
    CBaseWnd base;
    CWnd plain;
    const AFX_MSGMAP* map = derived.GetClassMessageMap();
    ASSERT_NE(map->pfnGetBaseMap, nullptr);
    EXPECT_EQ(map->pfnGetBaseMap(), base.GetClassMessageMap());
    EXPECT_EQ(base.GetClassMessageMap()->pfnGetBaseMap(), plain.GetClassMessageMap());
    int depth = 0;
    for (const AFX_MSGMAP* m = map; m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
        ++depth;
    }
    EXPECT_EQ(depth, 4); // derived, base, CWnd, CCmdTarget
    EXPECT_EQ(AfxFindMessageEntry(map, WM_USER + 9, 0, 0), nullptr);
}

} // namespace

// The run loop: a quit ends one loop with its code, whether asked for before the loop or seen by a pump.
TEST(MessagePump, QuitEndsOneLoopWithItsCode) {
    AfxQuitMessageLoop(7);
    EXPECT_FALSE(AfxPumpMessages());
    EXPECT_EQ(AfxRunMessageLoop(), 7);
    EXPECT_TRUE(AfxPumpMessages()); // used up

    AfxQuitMessageLoop(3);
    EXPECT_EQ(AfxRunMessageLoop(), 3);
    int calls = 0;
    EXPECT_FALSE(AfxPumpUntilTrue([&] { return ++calls > 1000000; }, 30)); // bounded wait ends unanswered
    EXPECT_TRUE(AfxPumpUntilTrue([&] { return ++calls > 0; }, 30));
}
