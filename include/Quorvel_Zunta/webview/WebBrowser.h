/// @file
/// CWebBrowser: the Web Browser control, one dispatch call per member.
///
/// @class CWebBrowser
/// A window object that hosts the platform's Web Browser control as a child window and drives it through
/// the control's dispatch interface.
///
/// Each dispatch member is exactly one CWnd::InvokeHelper call with the browser interface's dispatch
/// identifier; the wrapper tests no argument, fills in no default and keeps nothing between calls. A failed
/// call, or a call before Create succeeded or after the window has gone, throws COleDispatchException*; a
/// failed allocation throws CMemoryException*. Interface pointers that a member returns carry the reference
/// the control gave (the caller releases it); GetProperty's variant belongs to the caller.
///
/// Threads: the window thread only (Quorvel_Zunta/classlib/Wnd.h). The object owns its window; the parent
/// window object must outlive it or destroy it first.
///
/// What the Linux control answers to each member, and where it differs from the Windows one, is in
/// platform/README.md.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/classlib/File.h"
#include "Quorvel_Zunta/classlib/Wnd.h"

class QUORVEL_ZUNTA_API CWebBrowser : public CWnd {
    DECLARE_DYNCREATE(CWebBrowser)
public:
    /// A window object without window: Create makes the control.
    CWebBrowser();
    /// Destroys the control's window if it still exists.
    virtual ~CWebBrowser();

    /// The Web Browser control's class identifier, {8856F961-340A-11D0-A96B-00C04FD705A2}: one record.
    static const CLSID& GetClsid();

