#include "Quorvel_Zunta/webview/WebBrowser.h"

#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "classlib/internal/ControlSite.h"

IMPLEMENT_DYNCREATE(CWebBrowser, CWnd)

CWebBrowser::CWebBrowser() = default;
CWebBrowser::~CWebBrowser() = default;

const CLSID& CWebBrowser::GetClsid() {
    return CLSID_QzWebBrowser;
}

BOOL CWebBrowser::Create(LPCTSTR /*lpszClassName*/, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* /*pContext*/) {
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID, nullptr, FALSE, nullptr);
}

BOOL CWebBrowser::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                         CFile* pPersist, BOOL bStorage, BSTR bstrLicKey) {
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage,
                         bstrLicKey);
}

// The dispatch members: one call each, with the browser interface's dispatch identifier, kind, result type
// and argument types.

void CWebBrowser::GoBack() {
    InvokeHelper(WebBrowserDispid::GoBack, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::GoForward() {
    InvokeHelper(WebBrowserDispid::GoForward, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::GoHome() {
    InvokeHelper(WebBrowserDispid::GoHome, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::GoSearch() {
    InvokeHelper(WebBrowserDispid::GoSearch, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                           VARIANT* Headers) {
    static const BYTE parms[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(WebBrowserDispid::Navigate, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, URL, Flags,
                 TargetFrameName, PostData, Headers);
}

void CWebBrowser::Refresh() {
    InvokeHelper(WebBrowserDispid::Refresh, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::Refresh2(VARIANT* Level) {
    static const BYTE parms[] = VTS_PVARIANT;
    InvokeHelper(WebBrowserDispid::Refresh2, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, Level);
}

void CWebBrowser::Stop() {
    InvokeHelper(WebBrowserDispid::Stop, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

LPDISPATCH CWebBrowser::get_Application() {
    LPDISPATCH result = nullptr;
    InvokeHelper(WebBrowserDispid::Application, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH CWebBrowser::get_Parent() {
    LPDISPATCH result = nullptr;
    InvokeHelper(WebBrowserDispid::Parent, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH CWebBrowser::get_Container() {
    LPDISPATCH result = nullptr;
    InvokeHelper(WebBrowserDispid::Container, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH CWebBrowser::get_Document() {
    LPDISPATCH result = nullptr;
    InvokeHelper(WebBrowserDispid::Document, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_TopLevelContainer() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::TopLevelContainer, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

CString CWebBrowser::get_Type() {
    CString result;
    InvokeHelper(WebBrowserDispid::Type, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

LONG CWebBrowser::get_Left() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::Left, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Left(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(WebBrowserDispid::Left, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

LONG CWebBrowser::get_Top() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::Top, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Top(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(WebBrowserDispid::Top, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

LONG CWebBrowser::get_Width() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::Width, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Width(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(WebBrowserDispid::Width, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

LONG CWebBrowser::get_Height() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::Height, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Height(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(WebBrowserDispid::Height, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

CString CWebBrowser::get_LocationName() {
    CString result;
    InvokeHelper(WebBrowserDispid::LocationName, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

CString CWebBrowser::get_LocationURL() {
    CString result;
    InvokeHelper(WebBrowserDispid::LocationURL, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_Busy() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::Busy, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::Quit() {
    InvokeHelper(WebBrowserDispid::Quit, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::ClientToWindow(LONG* pcx, LONG* pcy) {
    static const BYTE parms[] = VTS_PI4 VTS_PI4;
    InvokeHelper(WebBrowserDispid::ClientToWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, pcx, pcy);
}

void CWebBrowser::PutProperty(LPCTSTR Property, VARIANT vtValue) {
    static const BYTE parms[] = VTS_BSTR VTS_VARIANT;
    InvokeHelper(WebBrowserDispid::PutProperty, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, Property,
                 &vtValue);
}

VARIANT CWebBrowser::GetProperty(LPCTSTR Property) {
    static const BYTE parms[] = VTS_BSTR;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(WebBrowserDispid::GetProperty, DISPATCH_METHOD, VT_VARIANT, &result, parms, Property);
    return result;
}

CString CWebBrowser::get_Name() {
    CString result;
    InvokeHelper(WebBrowserDispid::Name, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

LONG CWebBrowser::get_HWND() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::HWND, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

CString CWebBrowser::get_FullName() {
    CString result;
    InvokeHelper(WebBrowserDispid::FullName, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

CString CWebBrowser::get_Path() {
    CString result;
    InvokeHelper(WebBrowserDispid::Path, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_Visible() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::Visible, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Visible(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::Visible, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_StatusBar() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::StatusBar, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_StatusBar(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::StatusBar, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

CString CWebBrowser::get_StatusText() {
    CString result;
    InvokeHelper(WebBrowserDispid::StatusText, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

void CWebBrowser::put_StatusText(LPCTSTR lpszNewValue) {
    static const BYTE parms[] = VTS_BSTR;
    InvokeHelper(WebBrowserDispid::StatusText, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, lpszNewValue);
}

LONG CWebBrowser::get_ToolBar() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::ToolBar, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_ToolBar(LONG nNewValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(WebBrowserDispid::ToolBar, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, nNewValue);
}

BOOL CWebBrowser::get_MenuBar() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::MenuBar, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_MenuBar(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::MenuBar, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_FullScreen() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::FullScreen, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_FullScreen(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::FullScreen, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

void CWebBrowser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                            VARIANT* Headers) {
    static const BYTE parms[] = VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(WebBrowserDispid::Navigate2, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, URL, Flags,
                 TargetFrameName, PostData, Headers);
}

LONG CWebBrowser::QueryStatusWB(LONG cmdID) {
    static const BYTE parms[] = VTS_I4;
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::QueryStatusWB, DISPATCH_METHOD, VT_I4, &result, parms, cmdID);
    return result;
}

void CWebBrowser::ExecWB(LONG cmdID, LONG cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
    static const BYTE parms[] = VTS_I4 VTS_I4 VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(WebBrowserDispid::ExecWB, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, cmdID, cmdexecopt,
                 pvaIn, pvaOut);
}

void CWebBrowser::ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) {
    static const BYTE parms[] = VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(WebBrowserDispid::ShowBrowserBar, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, pvaClsid,
                 pvarShow, pvarSize);
}

LONG CWebBrowser::get_ReadyState() {
    LONG result = 0;
    InvokeHelper(WebBrowserDispid::ReadyState, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_Offline() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::Offline, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Offline(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::Offline, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_Silent() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::Silent, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Silent(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::Silent, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_RegisterAsBrowser() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::RegisterAsBrowser, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_RegisterAsBrowser(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::RegisterAsBrowser, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms,
                 bNewValue);
}

BOOL CWebBrowser::get_RegisterAsDropTarget() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::RegisterAsDropTarget, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_RegisterAsDropTarget(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::RegisterAsDropTarget, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms,
                 bNewValue);
}

BOOL CWebBrowser::get_TheaterMode() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::TheaterMode, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_TheaterMode(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::TheaterMode, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_AddressBar() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::AddressBar, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_AddressBar(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::AddressBar, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_Resizable() {
    BOOL result = FALSE;
    InvokeHelper(WebBrowserDispid::Resizable, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Resizable(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(WebBrowserDispid::Resizable, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}
