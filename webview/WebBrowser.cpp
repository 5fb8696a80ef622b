#include "webview/WebBrowser.h"

#include "classlib/ControlSite.h"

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
    InvokeHelper(100, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::GoForward() {
    InvokeHelper(101, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::GoHome() {
    InvokeHelper(102, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::GoSearch() {
    InvokeHelper(103, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                           VARIANT* Headers) {
    static const BYTE parms[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(104, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, URL, Flags, TargetFrameName, PostData,
                 Headers);
}

void CWebBrowser::Refresh() {
    InvokeHelper(-550, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::Refresh2(VARIANT* Level) {
    static const BYTE parms[] = VTS_PVARIANT;
    InvokeHelper(105, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, Level);
}

void CWebBrowser::Stop() {
    InvokeHelper(106, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

LPDISPATCH CWebBrowser::get_Application() {
    LPDISPATCH result = nullptr;
    InvokeHelper(200, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH CWebBrowser::get_Parent() {
    LPDISPATCH result = nullptr;
    InvokeHelper(201, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH CWebBrowser::get_Container() {
    LPDISPATCH result = nullptr;
    InvokeHelper(202, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH CWebBrowser::get_Document() {
    LPDISPATCH result = nullptr;
    InvokeHelper(203, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_TopLevelContainer() {
    BOOL result = FALSE;
    InvokeHelper(204, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

CString CWebBrowser::get_Type() {
    CString result;
    InvokeHelper(205, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

LONG CWebBrowser::get_Left() {
    LONG result = 0;
    InvokeHelper(206, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Left(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(206, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

LONG CWebBrowser::get_Top() {
    LONG result = 0;
    InvokeHelper(207, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Top(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(207, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

LONG CWebBrowser::get_Width() {
    LONG result = 0;
    InvokeHelper(208, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Width(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(208, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

LONG CWebBrowser::get_Height() {
    LONG result = 0;
    InvokeHelper(209, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_Height(LONG newValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(209, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

CString CWebBrowser::get_LocationName() {
    CString result;
    InvokeHelper(210, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

CString CWebBrowser::get_LocationURL() {
    CString result;
    InvokeHelper(211, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_Busy() {
    BOOL result = FALSE;
    InvokeHelper(212, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::Quit() {
    InvokeHelper(300, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CWebBrowser::ClientToWindow(LONG* pcx, LONG* pcy) {
    static const BYTE parms[] = VTS_PI4 VTS_PI4;
    InvokeHelper(301, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, pcx, pcy);
}

void CWebBrowser::PutProperty(LPCTSTR Property, VARIANT vtValue) {
    static const BYTE parms[] = VTS_BSTR VTS_VARIANT;
    InvokeHelper(302, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, Property, &vtValue);
}

VARIANT CWebBrowser::GetProperty(LPCTSTR Property) {
    static const BYTE parms[] = VTS_BSTR;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(303, DISPATCH_METHOD, VT_VARIANT, &result, parms, Property);
    return result;
}

CString CWebBrowser::get_Name() {
    CString result;
    InvokeHelper(0, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

LONG CWebBrowser::get_HWND() {
    LONG result = 0;
    InvokeHelper(-515, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

CString CWebBrowser::get_FullName() {
    CString result;
    InvokeHelper(400, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

CString CWebBrowser::get_Path() {
    CString result;
    InvokeHelper(401, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_Visible() {
    BOOL result = FALSE;
    InvokeHelper(402, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Visible(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(402, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_StatusBar() {
    BOOL result = FALSE;
    InvokeHelper(403, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_StatusBar(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(403, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

CString CWebBrowser::get_StatusText() {
    CString result;
    InvokeHelper(404, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

void CWebBrowser::put_StatusText(LPCTSTR lpszNewValue) {
    static const BYTE parms[] = VTS_BSTR;
    InvokeHelper(404, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, lpszNewValue);
}

LONG CWebBrowser::get_ToolBar() {
    LONG result = 0;
    InvokeHelper(405, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void CWebBrowser::put_ToolBar(LONG nNewValue) {
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(405, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, nNewValue);
}

BOOL CWebBrowser::get_MenuBar() {
    BOOL result = FALSE;
    InvokeHelper(406, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_MenuBar(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(406, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_FullScreen() {
    BOOL result = FALSE;
    InvokeHelper(407, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_FullScreen(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(407, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

void CWebBrowser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                            VARIANT* Headers) {
    static const BYTE parms[] = VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(500, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, URL, Flags, TargetFrameName, PostData,
                 Headers);
}

LONG CWebBrowser::QueryStatusWB(LONG cmdID) {
    static const BYTE parms[] = VTS_I4;
    LONG result = 0;
    InvokeHelper(501, DISPATCH_METHOD, VT_I4, &result, parms, cmdID);
    return result;
}

void CWebBrowser::ExecWB(LONG cmdID, LONG cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
    static const BYTE parms[] = VTS_I4 VTS_I4 VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(502, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, cmdID, cmdexecopt, pvaIn, pvaOut);
}

void CWebBrowser::ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) {
    static const BYTE parms[] = VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(503, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, pvaClsid, pvarShow, pvarSize);
}

LONG CWebBrowser::get_ReadyState() {
    LONG result = 0;
    InvokeHelper(-525, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

BOOL CWebBrowser::get_Offline() {
    BOOL result = FALSE;
    InvokeHelper(550, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Offline(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(550, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_Silent() {
    BOOL result = FALSE;
    InvokeHelper(551, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Silent(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(551, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_RegisterAsBrowser() {
    BOOL result = FALSE;
    InvokeHelper(552, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_RegisterAsBrowser(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(552, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_RegisterAsDropTarget() {
    BOOL result = FALSE;
    InvokeHelper(553, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_RegisterAsDropTarget(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(553, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_TheaterMode() {
    BOOL result = FALSE;
    InvokeHelper(554, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_TheaterMode(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(554, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_AddressBar() {
    BOOL result = FALSE;
    InvokeHelper(555, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_AddressBar(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(555, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}

BOOL CWebBrowser::get_Resizable() {
    BOOL result = FALSE;
    InvokeHelper(556, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void CWebBrowser::put_Resizable(BOOL bNewValue) {
    static const BYTE parms[] = VTS_BOOL;
    InvokeHelper(556, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bNewValue);
}
