// The Web Browser control on Linux: the dispatch identifiers of the browser interface that WebKit can serve,
// and the properties and modes the control stores for the host (classlib/internal/WebKitSite_gtk.h).
// Everything else answers DISP_E_MEMBERNOTFOUND.
#include "classlib/internal/WebKitSite_gtk.h"

#include <algorithm>
#include <cstring>

using namespace qz::dispatch_internal;

namespace qz::webkit_internal {

// Turns automation calls on the browser object into WebKit calls or into reads and writes of the
// site's own state. A call enters through CBrowserDispatch, which passes it to the site while one
// is attached; the site's Invoke picks the member by identifier and checks whether it is called as
// a method, a get or a put before reading arguments. Navigation members only start work and
// return, so the host follows progress through ReadyState, Busy and the location members. Editing,
// zoom, property and position requests are answered at once by the helpers here. The factory at
// the end connects the control's class identifier to a new site.
HRESULT CWebKitSite::Position(LONG RECT::*near, LONG RECT::*far, bool isOrigin, WORD flags, DISPPARAMS* p,
                              VARIANT* r) {
    if (IsPut(flags)) {
        LONG value = 0;
        if (!GetLong(Arg(p, 0), value)) {
            return DISP_E_TYPEMISMATCH;
        }
        // Works on a copy, so m_rect changes only through MoveWindow, together with the widget.
        RECT rect = m_rect;
        if (isOrigin) {
            // Moving an origin keeps the size: with left 10 and right 110, putting Left 30 gives
            // extent 100 and right 130. Putting Width 50 on the same rectangle takes the other
            // branch and gives left 10, right 60.
            const LONG extent = rect.*far - rect.*near;
            rect.*near = value;
            rect.*far = value + extent;
        } else {
            rect.*far = rect.*near + value;
        }
        MoveWindow(rect);
        return S_OK;
    }
    if (IsGet(flags)) {
        return ReturnLong(r, isOrigin ? m_rect.*near : m_rect.*far - m_rect.*near);
    }
    return DISP_E_MEMBERNOTFOUND;
}

// Linear search with an exact, case-sensitive match. The pointer refers into m_properties, so it
// holds only until the next property is added.
VARIANT* CWebKitSite::FindProperty(const std::u16string& name) {
    for (auto& property : m_properties) {
        if (property.first == name) {
            return &property.second;
        }
    }
    return nullptr;
}

// Stores a deep copy of the value under the name, replacing an earlier value of the same name, so
// names stay unique in the list. The site owns the stored variants and clears them in its
// destructor.
HRESULT CWebKitSite::PutProperty(DISPPARAMS* p) {
    std::string name;
    const VARIANT* value = Arg(p, 1);
    if (!GetText(Arg(p, 0), name) || !value) {
        return DISP_E_TYPEMISMATCH;
    }
    const std::u16string key = Wide(name);
    VARIANT copy;
    VariantInit(&copy);
    // Copied before the old value is touched, so a failed copy leaves the stored property as it
    // was.
    const HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) {
        return hr;
    }
    if (VARIANT* existing = FindProperty(key)) {
        // Frees what the old value held; the plain assignment that follows then hands the
        // ownership of the copy to the slot, which is why the copy is not cleared here.
        VariantClear(existing);
        *existing = copy;
    } else {
        m_properties.emplace_back(key, copy);
    }
    return S_OK;
}

// A name that was never put is no error: the result stays VT_EMPTY and the call succeeds. The
// caller gets its own copy and must clear it.
HRESULT CWebKitSite::GetProperty(DISPPARAMS* p, VARIANT* r) {
    std::string name;
    if (!GetText(Arg(p, 0), name)) {
        return DISP_E_TYPEMISMATCH;
    }
    // A caller that wants no result still has its name argument checked first.
    if (!r) {
        return S_OK;
    }
    VariantInit(r);
    const VARIANT* value = FindProperty(Wide(name));
    return value ? VariantCopy(r, value) : S_OK;
}

