#include "Quorvel_Zunta/classlib/Wnd.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "classlib/internal/ControlSite.h"
#include "classlib/internal/WndPlatform.h"

#include <cstdarg>
#include <cstring>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CCreateContext::CCreateContext()
    : m_pNewViewClass(nullptr), m_pCurrentDoc(nullptr), m_pNewDocTemplate(nullptr), m_pLastView(nullptr),
      m_pCurrentFrame(nullptr) {}

CWnd::CWnd() : m_hWnd(nullptr), m_pCtrlSite(nullptr), m_pParentWnd(nullptr), m_nID(0), m_pPlatform(nullptr) {}

CWnd::~CWnd() {
    if (m_hWnd || m_pCtrlSite) {
        // Derived parts are already destroyed here, so the PostNcDestroy this reaches is the empty
        // one of CWnd; an override that deletes the object cannot run a second time.
        CWnd::DestroyWindow();
    }
    CWndPlatform::Forget(this);
}

BOOL CWnd::Create(LPCTSTR /*lpszClassName*/, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* /*pContext*/) {
    if (m_hWnd || m_pCtrlSite) {
        return FALSE; // one window per object
    }
    if (pParentWnd && !pParentWnd->m_hWnd) {
        return FALSE; // a parent without a window cannot hold a child
    }
    // Set before the layer is called, so that code running during creation can already read the
    // parent and the identifier; a failure puts both back.
    m_pParentWnd = pParentWnd;
    m_nID = nID;
    if (!CWndPlatform::Create(this, lpszWindowName, dwStyle, rect, m_pParentWnd)) {
        m_pParentWnd = nullptr;
        m_nID = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CFile* pPersist, BOOL bStorage, BSTR bstrLicKey) {
    if (m_hWnd || m_pCtrlSite) {
        return FALSE;
    }
    AFX_CONTROL_CREATE_PARAMS params{&clsid, pszWindowName, dwStyle,  rect,       pParentWnd,
                                     nID,    pPersist,      bStorage, bstrLicKey, this};
    COleControlSite* site = nullptr;
    if (AFX_CONTROL_FACTORY factory = AfxGetControlFactory(clsid)) {
        site = factory(params);
    } else {
        site = CWndPlatform::CreateDefaultControl(params);
    }
    if (!site) {
        return FALSE;
    }
    m_pCtrlSite = site;
    site->SetWindowGoneCall([](CWnd* pOwner) { pOwner->OnWindowGone(); });
    m_hWnd = site->GetWindow();
    m_pParentWnd = pParentWnd;
    m_nID = nID;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_pCtrlSite) {
        COleControlSite* site = m_pCtrlSite;
        // Cleared before the delete, so that a call coming back into this object while the control
        // ends finds no site and cannot delete it twice.
        m_pCtrlSite = nullptr;
        delete site; // ends the control and its window
        m_hWnd = nullptr;
        PostNcDestroy();
        return TRUE;
    }
    if (!m_hWnd) {
        return FALSE;
    }
    CWndPlatform::Destroy(this); // the layer calls OnWindowGone
    return TRUE;
}

void CWnd::OnWindowGone() {
    if (COleControlSite* site = m_pCtrlSite) {
        m_pCtrlSite = nullptr;
        delete site;
    }
    CWndPlatform::Forget(this);
    m_hWnd = nullptr;
    // Must stay last: an override may delete this object, so no member may be touched afterwards.
    PostNcDestroy();
}

void CWnd::PostNcDestroy() {}

void CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                        ...) {
    if (!m_pCtrlSite) {
        AfxThrowOleDispatchException(CO_E_OBJNOTCONNECTED, nullptr);
    }
    va_list argList;
    va_start(argList, pbParamInfo);
    // The argument list has to be ended on both ways out, so an exception is caught only to call
    // va_end and is then passed on unchanged.
    try {
        AfxInvokeHelperV(m_pCtrlSite->GetDispatch(), dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
    } catch (...) {
        va_end(argList);
        throw;
    }
    va_end(argList);
}

IDispatch* CWnd::GetControlDispatch() const {
    return m_pCtrlSite ? m_pCtrlSite->GetDispatch() : nullptr;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    // Answers whether the window was disabled before, as the platform's call does.
    if (m_pCtrlSite) {
        const BOOL wasDisabled = !m_pCtrlSite->IsWindowEnabled();
        m_pCtrlSite->EnableWindow(bEnable);
        return wasDisabled;
    }
    if (!m_hWnd) {
        return FALSE;
    }
    const BOOL wasDisabled = !CWndPlatform::IsEnabled(this);
    CWndPlatform::Enable(this, bEnable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    if (m_pCtrlSite) {
        return m_pCtrlSite->IsWindowEnabled();
    }
    return m_hWnd ? CWndPlatform::IsEnabled(this) : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    // Read before the change, because the return value is the earlier visibility, not whether the
    // call succeeded.
    const BOOL wasVisible = IsWindowVisible();
    if (m_pCtrlSite) {
        m_pCtrlSite->ShowWindow(nCmdShow != SW_HIDE);
    } else if (m_hWnd) {
        CWndPlatform::Show(this, nCmdShow != SW_HIDE);
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    if (m_pCtrlSite) {
        return m_pCtrlSite->IsWindowVisible();
    }
    return m_hWnd ? CWndPlatform::IsVisible(this) : FALSE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL /*bRepaint*/) {
    // Turns a size into right and bottom edges: x 10, y 20, width 300, height 200 gives {10, 20,
    // 310, 220}.
    const RECT rect = {x, y, x + nWidth, y + nHeight};
    if (m_pCtrlSite) {
        m_pCtrlSite->MoveWindow(rect);
    } else if (m_hWnd) {
        CWndPlatform::Move(this, rect);
    }
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                   bRepaint);
    }
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (!lpRect) {
        return;
    }
    if (m_pCtrlSite) {
        *lpRect = m_pCtrlSite->GetRect();
    } else if (m_hWnd) {
        *lpRect = CWndPlatform::GetRect(this);
    } else {
        *lpRect = RECT{0, 0, 0, 0};
    }
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (!lpRect) {
        return;
    }
    // Only the size survives: a window at {10, 20, 310, 220} gives {0, 0, 300, 200}.
    RECT rect;
    GetWindowRect(&rect);
    *lpRect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

void CWnd::BeginModalState() {
    EnableWindow(FALSE);
}
void CWnd::EndModalState() {
    EnableWindow(TRUE);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? CWndPlatform::FromHandle(hWnd) : nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    UINT nCode = 0;
    UINT nID = 0;
    // A command carries two values in wParam: 0x00010064 gives nID 100 and nCode 1. Other messages
    // are looked up with both zero.
    if (message == WM_COMMAND) {
        nID = LOWORD(wParam);
        nCode = HIWORD(wParam);
    }
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), message, nCode, nID);
    if (!entry) {
        return FALSE;
    }
    // A matching entry counts as handled whatever it returns, so a result of 0 does not lead to
    // DefWindowProc.
    const LRESULT result = entry->pfn(this, wParam, lParam);
    if (pResult) {
        *pResult = result;
    }
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWndPlatform::DefWindowProc(this, message, wParam, lParam);
}