    /// Creates the control (the class name and the context are not used).
    ///
    /// @param lpszClassName not used
    /// @param lpszWindowName the window's text
    /// @param dwStyle the window styles (WS_CHILD | WS_VISIBLE for a view inside its parent)
    /// @param rect the control's place in the parent's client area
    /// @param pParentWnd the parent window; it outlives the control or destroys it first
    /// @param nID the child window identifier
    /// @param pContext not used
    /// @return nonzero when the control was made; zero when it could not be (on Linux: no display)
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    /// Creates the control, initialised from a persistence stream when one is given.
    ///
    /// @param lpszWindowName the window's text
    /// @param dwStyle the window styles
    /// @param rect the control's place in the parent's client area
    /// @param pParentWnd the parent window
    /// @param nID the child window identifier
    /// @param pPersist the control's saved state, or null
    /// @param bStorage whether pPersist holds a storage rather than a stream
    /// @param bstrLicKey the control's licence key, or null
    /// @return nonzero when the control was made
    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                CFile* pPersist = nullptr, BOOL bStorage = FALSE, BSTR bstrLicKey = nullptr);

    /// @name Navigation
    ///@{
    void GoBack();    ///< Loads the previous page of the history.
    void GoForward(); ///< Loads the next page of the history.
    void GoHome();    ///< Loads the home page.
    void GoSearch();  ///< Loads the search page.
    /// Loads URL; the variants are the control's optional arguments (null: not given).
    void Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers);
    void Refresh();                ///< Reloads the page.
    void Refresh2(VARIANT* Level); ///< Reloads the page at a refresh level (3: completely, past the cache).
    void Stop();                   ///< Stops the load in progress.
    ///@}
    /// @name The control and its place
    ///@{
    LPDISPATCH get_Application();   ///< The automation object of the application (a reference to release).
    LPDISPATCH get_Parent();        ///< The control's parent object (a reference to release).
    LPDISPATCH get_Container();     ///< The control's container (a reference to release).
    LPDISPATCH get_Document();      ///< The loaded document's automation object (a reference to release).
    BOOL get_TopLevelContainer();   ///< Whether the control is the top-level container.
    CString get_Type();             ///< The type of the loaded document.
    LONG get_Left();                ///< The control's left edge in its container.
    void put_Left(LONG newValue);   ///< Moves the control's left edge.
    LONG get_Top();                 ///< The control's top edge in its container.
    void put_Top(LONG newValue);    ///< Moves the control's top edge.
    LONG get_Width();               ///< The control's width.
    void put_Width(LONG newValue);  ///< Sets the control's width.
    LONG get_Height();              ///< The control's height.
    void put_Height(LONG newValue); ///< Sets the control's height.
    ///@}
    /// @name The page
    ///@{
    CString get_LocationName(); ///< The loaded page's title.
    CString get_LocationURL();  ///< The loaded (or failed) page's address.
    BOOL get_Busy();            ///< Whether a load is in progress.
    ///@}
    /// @name Application members
    ///@{
    void Quit();                                         ///< Asks the application to end.
    void ClientToWindow(LONG* pcx, LONG* pcy);           ///< Turns a client size into the window's size.
    void PutProperty(LPCTSTR Property, VARIANT vtValue); ///< Stores a named property (a copy of the variant).
    VARIANT GetProperty(LPCTSTR Property);     ///< A named property; the variant belongs to the caller.
    CString get_Name();                        ///< The control's name.
    LONG get_HWND();                           ///< The control's window handle, as a number.
    CString get_FullName();                    ///< The application's full path.
    CString get_Path();                        ///< The application's folder.
    BOOL get_Visible();                        ///< Whether the control is shown.
    void put_Visible(BOOL bNewValue);          ///< Shows or hides the control.
    BOOL get_StatusBar();                      ///< Whether the status bar is shown.
    void put_StatusBar(BOOL bNewValue);        ///< Shows or hides the status bar.
    CString get_StatusText();                  ///< The status text (on Linux: a failed load's description).
    void put_StatusText(LPCTSTR lpszNewValue); ///< Sets the status text.
    LONG get_ToolBar();                        ///< The tool bar setting.
    void put_ToolBar(LONG nNewValue);          ///< Sets the tool bar setting.
    BOOL get_MenuBar();                        ///< Whether the menu bar is shown.
    void put_MenuBar(BOOL bNewValue);          ///< Shows or hides the menu bar.
    BOOL get_FullScreen();                     ///< Whether the full-screen mode is on.
    void put_FullScreen(BOOL bNewValue);       ///< Sets the full-screen mode.
    ///@}
    /// @name Browser members
    ///@{

    /// Loads the address in the URL variant; the other variants are the control's optional arguments (null:
    /// not given).
    void Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                   VARIANT* Headers);
    LONG QueryStatusWB(LONG cmdID); ///< The support and state flags of a command.
    /// Runs a command with its options, input and output variants.
    void ExecWB(LONG cmdID, LONG cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut);
    /// Shows or hides a browser bar.
    void ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize);
    LONG get_ReadyState();                         ///< 0 before the first load, 4 once a load has ended.
    BOOL get_Offline();                            ///< Whether the control works offline.
    void put_Offline(BOOL bNewValue);              ///< Sets the offline mode.
    BOOL get_Silent();                             ///< Whether dialogs are suppressed.
    void put_Silent(BOOL bNewValue);               ///< Sets the silent mode.
    BOOL get_RegisterAsBrowser();                  ///< Whether the control is registered as a browser.
    void put_RegisterAsBrowser(BOOL bNewValue);    ///< Sets the browser registration.
    BOOL get_RegisterAsDropTarget();               ///< Whether the control is registered as a drop target.
    void put_RegisterAsDropTarget(BOOL bNewValue); ///< Sets the drop-target registration.
    BOOL get_TheaterMode();                        ///< Whether the theater mode is on.
    void put_TheaterMode(BOOL bNewValue);          ///< Sets the theater mode.
    BOOL get_AddressBar();                         ///< Whether the address bar is shown.
    void put_AddressBar(BOOL bNewValue);           ///< Shows or hides the address bar.
    BOOL get_Resizable();                          ///< Whether the window may be resized.
    void put_Resizable(BOOL bNewValue);            ///< Sets whether the window may be resized.
    ///@}
};
