/*
 * Hosts a web browser control in a child window that fills the view, and turns the view's methods
 * into late-bound calls on it. Create makes the view's window first and the browser inside it
 * second; teardown runs the other way round. The browser's control site is the sign that there is
 * a control to call: without it, commands do nothing and queries return an empty or zero value.
 */
#include "Quorvel_Zunta/classlib/HtmlView.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "classlib/internal/ControlSite.h"

IMPLEMENT_DYNCREATE(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// A variant that holds a copy of narrow text as a BSTR, or nothing.
struct TextVariant {
    VARIANT value;
    explicit TextVariant(LPCTSTR text) {
        VariantInit(&value);
        // Null text leaves VT_EMPTY, so an optional argument that was not given travels as an
        // empty variant.
        if (text) {
            value.bstrVal = CString(text).AllocSysString();
            value.vt = VT_BSTR;
        }
    }
    ~TextVariant() { VariantClear(&value); }
};
} // namespace

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() {
    // Virtual dispatch in a destructor stops at this class, so an override of DestroyWindow in a
    // derived class does not run here.
    CHtmlView::DestroyWindow(); // the browser first, then the view's window
}

BOOL CHtmlView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) {
        return FALSE;
    }
    RECT client;
    GetClientRect(&client);
    if (!m_wndBrowser.CreateControl(CLSID_QzWebBrowser, lpszWindowName, WS_VISIBLE | WS_CHILD, client, this,
                                    AFX_IDW_PANE_FIRST)) {
        // The view's window already exists at this point; destroying it keeps a FALSE return from
        // leaving a view without its browser.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CHtmlView::DestroyWindow() {
    m_wndBrowser.DestroyWindow();
    return CWnd::DestroyWindow();
}

void CHtmlView::Navigate(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                         LPVOID lpvPostData, DWORD dwPostDataLen) {
    if (!m_hWnd || !m_wndBrowser.GetControlSite()) {
        return; // no window to load into: nothing happens, nothing fails
    }
    VARIANT flags;
    VariantInit(&flags);
    flags.vt = VT_I4;
    flags.lVal = static_cast<LONG>(dwFlags);
    TextVariant frame(lpszTargetFrameName);
    TextVariant headers(lpszHeaders);
    // Post data would travel as a safe array of bytes, which the class library does not build: refused
    // rather than dropped without a word.
    if (lpvPostData && dwPostDataLen) {
        AfxThrowOleDispatchException(E_NOTIMPL, nullptr);
    }
    VARIANT post;
    VariantInit(&post);
    static const BYTE parms[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    // The values must follow parms code by code: URL, flags, frame, post data, headers, which is
    // not the order of this method's own parameters. The variants go by address, so they have to
    // live until the call returns.
    m_wndBrowser.InvokeHelper(WebBrowserDispid::Navigate, DISPATCH_METHOD, VT_EMPTY, nullptr, parms,
                              lpszURL ? lpszURL : "", &flags, &frame.value, &post, &headers.value);
}

CString CHtmlView::GetLocationURL() const {
    CString result;
    if (m_wndBrowser.GetControlSite()) {
        // The cast lets a const query go through InvokeHelper, which needs a non-const window.
        const_cast<CWnd&>(m_wndBrowser)
            .InvokeHelper(WebBrowserDispid::LocationURL, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    }
    return result;
}

CString CHtmlView::GetLocationName() const {
    CString result;
    if (m_wndBrowser.GetControlSite()) {
        const_cast<CWnd&>(m_wndBrowser)
            .InvokeHelper(WebBrowserDispid::LocationName, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    }
    return result;
}

LONG CHtmlView::GetReadyState() const {
    LONG result = 0;
    if (m_wndBrowser.GetControlSite()) {
        const_cast<CWnd&>(m_wndBrowser)
            .InvokeHelper(WebBrowserDispid::ReadyState, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    }
    return result;
}

BOOL CHtmlView::GetBusy() const {
    BOOL result = FALSE;
    if (m_wndBrowser.GetControlSite()) {
        const_cast<CWnd&>(m_wndBrowser)
            .InvokeHelper(WebBrowserDispid::Busy, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    }
    return result;
}

void CHtmlView::GoBack() {
    if (m_wndBrowser.GetControlSite()) {
        m_wndBrowser.InvokeHelper(WebBrowserDispid::GoBack, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    }
}

void CHtmlView::GoForward() {
    if (m_wndBrowser.GetControlSite()) {
        m_wndBrowser.InvokeHelper(WebBrowserDispid::GoForward, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    }
}

void CHtmlView::Refresh() {
    if (m_wndBrowser.GetControlSite()) {
        m_wndBrowser.InvokeHelper(WebBrowserDispid::Refresh, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    }
}

void CHtmlView::Stop() {
    if (m_wndBrowser.GetControlSite()) {
        m_wndBrowser.InvokeHelper(WebBrowserDispid::Stop, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    }
}

void CHtmlView::OnSize(UINT /*nType*/, int cx, int cy) {
    // A size message can arrive while Create is still making the view's window, before there is a
    // browser to move.
    if (m_wndBrowser.GetControlSite()) {
        m_wndBrowser.MoveWindow(0, 0, cx, cy);
    }
}

void CHtmlView::OnDestroy() {
    // Covers the case where the window goes without a call to CHtmlView::DestroyWindow, as when
    // its parent is destroyed.
    m_wndBrowser.DestroyWindow();
}
