// The Web Browser control on Linux: a WebKitWebView in the parent's window, answering the dispatch
// identifiers of the browser interface that WebKit can serve. Everything else answers DISP_E_MEMBERNOTFOUND.
//
// Ready state, as the platform numbers it: 0 before the first navigation, 1 from a navigation's start
// (set at once by the call, so that a caller waiting for 4 never sees the previous page's 4), 3 once the
// page is committed, 4 when the load has ended, successfully or not. A failed load leaves the address that
// failed in LocationURL, an empty LocationName, and WebKit's description of the failure in StatusText;
// WebKit's own error page is not shown. A load ended by Stop is not a failure. An address WebKit refuses
// to load at all (a restricted port) fails the same way, although WebKit itself shows an empty page and
// reports no failure. A load whose web process ends by itself (a crash) fails too.
//
// A page whose script never ends keeps its web process from answering, and WebKit then neither stops nor
// starts a load in it. Once WebKit finds the process unresponsive while a Stop or a navigation waits on it,
// the control ends the process: a stopped load ends there, and a waiting navigation starts afresh in a new
// process.
//
// The dispatch object is separate from the site and reference counted: a reference the host still holds
// after the window has gone answers CO_E_OBJNOTCONNECTED.
#include "classlib/ControlSite.h"
#include "classlib/GtkLayer.h"
#include "classlib/WebBrowserDispatch.h"
#include "classlib/WndPlatform.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

