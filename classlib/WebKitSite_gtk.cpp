// The Web Browser control's site on Linux (classlib/internal/WebKitSite_gtk.h): the view in its parent's
// window, and the load state that WebKit's signals drive.
#include "classlib/internal/WebKitSite_gtk.h"

#include "classlib/internal/DispatchArgs.h"

#include <cstring>
#include <memory>

using namespace qz::dispatch_internal;

namespace qz::webkit_internal {

namespace {

// The one web context of every view in the process. It is ephemeral: cookies, caches and the other website
// data live in memory only, where WebKit's default context would keep them in files under the user's home
// (~/.cache/<program>, ~/.local/share/<program>). Never freed, like GTK itself.
WebKitWebContext* WebContext() {
    static WebKitWebContext* const context = webkit_web_context_new_ephemeral();
    return context;
}

} // namespace

// Builds the view, puts it in the parent and gives it a handle before any signal is connected. The
// handlers get this object as their data, so the dispatch object and the cancellable must exist
// before the first of them can run.
CWebKitSite::CWebKitSite(const AFX_CONTROL_CREATE_PARAMS& params, GtkFixed* parent)
    : COleControlSite(params.pWndOwner), m_rect(params.rect) {
    m_widget = webkit_web_view_new_with_context(WebContext());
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
    // Shared by all title reads of this site: cancelling it once in the destructor reaches
    // whichever read is still under way.
    m_cancellable = g_cancellable_new();
    g_signal_connect(m_widget, "load-changed", G_CALLBACK(&CWebKitSite::OnLoadChanged), this);
    g_signal_connect(m_widget, "load-failed", G_CALLBACK(&CWebKitSite::OnLoadFailed), this);
    g_signal_connect(m_widget, "destroy", G_CALLBACK(&CWebKitSite::OnDestroy), this);
    g_signal_connect(m_widget, "notify::title", G_CALLBACK(&CWebKitSite::OnTitleChanged), this);
    g_signal_connect(m_widget, "notify::is-loading", G_CALLBACK(&CWebKitSite::OnLoadingChanged), this);
    // Shares its handler with is-loading, because the test there needs both values and either one
    // may be the last to change.
    g_signal_connect(m_widget, "notify::uri", G_CALLBACK(&CWebKitSite::OnLoadingChanged), this);
    g_signal_connect(m_widget, "notify::is-web-process-responsive",
                     G_CALLBACK(&CWebKitSite::OnResponsivenessChanged), this);
    g_signal_connect(m_widget, "web-process-terminated", G_CALLBACK(&CWebKitSite::OnWebProcessTerminated),
                     this);
}

// Everything that could call back into the site is cut off first: the timer and the script read
// both hold plain pointers to it. The dispatch object is reference counted and may outlive the
// site, so it is detached before this reference is released.
CWebKitSite::~CWebKitSite() {
    StopTitleWait();
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    m_dispatch->Detach();
    m_dispatch->Release();
    m_properties.Clear();
    if (m_widget) {
        // Must come before the destroy call, which would otherwise emit "destroy" and have
        // OnDestroy delete the site a second time.
        g_signal_handlers_disconnect_by_data(m_widget, this);
        gtk_widget_destroy(m_widget);
    }
}

void CWebKitSite::MoveWindow(const RECT& rect) {
    m_rect = rect;
    AfxGtkMove(m_widget, rect);
}

BOOL CWebKitSite::EnableWindow(BOOL bEnable) {
    gtk_widget_set_sensitive(m_widget, bEnable ? TRUE : FALSE);
    return TRUE;
}

BOOL CWebKitSite::ShowWindow(BOOL bShow) {
    gtk_widget_set_visible(m_widget, bShow ? TRUE : FALSE);
    return TRUE;
}

// Runs when something other than the destructor destroys the widget, for example its parent going
// away. Nothing may use the site after the last call.
void CWebKitSite::OnDestroy(GtkWidget*, gpointer data) {
    auto* site = static_cast<CWebKitSite*>(data);
    g_signal_handlers_disconnect_by_data(site->m_widget, site);
    site->m_widget = nullptr; // going: the destructor leaves it alone
    site->NotifyWindowGone(); // deletes the site
}

void CWebKitSite::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    static_cast<CWebKitSite*>(data)->LoadChanged(event);
}

gboolean CWebKitSite::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer data) {
    static_cast<CWebKitSite*>(data)->LoadFailed(uri, error);
    return TRUE; // no error page: the failure shows in the control's state
}

// Keeps the previous location when the view has no URI to report.
void CWebKitSite::UpdateLocation() {
    if (const gchar* uri = webkit_web_view_get_uri(m_view)) {
        m_location = uri;
    }
}

// Ends a load, whether it succeeded or failed. m_failed and m_statusText are left as they are, so
// the outcome can still be read afterwards.
void CWebKitSite::Complete() {
    StopTitleWait();
    m_awaitingTitle = false;
    m_readyState = READYSTATE_COMPLETE;
    m_busy = false;
}

