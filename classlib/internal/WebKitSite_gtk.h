// Internal to the class library's GTK back end: the site of the Web Browser control on Linux, a WebKitWebView
// in the parent's window, with its load state and the navigations that the browser interface asks for
// (BrowserDispatch_gtk.h answers the interface's dispatch identifiers over it).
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
#pragma once

#include "classlib/internal/BrowserDispatch_gtk.h"
#include "classlib/internal/ControlSite.h"
#include "classlib/internal/GtkLayer.h"
#include "classlib/internal/NamedProperties.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>

namespace qz::webkit_internal {

enum : LONG {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

// How long after a load's finish WebKit may tell the title before the document is asked for it.
const guint kTitleWaitMs = 10;

// Decorations and modes: stored, since a view has no frame of its own to show them in.
struct BrowserModes {
    BOOL statusBar = FALSE;
    LONG toolBar = 0;
    BOOL menuBar = FALSE;
    BOOL fullScreen = FALSE;
    BOOL theaterMode = FALSE;
    BOOL addressBar = FALSE;
    BOOL resizable = TRUE;
    BOOL silent = FALSE;
    BOOL offline = FALSE;
    BOOL registerAsBrowser = FALSE;
    BOOL registerAsDropTarget = TRUE;
};

class CWebKitSite final : public COleControlSite {
public:
    CWebKitSite(const AFX_CONTROL_CREATE_PARAMS& params, GtkFixed* parent);
    ~CWebKitSite() override;
    HWND GetWindow() const override { return m_hWnd; }
    IDispatch* GetDispatch() const override { return m_dispatch; }
    void MoveWindow(const RECT& rect) override;
    RECT GetRect() const override { return m_rect; }
    BOOL EnableWindow(BOOL bEnable) override;
    BOOL IsWindowEnabled() const override { return gtk_widget_get_sensitive(m_widget); }
    BOOL ShowWindow(BOOL bShow) override;
    BOOL IsWindowVisible() const override { return gtk_widget_get_visible(m_widget); }

    // Navigations: each starts at once (ready state 1, busy) and ends in the load state above. An empty
    // address is about:blank, an absolute file path its file: address; headers, when given as text, are
    // "Name: value" lines. History is E_FAIL when there is no page in that direction.
    HRESULT Navigate(std::string url, const VARIANT* headers);
    HRESULT Reload(bool bypassCache);
    HRESULT StopLoading();
    HRESULT History(bool back);

    LONG ReadyState() const { return m_readyState; }
    bool IsBusy() const { return m_busy; }
    const std::string& LocationURL() const { return m_location; }
    // The page's title, as it is now (a script may change it); empty after a failed load.
    std::string LocationName() const;
    const std::string& StatusText() const { return m_statusText; }
    void SetStatusText(std::string text) { m_statusText = std::move(text); }
    // The type of the document loaded; empty after a failed load.
    std::string MimeType() const;

    // The view, for the commands of ExecWB (editing, zoom).
    WebKitWebView* View() const { return m_view; }
    BrowserModes& Modes() { return m_modes; }
    dispatch_internal::CNamedProperties& Properties() { return m_properties; }

private:
    static void OnDestroy(GtkWidget*, gpointer data);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data);
    void UpdateLocation();
    void Complete();

    // A title told once the current load has committed is the new document's (WebKit clears the older
    // one when the load starts). Told before the load finishes, it completes the page at the finish;
    // told after, it completes the page sooner than the script's answer.
    static void OnTitleChanged(GObject*, GParamSpec*, gpointer data);

    // A navigation within the page shown (to an anchor of it) starts no load: WebKit changes the address and
    // is done, without a load event (the address and the loading flag change, in either order). It ends
    // here, or ready state would wait for a start that never comes.
    static void OnLoadingChanged(GObject*, GParamSpec*, gpointer data);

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
    void ReadTitleThenComplete();
    static gboolean OnTitleWaitOver(gpointer data);
    void StopTitleWait();
    static void OnTitle(GObject* source, GAsyncResult* result, gpointer data);
    void LoadChanged(WebKitLoadEvent event);
    void LoadFailed(const gchar* uri, GError* error);

    // A load that WebKit committed as an empty page although it started for another address: WebKit
    // refused the address (it does so for restricted ports) without reporting a failure.
    bool Refused() const;
    std::string RefusalText() const;
    static void OnResponsivenessChanged(GObject*, GParamSpec*, gpointer data);

    // A web process that ends by itself (a crash, or WebKit's memory limit) takes the load it ran with it,
    // without a failure or a finish from WebKit: the load ends here as failed, or as stopped when Stop was
    // waiting for it. WebKit starts a new process for the next load. A process the control ended itself is
    // handled where it ends it.
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer data);
    void WebProcessEnded(const char* why);

    // Ends the page's web process, which no longer answers: a load being stopped ends as stopped, and a
    // navigation that waits for WebKit to start it is started again, in a new process.
    void EndUnresponsiveProcess();
    void BeginLoad();

    // Hands a navigation to WebKit; start is kept until WebKit starts the load, to start it again should the
    // web process not answer.
    void StartLoad(std::function<void()> start);
    static void LoadWithHeaders(WebKitWebView* view, const std::string& url, const std::string& headerText);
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

    BrowserModes m_modes;
    dispatch_internal::CNamedProperties m_properties;
};

} // namespace qz::webkit_internal
