// Control sites and the control factory table.
//
// A COleControlSite is what a CWnd holds for a hosted control: the control's window, its dispatch interface,
// and the means to move, enable and end it. CWnd::CreateControl asks the table for the factory registered
// under the class identifier and lets it make the site. On Linux the table starts with the Web Browser
// control, backed by WebKitGTK ({8856F961-340A-11D0-A96B-00C04FD705A2}); on Windows it starts empty and a
// class without a factory is hosted through OLE by the class library's own container. A test replaces an
// entry (a recording control, a failing one) and puts the old one back.
//
// A site tells its window object when its window goes away underneath it (NotifyWindowGone); the object then
// deletes the site. Sites live on the window thread.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

class CFile;
class CWnd;

class CLASSLIB_API COleControlSite {
public:
    explicit COleControlSite(CWnd* pWndOwner);
    virtual ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // The control's window; null for a control without one.
    virtual HWND GetWindow() const = 0;
    // The control's dispatch interface, borrowed; never null while the site lives.
    virtual IDispatch* GetDispatch() const = 0;
    // Position in the parent's client area.
    virtual void MoveWindow(const RECT& rect) = 0;
    virtual RECT GetRect() const = 0;
    virtual BOOL EnableWindow(BOOL bEnable) = 0;
    virtual BOOL IsWindowEnabled() const = 0;
    virtual BOOL ShowWindow(BOOL bShow) = 0;
    virtual BOOL IsWindowVisible() const = 0;

    CWnd* GetOwner() const { return m_pWndOwner; }

    // How the site tells its owner that the control's window has gone: set by the owner once it holds the
    // site, so that the site needs nothing of CWnd.
    using WindowGoneCall = void (*)(CWnd* pWndOwner);
    void SetWindowGoneCall(WindowGoneCall pfnGone) { m_pfnWindowGone = pfnGone; }

protected:
    // The control's window has been destroyed by someone else (its parent went): the owner detaches and
    // deletes this site. Nothing of the site may be used after the call. Before the owner holds the site
    // (while the factory makes it) the call does nothing.
    void NotifyWindowGone();

    CWnd* m_pWndOwner;

private:
    WindowGoneCall m_pfnWindowGone = nullptr;
};

// What CWnd::CreateControl received, for the factory.
struct AFX_CONTROL_CREATE_PARAMS {
    const CLSID* pClsid;
    LPCTSTR pszWindowName;
    DWORD dwStyle;
    RECT rect;
    CWnd* pParentWnd; // may be null; a factory that needs a parent window fails then
    UINT nID;
    CFile* pPersist;
    BOOL bStorage;
    BSTR bstrLicKey;
    CWnd* pWndOwner; // the object that will hold the site
};

// Makes the site, or null on failure.
typedef COleControlSite* (*AFX_CONTROL_FACTORY)(const AFX_CONTROL_CREATE_PARAMS& params);

// Registers pfnFactory for clsid (null removes the entry) and returns the factory it replaces, or null.
CLASSLIB_API AFX_CONTROL_FACTORY AfxSetControlFactory(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory);
CLASSLIB_API AFX_CONTROL_FACTORY AfxGetControlFactory(REFCLSID clsid);

// The Web Browser control's class identifier.
CLASSLIB_API extern const CLSID CLSID_QzWebBrowser;
