#include "Quorvel_Zunta/webview/WebBrowser.h"

#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "classlib/internal/ControlSite.h"

namespace {

// Every dispatch member is one CWnd::InvokeHelper call, made here: the member names its dispatch identifier,
// its arguments and, where it has one, its result's type code. A property's get and put also name the
// property's type code, since BOOL and LONG are one C++ type on Linux; a method's parameter-type list
// follows from its arguments' types.

// What a type code stands for: the result slot a member returns, and a property's put argument with its
// parameter-type list.
template <VARTYPE vt>
struct TypeCode;
template <>
struct TypeCode<VT_I4> {
    using Value = LONG;
    using Argument = LONG;
    static constexpr BYTE parms[] = VTS_I4;
};
template <>
struct TypeCode<VT_BOOL> {
    using Value = BOOL;
    using Argument = BOOL;
    static constexpr BYTE parms[] = VTS_BOOL;
};
template <>
struct TypeCode<VT_BSTR> {
    using Value = CString;
    using Argument = LPCTSTR;
    static constexpr BYTE parms[] = VTS_BSTR;
};
template <>
struct TypeCode<VT_DISPATCH> {
    using Value = LPDISPATCH;
};
template <>
struct TypeCode<VT_VARIANT> {
    using Value = VARIANT;
};

// The parameter-type code of a method's argument, by the argument's type. A VARIANT is passed by value.
template <class T>
struct ParamCode;
template <>
struct ParamCode<LONG> {
    static constexpr BYTE value = VTS_I4[0];
};
template <>
struct ParamCode<LPCTSTR> {
    static constexpr BYTE value = VTS_BSTR[0];
};
template <>
struct ParamCode<VARIANT> {
    static constexpr BYTE value = VTS_VARIANT[0];
};
template <>
struct ParamCode<LONG*> {
    static constexpr BYTE value = VTS_PI4[0];
};
template <>
struct ParamCode<VARIANT*> {
    static constexpr BYTE value = VTS_PVARIANT[0];
};

// One zero-terminated list for each list of argument types; none for a method without arguments.
template <class... Args>
struct ParamList {
    static constexpr BYTE parms[] = {ParamCode<Args>::value..., 0};
};
template <>
struct ParamList<> {
    static constexpr const BYTE* parms = nullptr;
};

// What InvokeHelper receives for an argument: the argument itself, or for a VARIANT by value the address of
// the member's own parameter.
template <class T>
T Pass(T arg) {
    return arg;
}
VARIANT* Pass(const VARIANT& arg) {
    return const_cast<VARIANT*>(&arg);
}

// The call of a member without a result.
template <class... Args>
void Invoke(CWnd& wnd, DISPID id, WORD kind, const BYTE* parms, const Args&... args) {
    wnd.InvokeHelper(id, kind, VT_EMPTY, nullptr, parms, Pass(args)...);
}

// The call of a member with a result of type code vt: the member's own slot, empty before the call, is what
// it returns.
template <VARTYPE vt, class... Args>
typename TypeCode<vt>::Value Fetch(CWnd& wnd, DISPID id, WORD kind, const BYTE* parms, const Args&... args) {
    typename TypeCode<vt>::Value result{};
    wnd.InvokeHelper(id, kind, vt, &result, parms, Pass(args)...);
    return result;
}

template <VARTYPE vt = VT_EMPTY, class... Args>
auto Method(CWnd& wnd, DISPID id, const Args&... args) {
    if constexpr (vt == VT_EMPTY) {
        Invoke(wnd, id, DISPATCH_METHOD, ParamList<Args...>::parms, args...);
    } else {
        return Fetch<vt>(wnd, id, DISPATCH_METHOD, ParamList<Args...>::parms, args...);
    }
}

template <VARTYPE vt>
typename TypeCode<vt>::Value Get(CWnd& wnd, DISPID id) {
    return Fetch<vt>(wnd, id, DISPATCH_PROPERTYGET, nullptr);
}

template <VARTYPE vt>
void Put(CWnd& wnd, DISPID id, typename TypeCode<vt>::Argument value) {
    Invoke(wnd, id, DISPATCH_PROPERTYPUT, TypeCode<vt>::parms, value);
}

} // namespace

