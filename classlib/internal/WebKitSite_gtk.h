// Internal to the class library's GTK back end: the Web Browser control on Linux, a WebKitWebView in the
// parent's window, answering the dispatch identifiers of the browser interface that WebKit can serve.
// Everything else answers DISP_E_MEMBERNOTFOUND.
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
//
// This header declares the control's site (CWebKitSite) and its dispatch object; WebKitSite_gtk.cpp holds
// the site's window and its load state, WebBrowserControl_gtk.cpp the dispatch switch and what it stores.
#pragma once

#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "classlib/internal/ControlSite.h"
#include "classlib/internal/DispatchArgs.h"
#include "classlib/internal/GtkLayer.h"
#include "classlib/internal/WndPlatform.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qz::webkit_internal {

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

    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* p, VARIANT* r);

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
    HRESULT NavigateTo(std::string url, const VARIANT* headers);
    HRESULT Reload(bool bypassCache);
    HRESULT StopLoading();
    HRESULT History(bool back);
    HRESULT Position(LONG RECT::*near, LONG RECT::*far, bool isOrigin, WORD flags, DISPPARAMS* p, VARIANT* r);
    VARIANT* FindProperty(const std::u16string& name);
    HRESULT PutProperty(DISPPARAMS* p);
    HRESULT GetProperty(DISPPARAMS* p, VARIANT* r);
    static bool EditingCommand(LONG cmd, const char*& name);
    static bool Supported(LONG cmd);
    HRESULT ExecWB(DISPPARAMS* p);
    std::string MimeType();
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

} // namespace qz::webkit_internal