void CWebKitSite::OnTitleChanged(GObject*, GParamSpec*, gpointer data) {
    auto* site = static_cast<CWebKitSite*>(data);
    const gchar* title = webkit_web_view_get_title(site->m_view);
    // Before the commit, or while a requested navigation has not started, a title may still be the
    // old page's. An empty title is not taken as an answer either; the timed script read settles
    // that case.
    if (site->m_expectStart || !site->m_committed || !title || !*title) {
        return;
    }
    site->m_title = title;
    site->m_titleTold = true;
    // The load had already finished and was waiting only for this title, so there is no need to
    // let the timer run out.
    if (site->m_awaitingTitle) {
        site->Complete();
    }
}

// Completes a requested navigation that reaches its URI without a started event, which would have
// cleared m_expectStart. The exact match with m_requested keeps a change made by the replaced load
// from ending the new one.
void CWebKitSite::OnLoadingChanged(GObject*, GParamSpec*, gpointer data) {
    auto* site = static_cast<CWebKitSite*>(data);
    const gchar* uri = webkit_web_view_get_uri(site->m_view);
    if (site->m_expectStart && !webkit_web_view_is_loading(site->m_view) && uri && site->m_requested == uri) {
        site->m_expectStart = false;
        site->UpdateLocation();
        site->Complete();
    }
}

// Called when a load finishes with no title told yet. It allows kTitleWaitMs for the title signal
// before OnTitleWaitOver asks the page itself; the old timer is removed first so that only one
// runs at a time.
void CWebKitSite::ReadTitleThenComplete() {
    m_awaitingTitle = true;
    StopTitleWait();
    m_titleWait = g_timeout_add(kTitleWaitMs, &CWebKitSite::OnTitleWaitOver, this);
}

gboolean CWebKitSite::OnTitleWaitOver(gpointer data) {
    auto* site = static_cast<CWebKitSite*>(data);
    // The return value removes this source, so its id is forgotten first; StopTitleWait would
    // otherwise try to remove a source that no longer exists.
    site->m_titleWait = 0;
    if (site->m_awaitingTitle) {
        // Carries the generation of the load that asked, so that OnTitle can recognise a late
        // answer. OnTitle takes ownership and frees it, also when the read is cancelled.
        auto* request = new TitleRequest{site, site->m_generation};
        webkit_web_view_evaluate_javascript(site->m_view, "document.title", -1, nullptr, nullptr,
                                            site->m_cancellable, &CWebKitSite::OnTitle, request);
    }
    return G_SOURCE_REMOVE;
}

void CWebKitSite::StopTitleWait() {
    if (m_titleWait) {
        g_source_remove(m_titleWait);
        m_titleWait = 0;
    }
}

// Stores the title the script returned and completes the load. If a read began at generation 2 and
// Navigate follows, BeginLoad raises the count to 3 and the started event to 4, so the late answer
// neither sets the title nor completes the new load.
void CWebKitSite::OnTitle(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<TitleRequest> request(static_cast<TitleRequest*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // Tested before request->site is used, because after a cancel that pointer refers to a deleted
    // site.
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
    // Reached after a script error too: a page whose title cannot be read still completes.
    if (request->generation == site->m_generation && !site->m_expectStart && site->m_awaitingTitle) {
        site->Complete();
    }
}

// While m_expectStart is set, events other than the start belong to the load being replaced and
// are ignored. The started event clears the flag and hands the state over to the new load.
void CWebKitSite::LoadChanged(WebKitLoadEvent event) {
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // Repeats much of the reset in BeginLoad, because a load the page starts itself, for
        // example through a link, never passes through there.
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
        // The location is not updated on a refusal, so m_location still holds the address that was
        // asked for, which RefusalText examines.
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
        // A failed load has no title to wait for, and its location stays at the address that
        // failed.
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

// Only records the failure. The finished event that WebKit sends afterwards completes the load,
// which needs m_expectStart to be cleared here when the failure is that of the pending navigation.
void CWebKitSite::LoadFailed(const gchar* uri, GError* error) {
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

// A refused load shows up as a commit of about:blank that nobody asked for. With a location
// starting "http:" that counts as a refusal; with "about:blank" itself the six-character prefix
// matches and it does not.
bool CWebKitSite::Refused() const {
    const gchar* uri = webkit_web_view_get_uri(m_view);
    return uri && std::strcmp(uri, "about:blank") == 0 && m_location.compare(0, 6, "about:") != 0;
}

std::string CWebKitSite::RefusalText() const {
    GUri* uri = g_uri_parse(m_location.c_str(), G_URI_FLAGS_NONE, nullptr);
    // The port is -1 when the address names none. An address that cannot be parsed also gets the
    // general text.
    const bool port = uri && g_uri_get_port(uri) != -1;
    if (uri) {
        g_uri_unref(uri);
    }
    return port ? "Not allowed to use restricted network port" : "Not allowed to load this address";
}

void CWebKitSite::OnResponsivenessChanged(GObject*, GParamSpec*, gpointer data) {
    auto* site = static_cast<CWebKitSite*>(data);
    // A page that is merely slow is left alone; its process is ended only when a stop or a new
    // navigation is waiting for it.
    if (!webkit_web_view_get_is_web_process_responsive(site->m_view) &&
        (site->m_stopping || site->m_expectStart)) {
        site->EndUnresponsiveProcess();
    }
}

void CWebKitSite::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                         gpointer data) {
    // Termination by API is the work of EndUnresponsiveProcess, which settles the state itself and
    // may already be starting the next load.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        static_cast<CWebKitSite*>(data)->WebProcessEnded(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                             ? "The page's web process used too much memory"
                                                             : "The page's web process ended unexpectedly");
    }
}