// Maps a command to WebKit's editing command name, and leaves the name untouched when it returns
// false. ExecWB and Supported both ask here, so a command added here is at once executed and
// reported as supported.
bool CWebKitSite::EditingCommand(LONG cmd, const char*& name) {
    switch (cmd) {
    case OLECMDID_CUT:
        name = WEBKIT_EDITING_COMMAND_CUT;
        return true;
    case OLECMDID_COPY:
        name = WEBKIT_EDITING_COMMAND_COPY;
        return true;
    case OLECMDID_PASTE:
        name = WEBKIT_EDITING_COMMAND_PASTE;
        return true;
    case OLECMDID_UNDO:
        name = WEBKIT_EDITING_COMMAND_UNDO;
        return true;
    case OLECMDID_REDO:
        name = WEBKIT_EDITING_COMMAND_REDO;
        return true;
    case OLECMDID_SELECTALL:
        name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
        return true;
    default:
        return false;
    }
}

// The commands outside EditingCommand must match the cases in the switch of ExecWB, or
// QueryStatusWB would promise something that ExecWB turns down. Only the command number counts,
// not the state of the page: Undo is reported even when there is nothing to undo.
bool CWebKitSite::Supported(LONG cmd) {
    const char* name = nullptr;
    return EditingCommand(cmd, name) || cmd == OLECMDID_REFRESH || cmd == OLECMDID_STOP ||
           cmd == OLECMDID_ZOOM || cmd == OLECMDID_OPTICAL_ZOOM;
}

HRESULT CWebKitSite::ExecWB(DISPPARAMS* p) {
    LONG cmd = 0;
    if (!GetLong(Arg(p, 0), cmd)) {
        return DISP_E_TYPEMISMATCH;
    }
    // Arguments are taken in the order of the member's signature: 0 is the command, 2 the input
    // value and 3 the output. Argument 1, the execution option, is not read.
    VARIANT* in = Arg(p, 2);
    VARIANT* out = Arg(p, 3);
    const char* editing = nullptr;
    if (EditingCommand(cmd, editing)) {
        webkit_web_view_execute_editing_command(m_view, editing);
        return S_OK;
    }
    switch (cmd) {
    case OLECMDID_REFRESH:
        return Reload(false);
    case OLECMDID_STOP:
        return StopLoading();
    // Zoom in percent. The input is applied before the output is read, so one call can set and
    // read back; without an input it only reads.
    case OLECMDID_OPTICAL_ZOOM: {
        LONG percent = 0;
        if (!Missing(in)) {
            if (!GetLong(in, percent) || percent < 10 || percent > 1000) {
                return E_INVALIDARG;
            }
            webkit_web_view_set_zoom_level(m_view, percent / 100.0);
        }
        if (out && !(out->vt & VT_BYREF)) {
            VariantClear(out);
            out->vt = VT_I4;
            // Adding 0.5 rounds to the nearest percent before the cast cuts the fraction: a level
            // of 1.25 gives 125.5 and so 125, and a level stored slightly below 1.1 still gives
            // 110.
            out->lVal = static_cast<LONG>(webkit_web_view_get_zoom_level(m_view) * 100.0 + 0.5);
        }
        return S_OK;
    }
    // Zoom in five steps, 0 to 4, which index kZoomSteps; the range check keeps the index inside
    // them.
    case OLECMDID_ZOOM: {
        LONG step = 0;
        if (!Missing(in)) {
            if (!GetLong(in, step) || step < 0 || step > 4) {
                return E_INVALIDARG;
            }
            webkit_web_view_set_zoom_level(m_view, kZoomSteps[step]);
        }
        if (out && !(out->vt & VT_BYREF)) {
            const double zoom = webkit_web_view_get_zoom_level(m_view);
            // The level may lie between two steps, since the optical zoom sets it freely, so the
            // step with the smallest distance is reported. The comparison is strict, so on a tie
            // the lower step wins.
            LONG nearest = 0;
            for (LONG i = 1; i < 5; ++i) {
                if (std::abs(kZoomSteps[i] - zoom) < std::abs(kZoomSteps[nearest] - zoom)) {
                    nearest = i;
                }
            }
            VariantClear(out);
            out->vt = VT_I4;
            out->lVal = nearest;
        }
        return S_OK;
    }
    default:
        return OLECMDERR_E_NOTSUPPORTED;
    }
}