// Pairs with DECLARE_DYNCREATE in the header. Creating the object from its runtime class needs the
// default constructor, and the second name must stay the real base class or runtime type checks go
// wrong.
IMPLEMENT_DYNCREATE(CWebBrowser, CWnd)

CWebBrowser::CWebBrowser() = default;
// The class adds no data members of its own, so the cleanup is left to CWnd's destructor.
CWebBrowser::~CWebBrowser() = default;

// Returns a reference to a shared constant, so nothing is copied or freed. Both Create overloads
// take their class identifier from here.
const CLSID& CWebBrowser::GetClsid() {
    return CLSID_QzWebBrowser;
}

// Passes no saved state and no licence key. A null parent, or a parent object that has no window
// yet, gives zero rather than an exception. After DestroyWindow the same object can be created
// again.
BOOL CWebBrowser::Create(LPCTSTR /*lpszClassName*/, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* /*pContext*/) {
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID, nullptr, FALSE, nullptr);
}

// With its last three arguments left at their defaults, this makes the same CreateControl call as
// the overload above. The overloads are told apart by the second argument: text there selects the
// other one, a style selects this one.
BOOL CWebBrowser::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                         CFile* pPersist, BOOL bStorage, BSTR bstrLicKey) {
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage,
                         bstrLicKey);
}

void CWebBrowser::GoBack() {
    Method(*this, WebBrowserDispid::GoBack);
}

void CWebBrowser::GoForward() {
    Method(*this, WebBrowserDispid::GoForward);
}

void CWebBrowser::GoHome() {
    Method(*this, WebBrowserDispid::GoHome);
}

void CWebBrowser::GoSearch() {
    Method(*this, WebBrowserDispid::GoSearch);
}

void CWebBrowser::Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                           VARIANT* Headers) {
    Method(*this, WebBrowserDispid::Navigate, URL, Flags, TargetFrameName, PostData, Headers);
}

void CWebBrowser::Refresh() {
    Method(*this, WebBrowserDispid::Refresh);
}

void CWebBrowser::Refresh2(VARIANT* Level) {
    Method(*this, WebBrowserDispid::Refresh2, Level);
}

void CWebBrowser::Stop() {
    Method(*this, WebBrowserDispid::Stop);
}

LPDISPATCH CWebBrowser::get_Application() {
    return Get<VT_DISPATCH>(*this, WebBrowserDispid::Application);
}

LPDISPATCH CWebBrowser::get_Parent() {
    return Get<VT_DISPATCH>(*this, WebBrowserDispid::Parent);
}

LPDISPATCH CWebBrowser::get_Container() {
    return Get<VT_DISPATCH>(*this, WebBrowserDispid::Container);
}

LPDISPATCH CWebBrowser::get_Document() {
    return Get<VT_DISPATCH>(*this, WebBrowserDispid::Document);
}

BOOL CWebBrowser::get_TopLevelContainer() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::TopLevelContainer);
}

CString CWebBrowser::get_Type() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::Type);
}

LONG CWebBrowser::get_Left() {
    return Get<VT_I4>(*this, WebBrowserDispid::Left);
}

void CWebBrowser::put_Left(LONG newValue) {
    Put<VT_I4>(*this, WebBrowserDispid::Left, newValue);
}

LONG CWebBrowser::get_Top() {
    return Get<VT_I4>(*this, WebBrowserDispid::Top);
}

void CWebBrowser::put_Top(LONG newValue) {
    Put<VT_I4>(*this, WebBrowserDispid::Top, newValue);
}

LONG CWebBrowser::get_Width() {
    return Get<VT_I4>(*this, WebBrowserDispid::Width);
}

void CWebBrowser::put_Width(LONG newValue) {
    Put<VT_I4>(*this, WebBrowserDispid::Width, newValue);
}

LONG CWebBrowser::get_Height() {
    return Get<VT_I4>(*this, WebBrowserDispid::Height);
}

void CWebBrowser::put_Height(LONG newValue) {
    Put<VT_I4>(*this, WebBrowserDispid::Height, newValue);
}

CString CWebBrowser::get_LocationName() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::LocationName);
}

CString CWebBrowser::get_LocationURL() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::LocationURL);
}

BOOL CWebBrowser::get_Busy() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::Busy);
}

void CWebBrowser::Quit() {
    Method(*this, WebBrowserDispid::Quit);
}

