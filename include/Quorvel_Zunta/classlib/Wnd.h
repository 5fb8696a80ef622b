// CWnd: a window object of the class library, and the controls it can host.
//
// A CWnd is a C++ object that may or may not have a window (m_hWnd non-null exactly while it has one).
// Create makes a plain window: a child of the parent when one is given, a top-level frame otherwise (on
// Linux a GTK window, on Windows a window of the class library's own window class). CreateControl hosts
// a control of a class identifier as a child window of the parent: the control factory that the class
// library holds for that class identifier makes it; on Windows any other class is created through OLE by
// the class library's own container. InvokeHelper calls the control's dispatch interface.
//
// A window ends by DestroyWindow, by the destruction of its parent, or with its object (the destructor
// destroys a window still there). The object notices every one of these: m_hWnd becomes null and the hosted
// control is released, so a later InvokeHelper throws COleDispatchException* (CO_E_OBJNOTCONNECTED)
// instead of reaching a control that is gone.
//
// Messages: windows made by Create receive WM_SIZE and WM_DESTROY through WindowProc, which dispatches them
// through the object's message map (Quorvel_Zunta/classlib/CmdTarget.h). SendMessage on such an object
// dispatches the same way.
//
// Threads: windows belong to the thread that created them and are touched only from it; that thread pumps
// their events with AfxPumpMessages / AfxPumpUntil / AfxRunMessageLoop
// (Quorvel_Zunta/classlib/MessagePump.h). On Linux the first window initialises GTK on the calling thread,
// which is from then on the only window thread.
//
// Ownership: the parent object must outlive its children objects or be destroyed after them; a CWnd owns its
// window and its control site.
#pragma once

#include "Quorvel_Zunta/classlib/CmdTarget.h"
#include "Quorvel_Zunta/classlib/String.h"

class CFile;
class CWnd;
class COleControlSite;

// What a view or frame is created in; the class library fills in none of it on its own.
struct CLASSLIB_API CCreateContext {
    CCreateContext();
    CRuntimeClass* m_pNewViewClass;
    CObject* m_pCurrentDoc;
    CObject* m_pNewDocTemplate;
    CWnd* m_pLastView;
    CWnd* m_pCurrentFrame;
};

class CLASSLIB_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // A plain window (lpszClassName is not used; the class library has one window class): a child of
    // pParentWnd's window, or a top-level frame when pParentWnd is null. False when pParentWnd has no window.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);

    // Hosts the control of class clsid as a child of pParentWnd (Windows: the control is created, initialised
    // from pPersist when given, and activated in place; Linux: the factory of clsid makes it). True when the
    // control exists and its dispatch interface can be invoked through this object.
    BOOL CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CFile* pPersist = nullptr, BOOL bStorage = FALSE,
                       BSTR bstrLicKey = nullptr);

    virtual BOOL DestroyWindow();

    // Calls the hosted control's dispatch member dwDispID with the kind wFlags (DISPATCH_METHOD,
    // DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT) and the arguments that follow, typed by pbParamInfo
    // (zero-terminated, one code a byte: VTS_I4, VTS_BOOL, VTS_VARIANT, VTS_BSTR, VTS_PI4, VTS_PVARIANT;
    // null for none). A put passes its one argument as the property's new value. The result is converted to
    // vtRet and stored at pvRet (VT_EMPTY: none; VT_I4: LONG; VT_BOOL: BOOL; VT_BSTR: CString; VT_DISPATCH:
    // IDispatch*, the reference passes to the caller; VT_VARIANT: VARIANT, owned by the caller).
    // Throws COleDispatchException* when the call fails or there is no control, CMemoryException* when a
    // string cannot be allocated.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    // Position and size in the parent's client area (top-level windows: on the screen).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // The window's rectangle in its parent's client area (top-level windows: on the screen), and its
    // client rectangle (origin 0, 0). All zero without a window.
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    CWnd* GetParent() const { return m_pParentWnd; }
    UINT GetDlgCtrlID() const { return m_nID; }

    // The hosted control's dispatch interface, borrowed (no reference added); null without a control.
    IDispatch* GetControlDispatch() const;
    COleControlSite* GetControlSite() const { return m_pCtrlSite; }

    // Dispatches a message to this object through WindowProc, as the window system does.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The modal-state hooks: a frame disables its windows while a modal window runs over it.
    virtual void BeginModalState();
    virtual void EndModalState();

    // The object of a window made by the class library, or null.
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);

    // Called by the window layer and the control sites when the window has gone; not for hosts.
    void OnWindowGone();

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs after the window has gone; the object stays (a host that allocates window objects on the heap
    // may delete this here).
    virtual void PostNcDestroy();

    COleControlSite* m_pCtrlSite; // owned; null without a control
    CWnd* m_pParentWnd;
    UINT m_nID;
    void* m_pPlatform; // the window layer's record of this window

    DECLARE_MESSAGE_MAP()

    friend class CWndPlatform;
};

// Parameter-type codes of InvokeHelper.
#define VTS_I4 "\x03"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_BSTR "\x0E" // narrow text (LPCTSTR), passed to the control as a BSTR
#define VTS_PI4 "\x43"
#define VTS_PVARIANT "\x4C"
#define VTS_NONE ""

// The control identifier of a view's first pane (the browser inside an HTML view).
#define AFX_IDW_PANE_FIRST 0xE900