void CWebKitSite::WebProcessEnded(const char* why) {
    if (!m_busy) {
        return; // no load to end: the next navigation starts a new process
    }
    ++m_generation; // a title read of the ended page never completes anything
    // A navigation still waiting to start is given up here and reported as failed, not tried
    // again.
    m_expectStart = false;
    m_start = nullptr;
    // When a stop was pending, the end of the process fulfils it and is no failure.
    if (!m_stopping) {
        m_failed = true;
        m_statusText = why;
    }
    m_stopping = false;
    Complete();
}

// Ends a process that does not answer, then finishes what was waiting for it. That is either a
// stop or a navigation, never both: BeginLoad clears m_stopping, and StopLoading sets it only when
// no start is expected.
void CWebKitSite::EndUnresponsiveProcess() {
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
        // Called through a copy, because a started event during the call would clear m_start and
        // destroy the function while it runs.
        const std::function<void()> start = m_start;
        start();
    }
}

// Puts the state at the beginning of a load before WebKit is asked for anything. It must precede
// StartLoad: m_expectStart keeps late events of the old load out, and EndUnresponsiveProcess
// starts nothing without it. m_title is kept until the started event.
void CWebKitSite::BeginLoad() {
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

// Keeps the start function in m_start after calling it, since it is run again in a new process if
// the current one stops responding before the load has started. It must therefore be repeatable
// and own all it uses.
void CWebKitSite::StartLoad(std::function<void()> start) {
    m_start = std::move(start);
    if (!webkit_web_view_get_is_web_process_responsive(m_view)) {
        EndUnresponsiveProcess(); // starts it in a new process
    } else {
        const std::function<void()> first = m_start;
        first();
    }
}

// Loads the URL with extra request headers, given one to a line with LF or CRLF endings. For
// "Accept: text/html\r\n" the CR is dropped, the colon is found at 6, and the value loses its
// leading space to become "text/html".
void CWebKitSite::LoadWithHeaders(WebKitWebView* view, const std::string& url,
                                  const std::string& headerText) {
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
            // Advanced before any skip, so a bad line cannot hold up the loop. After a last line
            // without a newline it lies past the end and the loop stops.
            start = end + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const size_t colon = line.find(':');
            // Lines without a colon or without a name are passed over; the rest still apply.
            if (colon == std::string::npos || colon == 0) {
                continue;
            }
            std::string value = line.substr(colon + 1);
            // For a value of blanks only, the search returns npos and the whole value is erased.
            value.erase(0, value.find_first_not_of(" \t"));
            // Replaces rather than appends, so of two lines with the same name the later one wins.
            soup_message_headers_replace(fields, line.substr(0, colon).c_str(), value.c_str());
        }
    }
    webkit_web_view_load_request(view, request);
    g_object_unref(request);
}

HRESULT CWebKitSite::Navigate(std::string url, const VARIANT* headers) {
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
    // Captures copies, because the function may run again after this call has returned and the
    // caller's VARIANT is gone.
    StartLoad([this, url, headerText] { LoadWithHeaders(m_view, url, headerText); });
    return S_OK;
}

HRESULT CWebKitSite::Reload(bool bypassCache) {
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

HRESULT CWebKitSite::StopLoading() {
    webkit_web_view_stop_loading(m_view);
    // Nothing is under way that would bring a finished event, so the load is ended here. A control
    // that never loaded anything stays uninitialized.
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

HRESULT CWebKitSite::History(bool back) {
    // Checked before BeginLoad, so that a refused move leaves the state of the current page
    // untouched.
    if (back ? !webkit_web_view_can_go_back(m_view) : !webkit_web_view_can_go_forward(m_view)) {
        return E_FAIL; // no page in that direction
    }
    BeginLoad();
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_view);
    WebKitBackForwardListItem* item =
        back ? webkit_back_forward_list_get_back_item(list) : webkit_back_forward_list_get_forward_item(list);
    // The target's URI is needed in advance: OnLoadingChanged and LoadFailed compare against it to
    // recognise this navigation.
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

// Prefers the view's live title once the page is interactive, so later changes by the page show.
// Until then, or when the view has none, it gives the stored title, which may come from the script
// read.
std::string CWebKitSite::LocationName() const {
    if (m_failed) {
        return "";
    }
    const gchar* title = webkit_web_view_get_title(m_view);
    return title && *title && m_readyState >= READYSTATE_INTERACTIVE ? title : m_title;
}

// Gives an empty string until a main resource with a response exists, and after a failed load,
// when the view's resource need not be the one asked for.
std::string CWebKitSite::MimeType() const {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const gchar* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return type && !m_failed ? type : "";
}

} // namespace qz::webkit_internal