enum : LONG {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

// Command identifiers and status flags of QueryStatusWB / ExecWB.
enum : LONG {
    OLECMDID_CUT = 11,
    OLECMDID_COPY = 12,
    OLECMDID_PASTE = 13,
    OLECMDID_UNDO = 15,
    OLECMDID_REDO = 16,
    OLECMDID_SELECTALL = 17,
    OLECMDID_ZOOM = 19,
    OLECMDID_REFRESH = 22,
    OLECMDID_STOP = 23,
    OLECMDID_OPTICAL_ZOOM = 63,
};
enum : LONG { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2 };
enum : LONG { REFRESH_COMPLETELY = 3 };

// The text-size steps of OLECMDID_ZOOM (smallest to largest), as zoom factors.
const double kZoomSteps[] = {0.75, 0.875, 1.0, 1.25, 1.5};

const char kControlName[] = "WebKitGTK Web View";

// How long after a load's finish WebKit may tell the title before the document is asked for it.
const guint kTitleWaitMs = 10;

class CWebKitSite;

// --- Arguments and results -------------------------------------------------------------------------------

// Argument i in declaration order, by-reference variants followed to what they point at; null when absent.
VARIANT* Arg(DISPPARAMS* p, UINT i) {
    if (!p || i >= p->cArgs || !p->rgvarg) {
        return nullptr;
    }
    VARIANT* v = &p->rgvarg[p->cArgs - 1 - i];
    for (int depth = 0; v && v->vt == (VT_VARIANT | VT_BYREF) && depth < 4; ++depth) {
        v = v->pvarVal;
    }
    return v;
}

bool Missing(const VARIANT* v) {
    return !v || v->vt == VT_EMPTY || v->vt == VT_NULL ||
           (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

bool GetLong(const VARIANT* v, LONG& out) {
    if (!v) {
        return false;
    }
    switch (v->vt) {
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        out = v->lVal;
        return true;
    case VT_I2:
        out = v->iVal;
        return true;
    case VT_UI2:
        out = v->uiVal;
        return true;
    case VT_UI1:
        out = v->bVal;
        return true;
    case VT_BOOL:
        out = v->boolVal ? 1 : 0;
        return true;
    case VT_I4 | VT_BYREF:
        return v->plVal ? (out = *v->plVal, true) : false;
    default:
        return false;
    }
}

std::string Utf8(const OLECHAR* text, int length) {
    if (!text || length <= 0) {
        return std::string();
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
    return out;
}

bool GetText(const VARIANT* v, std::string& out) {
    if (!v) {
        return false;
    }
    if (v->vt == VT_BSTR) {
        out = Utf8(v->bstrVal, static_cast<int>(SysStringLen(v->bstrVal)));
        return true;
    }
    if (v->vt == (VT_BSTR | VT_BYREF) && v->pbstrVal) {
        out = Utf8(*v->pbstrVal, static_cast<int>(SysStringLen(*v->pbstrVal)));
        return true;
    }
    return false;
}

std::u16string Wide(const std::string& text) {
    if (text.empty()) {
        return std::u16string();
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

HRESULT ReturnText(VARIANT* r, const std::string& text) {
    if (r) {
        const std::u16string wide = Wide(text);
        VariantInit(r);
        r->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (!r->bstrVal) {
            return E_OUTOFMEMORY;
        }
        r->vt = VT_BSTR;
    }
    return S_OK;
}

HRESULT ReturnLong(VARIANT* r, LONG value) {
    if (r) {
        VariantInit(r);
        r->vt = VT_I4;
        r->lVal = value;
    }
    return S_OK;
}

HRESULT ReturnBool(VARIANT* r, bool value) {
    if (r) {
        VariantInit(r);
        r->vt = VT_BOOL;
        r->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

bool IsGet(WORD flags) {
    return (flags & DISPATCH_PROPERTYGET) != 0;
}
bool IsPut(WORD flags) {
    return (flags & DISPATCH_PROPERTYPUT) != 0;
}
bool IsMethod(WORD flags) {
    return (flags & DISPATCH_METHOD) != 0;
}

// A stored property: put stores, get answers.
template <class T>
HRESULT Stored(T& field, bool asBool, WORD flags, DISPPARAMS* p, VARIANT* r) {
    if (IsPut(flags)) {
        LONG value = 0;
        if (!GetLong(Arg(p, 0), value)) {
            return DISP_E_TYPEMISMATCH;
        }
        field = asBool ? (value != 0) : value;
        return S_OK;
    }
    if (IsGet(flags)) {
        return asBool ? ReturnBool(r, field != 0) : ReturnLong(r, static_cast<LONG>(field));
    }
    return DISP_E_MEMBERNOTFOUND;
}

// --- The dispatch object ---------------------------------------------------------------------------------

class CBrowserDispatch final : public IDispatch {
public:
    explicit CBrowserDispatch(CWebKitSite* site) : m_refs(1), m_site(site) {}
    virtual ~CBrowserDispatch() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) {
            return E_POINTER;
        }
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    void Detach() { m_site = nullptr; }

private:
    ULONG m_refs;
    CWebKitSite* m_site;
};

// --- The site --------------------------------------------------------------------------------------------

class CWebKitSite final : public COleControlSite {
public:
    CWebKitSite(const AFX_CONTROL_CREATE_PARAMS& params, GtkFixed* parent)
        : COleControlSite(params.pWndOwner), m_rect(params.rect) {
        m_widget = webkit_web_view_new();
        m_view = WEBKIT_WEB_VIEW(m_widget);
        if (params.pszWindowName) {
            gtk_widget_set_name(m_widget, params.pszWindowName);
        }
        AfxGtkPlace(parent, m_widget, m_rect);
        gtk_widget_set_visible(m_widget, (params.dwStyle & WS_VISIBLE) != 0);
        if (params.dwStyle & WS_DISABLED) {
            gtk_widget_set_sensitive(m_widget, FALSE);
        }
        m_hWnd = AfxGtkAttachHandle(m_widget);
        m_dispatch = new CBrowserDispatch(this);
        m_cancellable = g_cancellable_new();
        g_signal_connect(m_widget, "load-changed", G_CALLBACK(&CWebKitSite::OnLoadChanged), this);
        g_signal_connect(m_widget, "load-failed", G_CALLBACK(&CWebKitSite::OnLoadFailed), this);
        g_signal_connect(m_widget, "destroy", G_CALLBACK(&CWebKitSite::OnDestroy), this);
        g_signal_connect(m_widget, "notify::title", G_CALLBACK(&CWebKitSite::OnTitleChanged), this);
        g_signal_connect(m_widget, "notify::is-loading", G_CALLBACK(&CWebKitSite::OnLoadingChanged), this);
        g_signal_connect(m_widget, "notify::uri", G_CALLBACK(&CWebKitSite::OnLoadingChanged), this);
        g_signal_connect(m_widget, "notify::is-web-process-responsive",
                         G_CALLBACK(&CWebKitSite::OnResponsivenessChanged), this);
        g_signal_connect(m_widget, "web-process-terminated", G_CALLBACK(&CWebKitSite::OnWebProcessTerminated),
                         this);
    }

    ~CWebKitSite() override {
        StopTitleWait();
        g_cancellable_cancel(m_cancellable);
        g_object_unref(m_cancellable);
        m_dispatch->Detach();
        m_dispatch->Release();
        for (auto& property : m_properties) {
            VariantClear(&property.second);
        }
        if (m_widget) {
            g_signal_handlers_disconnect_by_data(m_widget, this);
            gtk_widget_destroy(m_widget);
        }
    }

    HWND GetWindow() const override { return m_hWnd; }
    IDispatch* GetDispatch() const override { return m_dispatch; }
    void MoveWindow(const RECT& rect) override {
        m_rect = rect;
        AfxGtkMove(m_widget, rect);
    }
    RECT GetRect() const override { return m_rect; }
    BOOL EnableWindow(BOOL bEnable) override {
        gtk_widget_set_sensitive(m_widget, bEnable ? TRUE : FALSE);
        return TRUE;
    }
    BOOL IsWindowEnabled() const override { return gtk_widget_get_sensitive(m_widget); }
    BOOL ShowWindow(BOOL bShow) override {
        gtk_widget_set_visible(m_widget, bShow ? TRUE : FALSE);
        return TRUE;
    }
    BOOL IsWindowVisible() const override { return gtk_widget_get_visible(m_widget); }

    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* p, VARIANT* r);

private:
    static void OnDestroy(GtkWidget*, gpointer data) {
        auto* site = static_cast<CWebKitSite*>(data);
        g_signal_handlers_disconnect_by_data(site->m_widget, site);
        site->m_widget = nullptr; // going: the destructor leaves it alone
        site->NotifyWindowGone(); // deletes the site
    }

    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        static_cast<CWebKitSite*>(data)->LoadChanged(event);
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        static_cast<CWebKitSite*>(data)->LoadFailed(uri, error);
        return TRUE; // no error page: the failure shows in the control's state
    }

    void UpdateLocation() {
        if (const gchar* uri = webkit_web_view_get_uri(m_view)) {
            m_location = uri;
        }
    }

    void Complete() {
        StopTitleWait();
        m_awaitingTitle = false;
        m_readyState = READYSTATE_COMPLETE;
        m_busy = false;
    }

    // A title told once the current load has committed is the new document's (WebKit clears the older
    // one when the load starts). Told before the load finishes, it completes the page at the finish;
    // told after, it completes the page sooner than the script's answer.
    static void OnTitleChanged(GObject*, GParamSpec*, gpointer data) {
        auto* site = static_cast<CWebKitSite*>(data);
        const gchar* title = webkit_web_view_get_title(site->m_view);
        if (site->m_expectStart || !site->m_committed || !title || !*title) {
            return;
        }
        site->m_title = title;
        site->m_titleTold = true;
        if (site->m_awaitingTitle) {
            site->Complete();
        }
    }

    // A navigation within the page shown (to an anchor of it) starts no load: WebKit changes the address and
    // is done, without a load event (the address and the loading flag change, in either order). It ends
    // here, or ready state would wait for a start that never comes.
    static void OnLoadingChanged(GObject*, GParamSpec*, gpointer data) {
        auto* site = static_cast<CWebKitSite*>(data);
        const gchar* uri = webkit_web_view_get_uri(site->m_view);
        if (site->m_expectStart && !webkit_web_view_is_loading(site->m_view) && uri &&
            site->m_requested == uri) {
            site->m_expectStart = false;
            site->UpdateLocation();
            site->Complete();
        }
    }

    // WebKit tells the page's title to the view some time after the load has finished; the page is
    // complete for the host once its title has been read from the document itself, so that LocationName
    // answers the new page's title as soon as ReadyState is 4.
    struct TitleRequest {
        CWebKitSite* site;
        unsigned generation;
    };

    // WebKit tells most titles within a millisecond or two of the finish, and asking the document costs its
    // web process more (a page without scripts has its script environment made for the question, which
    // delays the next load), so the document is asked only when WebKit has not told a title for a while.
    void ReadTitleThenComplete() {
        m_awaitingTitle = true;
        StopTitleWait();
        m_titleWait = g_timeout_add(kTitleWaitMs, &CWebKitSite::OnTitleWaitOver, this);
    }

    static gboolean OnTitleWaitOver(gpointer data) {
        auto* site = static_cast<CWebKitSite*>(data);
        site->m_titleWait = 0;
        if (site->m_awaitingTitle) {
            auto* request = new TitleRequest{site, site->m_generation};
            webkit_web_view_evaluate_javascript(site->m_view, "document.title", -1, nullptr, nullptr,
                                                site->m_cancellable, &CWebKitSite::OnTitle, request);
        }
        return G_SOURCE_REMOVE;
    }

    void StopTitleWait() {
        if (m_titleWait) {
            g_source_remove(m_titleWait);
            m_titleWait = 0;
        }
    }

    static void OnTitle(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<TitleRequest> request(static_cast<TitleRequest*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error); // the site has gone
            return;
        }
        CWebKitSite* site = request->site;
        if (value) {
            if (jsc_value_is_string(value) && request->generation == site->m_generation) {
                gchar* text = jsc_value_to_string(value);
                site->m_title = text ? text : "";
                g_free(text);
            }
            g_object_unref(value);
        }
        if (error) {
            g_error_free(error);
        }
        if (request->generation == site->m_generation && !site->m_expectStart && site->m_awaitingTitle) {
            site->Complete();
        }
    }

    void LoadChanged(WebKitLoadEvent event) {
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            ++m_generation;
            StopTitleWait();
            m_awaitingTitle = false;
            m_committed = false;
            m_titleTold = false;
            m_title.clear();
            m_expectStart = false;
            m_start = nullptr;
            m_stopping = false;
            m_failed = false;
            m_readyState = READYSTATE_LOADING;
            m_busy = true;
            UpdateLocation();
            break;
        case WEBKIT_LOAD_REDIRECTED:
            if (!m_expectStart) {
                UpdateLocation();
            }
            break;
        case WEBKIT_LOAD_COMMITTED:
            if (m_expectStart) {
                break;
            }
            if (Refused()) {
                m_failed = true;
                m_statusText = RefusalText();
            } else {
                m_readyState = READYSTATE_INTERACTIVE;
                m_committed = true;
                UpdateLocation();
            }
            break;
        case WEBKIT_LOAD_FINISHED:
            // A load that a newer navigation replaced ends here too; it does not end the newer one.
            if (m_expectStart) {
                break;
            }
            m_stopping = false;
            if (m_failed) {
                Complete();
            } else {
                UpdateLocation();
                if (m_titleTold) {
                    Complete();
                } else {
                    ReadTitleThenComplete();
                }
            }
            break;
        }
    }

    void LoadFailed(const gchar* uri, GError* error) {
        if (m_expectStart) {
            if (!uri || m_requested != uri) {
                return; // the end of a load that the pending navigation replaced
            }
            m_expectStart = false; // ours, failed before it started
        }
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
            return; // stopped, not failed
        }
        m_failed = true;
        m_statusText = error && error->message ? error->message : "";
    }

    // A load that WebKit committed as an empty page although it started for another address: WebKit
    // refused the address (it does so for restricted ports) without reporting a failure.
    bool Refused() const {
        const gchar* uri = webkit_web_view_get_uri(m_view);
        return uri && std::strcmp(uri, "about:blank") == 0 && m_location.compare(0, 6, "about:") != 0;
    }

    std::string RefusalText() const {
        GUri* uri = g_uri_parse(m_location.c_str(), G_URI_FLAGS_NONE, nullptr);
        const bool port = uri && g_uri_get_port(uri) != -1;
        if (uri) {
            g_uri_unref(uri);
        }
        return port ? "Not allowed to use restricted network port" : "Not allowed to load this address";
    }

    static void OnResponsivenessChanged(GObject*, GParamSpec*, gpointer data) {
        auto* site = static_cast<CWebKitSite*>(data);
        if (!webkit_web_view_get_is_web_process_responsive(site->m_view) &&
            (site->m_stopping || site->m_expectStart)) {
            site->EndUnresponsiveProcess();
        }
    }

    // A web process that ends by itself (a crash, or WebKit's memory limit) takes the load it ran with it,
    // without a failure or a finish from WebKit: the load ends here as failed, or as stopped when Stop was
    // waiting for it. WebKit starts a new process for the next load. A process the control ended itself is
    // handled where it ends it.
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer data) {
        if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            static_cast<CWebKitSite*>(data)->WebProcessEnded(
                reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                    ? "The page's web process used too much memory"
                    : "The page's web process ended unexpectedly");
        }
    }