// The resource and its response can each be null before a page has loaded, so every link is
// checked and a gap gives an empty text. A failed load also gives an empty text, so that the type
// of a page still in the view is not reported for it.
std::string CWebKitSite::MimeType() {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const gchar* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return type && !m_failed ? type : "";
}

// Each case checks the kind of call first and answers DISP_E_MEMBERNOTFOUND for a kind the member
// does not have; only then are arguments converted, with DISP_E_TYPEMISMATCH for a wrong one.
HRESULT CWebKitSite::Invoke(DISPID id, WORD flags, DISPPARAMS* p, VARIANT* r) {
    const bool method = IsMethod(flags);
    switch (id) {
    case WebBrowserDispid::GoBack:
    case WebBrowserDispid::GoForward:
        return method ? History(id == WebBrowserDispid::GoBack) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::GoHome:
        return method ? NavigateTo("about:blank", nullptr) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Navigate:    // (URL, Flags, TargetFrameName, PostData, Headers)
    case WebBrowserDispid::Navigate2: { // the same with the address as a variant
        std::string url;
        if (!method) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!GetText(Arg(p, 0), url)) {
            return DISP_E_TYPEMISMATCH;
        }
        // Argument 4 holds the headers. The flags, the target frame and the post data are not
        // passed on.
        return NavigateTo(url, Arg(p, 4));
    }
    case WebBrowserDispid::Refresh:
        return method ? Reload(false) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Refresh2: { // (Level)
        LONG level = 0;
        if (!method) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const VARIANT* arg = Arg(p, 0);
        if (!Missing(arg) && !GetLong(arg, level)) {
            return DISP_E_TYPEMISMATCH;
        }
        // Only REFRESH_COMPLETELY goes round the cache. An omitted level stays 0 and reloads the
        // normal way, like Refresh.
        return Reload(level == REFRESH_COMPLETELY);
    }
    case WebBrowserDispid::Stop:
        return method ? StopLoading() : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Application: // the control itself
        if (!IsGet(flags)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (r) {
            VariantInit(r);
            r->vt = VT_DISPATCH;
            r->pdispVal = m_dispatch;
            // The result carries a reference of its own, which the caller gives back when it
            // clears the variant.
            m_dispatch->AddRef();
        }
        return S_OK;
    case WebBrowserDispid::Type:
        return IsGet(flags) ? ReturnText(r, MimeType()) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Left:
        return Position(&RECT::left, &RECT::right, true, flags, p, r);
    case WebBrowserDispid::Top:
        return Position(&RECT::top, &RECT::bottom, true, flags, p, r);
    case WebBrowserDispid::Width:
        return Position(&RECT::left, &RECT::right, false, flags, p, r);
    case WebBrowserDispid::Height:
        return Position(&RECT::top, &RECT::bottom, false, flags, p, r);
    case WebBrowserDispid::LocationName: { // the page's title, as it is now (a script may change it)
        if (!IsGet(flags)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const gchar* title = webkit_web_view_get_title(m_view);
        // A failed load has no title. Otherwise the live title counts only from
        // READYSTATE_INTERACTIVE on; before that, or while the view has none, the title the site
        // stored is used.
        return ReturnText(r, m_failed                                                    ? ""
                             : title && *title && m_readyState >= READYSTATE_INTERACTIVE ? title
                                                                                         : m_title);
    }
    case WebBrowserDispid::LocationURL:
        return IsGet(flags) ? ReturnText(r, m_location) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Busy:
        return IsGet(flags) ? ReturnBool(r, m_busy) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::PutProperty: // (Property, vtValue)
        return method ? PutProperty(p) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::GetProperty: // (Property)
        return method ? GetProperty(p, r) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Name:
        return IsGet(flags) ? ReturnText(r, kControlName) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::HWND:
        return IsGet(flags) ? ReturnLong(r, static_cast<LONG>(reinterpret_cast<uintptr_t>(m_hWnd)))
                            : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Visible:
        if (IsPut(flags)) {
            LONG value = 0;
            if (!GetLong(Arg(p, 0), value)) {
                return DISP_E_TYPEMISMATCH;
            }
            // Any nonzero value shows the control, so VARIANT_TRUE, which is -1, works as well as
            // 1.
            ShowWindow(value != 0);
            return S_OK;
        }
        return IsGet(flags) ? ReturnBool(r, IsWindowVisible() != FALSE) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::StatusBar:
        return Stored(m_statusBar, true, flags, p, r);
    case WebBrowserDispid::StatusText:
        if (IsPut(flags)) {
            return GetText(Arg(p, 0), m_statusText) ? S_OK : DISP_E_TYPEMISMATCH;
        }
        return IsGet(flags) ? ReturnText(r, m_statusText) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::ToolBar:
        return Stored(m_toolBar, false, flags, p, r);
    case WebBrowserDispid::MenuBar:
        return Stored(m_menuBar, true, flags, p, r);
    case WebBrowserDispid::FullScreen:
        return Stored(m_fullScreen, true, flags, p, r);
    case WebBrowserDispid::QueryStatusWB: { // (cmdID)
        LONG cmd = 0;
        if (!method) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!GetLong(Arg(p, 0), cmd)) {
            return DISP_E_TYPEMISMATCH;
        }
        // Supported commands are also reported as enabled, which makes 1 | 2 = 3; for the others
        // the call still succeeds, with 0.
        return ReturnLong(r, Supported(cmd) ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0);
    }
    case WebBrowserDispid::ExecWB:
        return method ? ExecWB(p) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::ReadyState:
        return IsGet(flags) ? ReturnLong(r, m_readyState) : DISP_E_MEMBERNOTFOUND;
    case WebBrowserDispid::Offline:
        return Stored(m_offline, true, flags, p, r);
    case WebBrowserDispid::Silent:
        return Stored(m_silent, true, flags, p, r);
    case WebBrowserDispid::RegisterAsBrowser:
        return Stored(m_registerAsBrowser, true, flags, p, r);
    case WebBrowserDispid::RegisterAsDropTarget:
        return Stored(m_registerAsDropTarget, true, flags, p, r);
    case WebBrowserDispid::TheaterMode:
        return Stored(m_theaterMode, true, flags, p, r);
    case WebBrowserDispid::AddressBar:
        return Stored(m_addressBar, true, flags, p, r);
    case WebBrowserDispid::Resizable:
        return Stored(m_resizable, true, flags, p, r);
    default:
        // GoSearch, Parent, Container, Document, TopLevelContainer, Quit, ClientToWindow, FullName, Path,
        // ShowBrowserBar: nothing in a web view stands behind them.
        return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT STDMETHODCALLTYPE CBrowserDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                   VARIANT* result, EXCEPINFO*, UINT*) {
    // A host can hold its reference to this object longer than the site lives. The site's
    // destructor detaches it, and later calls end here instead of reaching a deleted site.
    if (!m_site) {
        return CO_E_OBJNOTCONNECTED;
    }
    return m_site->Invoke(id, flags, params, result);
}

} // namespace qz::webkit_internal

namespace {

// Returns null when there is no parent window, GTK cannot be initialised or the parent has no
// container for child widgets. These are checked before the site is built because its constructor
// places the view in that container straight away.
COleControlSite* CreateWebKitSite(const AFX_CONTROL_CREATE_PARAMS& params) {
    if (!params.pParentWnd || !AfxGtkInit()) {
        return nullptr;
    }
    GtkFixed* parent = AfxGtkChildContainer(params.pParentWnd->m_hWnd);
    if (!parent) {
        return nullptr;
    }
    return new qz::webkit_internal::CWebKitSite(params, parent);
}

} // namespace

// Must run before a control with this class identifier is created, since this call ties the
// identifier to the factory.
void AfxRegisterBuiltInControls() {
    AfxRegisterBuiltInControl(CLSID_QzWebBrowser, &CreateWebKitSite);
}
