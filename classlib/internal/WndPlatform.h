// Internal: what each target's window layer (Wnd_gtk.cpp over GTK 3, Wnd_win32.cpp over Win32) does for
// CWnd. Not part of the class library's interface.
#pragma once

#include "Quorvel_Zunta/classlib/Wnd.h"
#include "classlib/internal/ControlSite.h"

#include <cstdarg>

class CWndPlatform {
public:
    // Makes pWnd's plain window: a child of pParent's window, or a top-level frame when pParent has none.
    // On success m_hWnd is set and WM_CREATE has been dispatched.
    static BOOL Create(CWnd* pWnd, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParent);
    // Destroys pWnd's plain window; the layer calls pWnd->OnWindowGone() once the window has gone.
    static void Destroy(CWnd* pWnd);
    // Releases the layer's record of a window that has gone.
    static void Forget(CWnd* pWnd);
    static BOOL Enable(const CWnd* pWnd, BOOL bEnable);
    static BOOL IsEnabled(const CWnd* pWnd);
    static BOOL Show(const CWnd* pWnd, BOOL bShow);
    static BOOL IsVisible(const CWnd* pWnd);
    static void Move(CWnd* pWnd, const RECT& rect);
    static RECT GetRect(const CWnd* pWnd);
    static LRESULT DefWindowProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static CWnd* FromHandle(HWND hWnd);
    // The target's own way of hosting a class that has no factory (Windows: OLE); null when there is none.
    static COleControlSite* CreateDefaultControl(const AFX_CONTROL_CREATE_PARAMS& params);

    // Access for the layers to CWnd's protected members.
    static LRESULT Dispatch(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return pWnd->WindowProc(message, wParam, lParam);
    }
    static void*& PlatformRecord(CWnd* pWnd) { return pWnd->m_pPlatform; }
    static void* PlatformRecord(const CWnd* pWnd) { return pWnd->m_pPlatform; }
};

// The invocation behind CWnd::InvokeHelper, for any dispatch interface.
void AfxInvokeHelperV(IDispatch* pDispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, va_list argList);

// The built-in entries of the control factory table: each target's layer defines AfxRegisterBuiltInControls
// (called once, before the table is first used) and calls AfxRegisterBuiltInControl from it.
void AfxRegisterBuiltInControls();
void AfxRegisterBuiltInControl(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory);
