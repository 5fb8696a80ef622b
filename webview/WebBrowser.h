// CWebBrowser: a window object that hosts the platform's Web Browser control as a child window and drives it
// through the control's dispatch interface.
//
// Each dispatch member is exactly one CWnd::InvokeHelper call with the browser interface's dispatch
// identifier; the wrapper tests no argument, fills in no default and keeps nothing between calls. A failed
// call, or a call before Create succeeded or after the window has gone, throws COleDispatchException*; a
// failed allocation throws CMemoryException*. Interface pointers that a member returns carry the reference
// the control gave (the caller releases it); GetProperty's variant belongs to the caller.
//
// Threads: the window thread only (classlib/Wnd.h). The object owns its window; the parent window object
// must outlive it or destroy it first.
#pragma once

#include "classlib/File.h"
#include "classlib/Wnd.h"
#include "platform/ModuleExport.h"

class QUORVEL_ZUNTA_API CWebBrowser : public CWnd {
    DECLARE_DYNCREATE(CWebBrowser)
public:
    CWebBrowser();
    virtual ~CWebBrowser();

    // The Web Browser control's class identifier, {8856F961-340A-11D0-A96B-00C04FD705A2}: one record.
    static const CLSID& GetClsid();

    // Creates the control (the class name and the context are not used).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // Creates the control, initialised from a persistence stream when one is given.
    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                CFile* pPersist = nullptr, BOOL bStorage = FALSE, BSTR bstrLicKey = nullptr);

    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers);
    void Refresh();
    void Refresh2(VARIANT* Level);
    void Stop();
    LPDISPATCH get_Application();
    LPDISPATCH get_Parent();
    LPDISPATCH get_Container();
    LPDISPATCH get_Document();
    BOOL get_TopLevelContainer();
    CString get_Type();
    LONG get_Left();
    void put_Left(LONG newValue);
    LONG get_Top();
    void put_Top(LONG newValue);
    LONG get_Width();
    void put_Width(LONG newValue);
    LONG get_Height();
    void put_Height(LONG newValue);
    CString get_LocationName();
    CString get_LocationURL();
    BOOL get_Busy();
    void Quit();
    void ClientToWindow(LONG* pcx, LONG* pcy);
    void PutProperty(LPCTSTR Property, VARIANT vtValue);
    VARIANT GetProperty(LPCTSTR Property);
    CString get_Name();
    LONG get_HWND();
    CString get_FullName();
    CString get_Path();
    BOOL get_Visible();
    void put_Visible(BOOL bNewValue);
    BOOL get_StatusBar();
    void put_StatusBar(BOOL bNewValue);
    CString get_StatusText();
    void put_StatusText(LPCTSTR lpszNewValue);
    LONG get_ToolBar();
    void put_ToolBar(LONG nNewValue);
    BOOL get_MenuBar();
    void put_MenuBar(BOOL bNewValue);
    BOOL get_FullScreen();
    void put_FullScreen(BOOL bNewValue);
    void Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                   VARIANT* Headers);
    LONG QueryStatusWB(LONG cmdID);
    void ExecWB(LONG cmdID, LONG cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut);
    void ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize);
    LONG get_ReadyState();
    BOOL get_Offline();
    void put_Offline(BOOL bNewValue);
    BOOL get_Silent();
    void put_Silent(BOOL bNewValue);
    BOOL get_RegisterAsBrowser();
    void put_RegisterAsBrowser(BOOL bNewValue);
    BOOL get_RegisterAsDropTarget();
    void put_RegisterAsDropTarget(BOOL bNewValue);
    BOOL get_TheaterMode();
    void put_TheaterMode(BOOL bNewValue);
    BOOL get_AddressBar();
    void put_AddressBar(BOOL bNewValue);
    BOOL get_Resizable();
    void put_Resizable(BOOL bNewValue);
};