    void WebProcessEnded(const char* why) {
        if (!m_busy) {
            return; // no load to end: the next navigation starts a new process
        }
        ++m_generation; // a title read of the ended page never completes anything
        m_expectStart = false;
        m_start = nullptr;
        if (!m_stopping) {
            m_failed = true;
            m_statusText = why;
        }
        m_stopping = false;
        Complete();
    }

    // Ends the page's web process, which no longer answers: a load being stopped ends as stopped, and a
    // navigation that waits for WebKit to start it is started again, in a new process.
    void EndUnresponsiveProcess() {
        ++m_generation; // a title read of the ended page never completes anything
        StopTitleWait();
        m_awaitingTitle = false;
        webkit_web_view_terminate_web_process(m_view);
        if (m_stopping) {
            m_stopping = false;
            m_busy = false;
            m_readyState = READYSTATE_COMPLETE;
        }
        if (m_expectStart && m_start) {
            const std::function<void()> start = m_start;
            start();
        }
    }

    void BeginLoad() {
        ++m_generation;
        StopTitleWait();
        m_awaitingTitle = false;
        m_committed = false;
        m_titleTold = false;
        m_failed = false;
        m_stopping = false;
        m_statusText.clear();
        m_readyState = READYSTATE_LOADING;
        m_busy = true;
        m_expectStart = true;
    }

