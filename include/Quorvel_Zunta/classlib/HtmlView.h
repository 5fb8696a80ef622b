// CHtmlView: a view whose window hosts the Web Browser control, filling the view.
//
// Create makes the view's own window (CWnd::Create) and, inside it, the browser control (the class library's
// control factory of the Web Browser class identifier); the browser follows the view's size
// (WM_SIZE, in the view's message map). Navigate hands an address and its options to the browser.
// Without a window, or when the browser could not be made, Navigate does nothing: there is nothing to load
// into, and nothing fails. The other operations read the browser's state; without a browser they answer
// empty values.
//
// Threads: the window thread only (Quorvel_Zunta/classlib/Wnd.h).
#pragma once

#include "Quorvel_Zunta/classlib/Wnd.h"

class CLASSLIB_API CHtmlView : public CWnd {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    virtual ~CHtmlView();

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL DestroyWindow() override;

    // Starts loading lpszURL. dwFlags are the browser's navigation flags; the target frame and headers are
    // passed when not null. Post data is refused (COleDispatchException*, E_NOTIMPL): the class library
    // builds no safe arrays.
    void Navigate(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr,
                  LPCTSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);

    CString GetLocationURL() const;
    CString GetLocationName() const;
    LONG GetReadyState() const; // 0 without a browser
    BOOL GetBusy() const;
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();

    // The browser's window object; its control is null without a browser.
    CWnd* GetBrowserWnd() { return &m_wndBrowser; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();

    CWnd m_wndBrowser; // holds the browser control; its control is null without a browser

    DECLARE_MESSAGE_MAP()
};