void CWebBrowser::ClientToWindow(LONG* pcx, LONG* pcy) {
    Method(*this, WebBrowserDispid::ClientToWindow, pcx, pcy);
}

void CWebBrowser::PutProperty(LPCTSTR Property, VARIANT vtValue) {
    Method(*this, WebBrowserDispid::PutProperty, Property, vtValue);
}

VARIANT CWebBrowser::GetProperty(LPCTSTR Property) {
    return Method<VT_VARIANT>(*this, WebBrowserDispid::GetProperty, Property);
}

CString CWebBrowser::get_Name() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::Name);
}

LONG CWebBrowser::get_HWND() {
    return Get<VT_I4>(*this, WebBrowserDispid::HWND);
}

CString CWebBrowser::get_FullName() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::FullName);
}

CString CWebBrowser::get_Path() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::Path);
}

BOOL CWebBrowser::get_Visible() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::Visible);
}

void CWebBrowser::put_Visible(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::Visible, bNewValue);
}

BOOL CWebBrowser::get_StatusBar() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::StatusBar);
}

void CWebBrowser::put_StatusBar(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::StatusBar, bNewValue);
}

CString CWebBrowser::get_StatusText() {
    return Get<VT_BSTR>(*this, WebBrowserDispid::StatusText);
}

void CWebBrowser::put_StatusText(LPCTSTR lpszNewValue) {
    Put<VT_BSTR>(*this, WebBrowserDispid::StatusText, lpszNewValue);
}

LONG CWebBrowser::get_ToolBar() {
    return Get<VT_I4>(*this, WebBrowserDispid::ToolBar);
}

void CWebBrowser::put_ToolBar(LONG nNewValue) {
    Put<VT_I4>(*this, WebBrowserDispid::ToolBar, nNewValue);
}

BOOL CWebBrowser::get_MenuBar() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::MenuBar);
}

void CWebBrowser::put_MenuBar(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::MenuBar, bNewValue);
}

BOOL CWebBrowser::get_FullScreen() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::FullScreen);
}

void CWebBrowser::put_FullScreen(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::FullScreen, bNewValue);
}

void CWebBrowser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                            VARIANT* Headers) {
    Method(*this, WebBrowserDispid::Navigate2, URL, Flags, TargetFrameName, PostData, Headers);
}

LONG CWebBrowser::QueryStatusWB(LONG cmdID) {
    return Method<VT_I4>(*this, WebBrowserDispid::QueryStatusWB, cmdID);
}

void CWebBrowser::ExecWB(LONG cmdID, LONG cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
    Method(*this, WebBrowserDispid::ExecWB, cmdID, cmdexecopt, pvaIn, pvaOut);
}

void CWebBrowser::ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) {
    Method(*this, WebBrowserDispid::ShowBrowserBar, pvaClsid, pvarShow, pvarSize);
}

LONG CWebBrowser::get_ReadyState() {
    return Get<VT_I4>(*this, WebBrowserDispid::ReadyState);
}

BOOL CWebBrowser::get_Offline() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::Offline);
}

void CWebBrowser::put_Offline(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::Offline, bNewValue);
}

BOOL CWebBrowser::get_Silent() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::Silent);
}

void CWebBrowser::put_Silent(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::Silent, bNewValue);
}

BOOL CWebBrowser::get_RegisterAsBrowser() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::RegisterAsBrowser);
}

void CWebBrowser::put_RegisterAsBrowser(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::RegisterAsBrowser, bNewValue);
}

BOOL CWebBrowser::get_RegisterAsDropTarget() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::RegisterAsDropTarget);
}

void CWebBrowser::put_RegisterAsDropTarget(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::RegisterAsDropTarget, bNewValue);
}

BOOL CWebBrowser::get_TheaterMode() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::TheaterMode);
}

void CWebBrowser::put_TheaterMode(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::TheaterMode, bNewValue);
}

BOOL CWebBrowser::get_AddressBar() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::AddressBar);
}

void CWebBrowser::put_AddressBar(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::AddressBar, bNewValue);
}

BOOL CWebBrowser::get_Resizable() {
    return Get<VT_BOOL>(*this, WebBrowserDispid::Resizable);
}

void CWebBrowser::put_Resizable(BOOL bNewValue) {
    Put<VT_BOOL>(*this, WebBrowserDispid::Resizable, bNewValue);
}