    // Hands a navigation to WebKit; start is kept until WebKit starts the load, to start it again should the
    // web process not answer.
    void StartLoad(std::function<void()> start) {
        m_start = std::move(start);
        if (!webkit_web_view_get_is_web_process_responsive(m_view)) {
            EndUnresponsiveProcess(); // starts it in a new process
        } else {
            const std::function<void()> first = m_start;
            first();
        }
    }

    static void LoadWithHeaders(WebKitWebView* view, const std::string& url, const std::string& headerText) {
        if (headerText.empty()) {
            webkit_web_view_load_uri(view, url.c_str());
            return;
        }
        WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
        if (SoupMessageHeaders* fields = webkit_uri_request_get_http_headers(request)) {
            size_t start = 0;
            while (start < headerText.size()) {
                size_t end = headerText.find('\n', start);
                if (end == std::string::npos) {
                    end = headerText.size();
                }
                std::string line = headerText.substr(start, end - start);
                start = end + 1;
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                const size_t colon = line.find(':');
                if (colon == std::string::npos || colon == 0) {
                    continue;
                }
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(" \t"));
                soup_message_headers_replace(fields, line.substr(0, colon).c_str(), value.c_str());
            }
        }
        webkit_web_view_load_request(view, request);
        g_object_unref(request);
    }

    HRESULT NavigateTo(std::string url, const VARIANT* headers) {
        if (url.empty()) {
            url = "about:blank";
        } else if (url[0] == '/') {
            if (gchar* fileUri = g_filename_to_uri(url.c_str(), nullptr, nullptr)) {
                url = fileUri;
                g_free(fileUri);
            }
        }
        BeginLoad();
        m_location = url;
        m_requested = url;
        std::string headerText;
        if (Missing(headers) || !GetText(headers, headerText)) {
            headerText.clear();
        }
        StartLoad([this, url, headerText] { LoadWithHeaders(m_view, url, headerText); });
        return S_OK;
    }

    HRESULT Reload(bool bypassCache) {
        if (!webkit_web_view_get_uri(m_view)) {
            return S_OK; // nothing loaded, nothing to reload
        }
        BeginLoad();
        m_requested = m_location;
        StartLoad([this, bypassCache] {
            const gchar* uri = webkit_web_view_get_uri(m_view);
            if (!uri || !*uri) {
                webkit_web_view_load_uri(m_view, m_requested.c_str()); // the page's process has been ended
            } else if (bypassCache) {
                webkit_web_view_reload_bypass_cache(m_view);
            } else {
                webkit_web_view_reload(m_view);
            }
        });
        return S_OK;
    }

    HRESULT StopLoading() {
        webkit_web_view_stop_loading(m_view);
        if (m_expectStart || !webkit_web_view_is_loading(m_view)) {
            m_expectStart = false;
            m_start = nullptr;
            m_busy = false;
            if (m_readyState != READYSTATE_UNINITIALIZED) {
                m_readyState = READYSTATE_COMPLETE;
            }
        } else {
            // WebKit ends the load once the page's process answers; one that does not is ended.
            m_stopping = true;
            if (!webkit_web_view_get_is_web_process_responsive(m_view)) {
                EndUnresponsiveProcess();
            }
        }
        return S_OK;
    }

    HRESULT History(bool back) {
        if (back ? !webkit_web_view_can_go_back(m_view) : !webkit_web_view_can_go_forward(m_view)) {
            return E_FAIL; // no page in that direction
        }
        BeginLoad();
        WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_view);
        WebKitBackForwardListItem* item = back ? webkit_back_forward_list_get_back_item(list)
                                               : webkit_back_forward_list_get_forward_item(list);
        m_requested = item ? webkit_back_forward_list_item_get_uri(item) : "";
        m_location = m_requested;
        StartLoad([this, back] {
            if (back) {
                webkit_web_view_go_back(m_view);
            } else {
                webkit_web_view_go_forward(m_view);
            }
        });
        return S_OK;
    }

    HRESULT Position(LONG RECT::*near, LONG RECT::*far, bool isOrigin, WORD flags, DISPPARAMS* p,
                     VARIANT* r) {
        if (IsPut(flags)) {
            LONG value = 0;
            if (!GetLong(Arg(p, 0), value)) {
                return DISP_E_TYPEMISMATCH;
            }
            RECT rect = m_rect;
            if (isOrigin) {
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

    VARIANT* FindProperty(const std::u16string& name) {
        for (auto& property : m_properties) {
            if (property.first == name) {
                return &property.second;
            }
        }
        return nullptr;
    }

    HRESULT PutProperty(DISPPARAMS* p) {
        std::string name;
        const VARIANT* value = Arg(p, 1);
        if (!GetText(Arg(p, 0), name) || !value) {
            return DISP_E_TYPEMISMATCH;
        }
        const std::u16string key = Wide(name);
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT hr = VariantCopy(&copy, value);
        if (FAILED(hr)) {
            return hr;
        }
        if (VARIANT* existing = FindProperty(key)) {
            VariantClear(existing);
            *existing = copy;
        } else {
            m_properties.emplace_back(key, copy);
        }
        return S_OK;
    }

    HRESULT GetProperty(DISPPARAMS* p, VARIANT* r) {
        std::string name;
        if (!GetText(Arg(p, 0), name)) {
            return DISP_E_TYPEMISMATCH;
        }
        if (!r) {
            return S_OK;
        }
        VariantInit(r);
        const VARIANT* value = FindProperty(Wide(name));
        return value ? VariantCopy(r, value) : S_OK;
    }

    static bool EditingCommand(LONG cmd, const char*& name) {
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

    static bool Supported(LONG cmd) {
        const char* name = nullptr;
        return EditingCommand(cmd, name) || cmd == OLECMDID_REFRESH || cmd == OLECMDID_STOP ||
               cmd == OLECMDID_ZOOM || cmd == OLECMDID_OPTICAL_ZOOM;
    }

    HRESULT ExecWB(DISPPARAMS* p) {
        LONG cmd = 0;
        if (!GetLong(Arg(p, 0), cmd)) {
            return DISP_E_TYPEMISMATCH;
        }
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
                out->lVal = static_cast<LONG>(webkit_web_view_get_zoom_level(m_view) * 100.0 + 0.5);
            }
            return S_OK;
        }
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

    std::string MimeType() {
        WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        const gchar* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
        return type && !m_failed ? type : "";
    }

    GtkWidget* m_widget = nullptr;
    WebKitWebView* m_view = nullptr;
    HWND m_hWnd = nullptr;
    RECT m_rect;
    CBrowserDispatch* m_dispatch = nullptr;
    GCancellable* m_cancellable = nullptr;

    guint m_titleWait = 0;     // the timer before the document is asked for its title
    unsigned m_generation = 0; // counts loads, so a late title answer of an older load is ignored
    std::string m_title;
    bool m_awaitingTitle = false; // the load has finished; the page completes with its title
    bool m_committed = false;     // the current load has committed: a title told now is its document's
    bool m_titleTold = false;     // WebKit has told the current document's title (it is in m_title)
    LONG m_readyState = READYSTATE_UNINITIALIZED;
    bool m_busy = false;
    bool m_expectStart = false;    // a navigation was asked for and WebKit has not started it yet
    std::function<void()> m_start; // what hands that navigation to WebKit
    bool m_stopping = false;       // Stop was asked for and WebKit has not ended the load yet
    bool m_failed = false;
    std::string m_location;
    std::string m_requested;
    std::string m_statusText;

    // Decorations and modes: stored, since a view has no frame of its own to show them in.
    BOOL m_statusBar = FALSE;
    LONG m_toolBar = 0;
    BOOL m_menuBar = FALSE;
    BOOL m_fullScreen = FALSE;
    BOOL m_theaterMode = FALSE;
    BOOL m_addressBar = FALSE;
    BOOL m_resizable = TRUE;
    BOOL m_silent = FALSE;
    BOOL m_offline = FALSE;
    BOOL m_registerAsBrowser = FALSE;
    BOOL m_registerAsDropTarget = TRUE;

    std::vector<std::pair<std::u16string, VARIANT>> m_properties;

    friend class CBrowserDispatch;
};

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
    if (!m_site) {
        return CO_E_OBJNOTCONNECTED;
    }
    return m_site->Invoke(id, flags, params, result);
}

COleControlSite* CreateWebKitSite(const AFX_CONTROL_CREATE_PARAMS& params) {
    if (!params.pParentWnd || !AfxGtkInit()) {
        return nullptr;
    }
    GtkFixed* parent = AfxGtkChildContainer(params.pParentWnd->m_hWnd);
    if (!parent) {
        return nullptr;
    }
    return new CWebKitSite(params, parent);
}

} // namespace

void AfxRegisterBuiltInControls() {
    AfxRegisterBuiltInControl(CLSID_QzWebBrowser, &CreateWebKitSite);
}
