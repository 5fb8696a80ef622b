// A host translation unit of every installed header (every_installed_header.h, written by the test from the
// list of installed headers: one #include of each), and one class of each kind a host derives, declared
// through the class library's macros beside members marked override, as a host's own classes are: a compiler
// that checks that a class marks its overrides consistently (clang does by default) sees the macros' members
// too. The package step "standards" (tests/Packages.cmake) compiles it, and does not link it.
#include "every_installed_header.h"

class CTableFrame : public CWnd {
protected:
    void PostNcDestroy() override {}
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTableFrame, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

void CTableFrame::OnSize(UINT, int, int) {}

class CLobbyView : public CHtmlView {
    DECLARE_DYNCREATE(CLobbyView)
public:
    BOOL DestroyWindow() override { return CHtmlView::DestroyWindow(); }
};

IMPLEMENT_DYNCREATE(CLobbyView, CHtmlView)

class CTableWorker : public CServiceThread {
private:
    bool OnThreadRun() override { return false; }
};
