// The browser interface of the Linux control (classlib/internal/BrowserDispatch_gtk.h): a table of the
// dispatch identifiers it answers, each with the kinds of call it takes and a small function over the site.
#include "classlib/internal/BrowserDispatch_gtk.h"

#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "classlib/internal/BrowserCommands_gtk.h"
#include "classlib/internal/DispatchArgs.h"
#include "classlib/internal/WebKitSite_gtk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

using namespace qz::dispatch_internal;

namespace qz::webkit_internal {

namespace {

const char kControlName[] = "WebKitGTK Web View";

enum : LONG { REFRESH_COMPLETELY = 3 };

// One call of a member: the site it is for, its kind (DISPATCH_* flags), its arguments and the caller's
// result slot (null when the caller wants none).
struct Call {
    // A Call borrows all it refers to and lives only while Invoke runs its handler, so a handler
    // must not keep it.
    CWebKitSite& site;
    WORD flags;
    DISPPARAMS* p;
    VARIANT* r;
};

// The kinds of call a member answers; any other kind is DISP_E_MEMBERNOTFOUND. A property's handler tells a
// put from a get itself.
enum class Kind { Method, Get, Property };

// One row of the dispatch table. The handler is a plain function pointer, which lets the whole
// table be a compile-time constant.
struct Member {
    DISPID id;
    Kind kind;
    HRESULT (*handler)(const Call& call);

    // A Property row lets every kind of call through, so its handler has to refuse what is neither
    // a put nor a get, as Position, Visible and StatusText do with DISP_E_MEMBERNOTFOUND.
    bool Answers(WORD flags) const {
        switch (kind) {
        case Kind::Method:
            return IsMethod(flags);
        case Kind::Get:
            return IsGet(flags);
        case Kind::Property:
            return true;
        }
        // Reached only if kind holds a value outside the enumeration; such a row answers nothing.
        return false;
    }
};

// History takes the direction: true goes back, false goes forward.
HRESULT GoBack(const Call& c) {
    return c.site.History(true);
}

HRESULT GoForward(const Call& c) {
    return c.site.History(false);
}

// Home is the blank page, with no headers passed.
HRESULT GoHome(const Call& c) {
    return c.site.Navigate("about:blank", nullptr);
}

// (URL, Flags, TargetFrameName, PostData, Headers); Navigate2 takes the same with the address as a variant.
HRESULT Navigate(const Call& c) {
    // Only the address (argument 0) and the headers (argument 4) are read; the three arguments
    // between them have no effect. An address that can't be read as text is refused before the
    // site is touched.
    std::string url;
    if (!GetText(Arg(c.p, 0), url)) {
        return DISP_E_TYPEMISMATCH;
    }
    return c.site.Navigate(url, Arg(c.p, 4));
}

HRESULT Refresh(const Call& c) {
    return c.site.Reload(false);
}

// (Level)
HRESULT Refresh2(const Call& c) {
    // A missing level counts as 0, an ordinary reload. Only level 3 passes true to Reload; other
    // numbers act like 0.
    LONG level = 0;
    const VARIANT* arg = Arg(c.p, 0);
    if (!Missing(arg) && !GetLong(arg, level)) {
        return DISP_E_TYPEMISMATCH;
    }
    return c.site.Reload(level == REFRESH_COMPLETELY);
}

HRESULT Stop(const Call& c) {
    return c.site.StopLoading();
}

// The control itself.
HRESULT Application(const Call& c) {
    if (c.r) {
        // The result slot is treated as uninitialised output, so it is initialised, not cleared:
        // clearing would try to free whatever its old bytes seem to hold.
        VariantInit(c.r);
        c.r->vt = VT_DISPATCH;
        c.r->pdispVal = c.site.GetDispatch();
        // The caller releases the result when it clears the variant, so the result needs a
        // reference of its own.
        c.r->pdispVal->AddRef();
    }
    return S_OK;
}

HRESULT Type(const Call& c) {
    return ReturnText(c.r, c.site.MimeType());
}

// Left and Top (isOrigin) move the control by its near edge; Width and Height move its far edge.
template <LONG RECT::*near, LONG RECT::*far, bool isOrigin>
HRESULT Position(const Call& c) {
    // With left 10 and right 110, putting Left = 50 gives 50 to 150, as the width of 100 is kept,
    // while putting Width = 50 gives 10 to 60. The other axis keeps its values, because the whole
    // rectangle is read, changed and handed back.
    if (IsPut(c.flags)) {
        LONG value = 0;
        if (!GetLong(Arg(c.p, 0), value)) {
            return DISP_E_TYPEMISMATCH;
        }
        RECT rect = c.site.GetRect();
        if (isOrigin) {
            // The extent has to be taken before the near edge is overwritten; afterwards the old
            // size could no longer be worked out.
            const LONG extent = rect.*far - rect.*near;
            rect.*near = value;
            rect.*far = value + extent;
        } else {
            rect.*far = rect.*near + value;
        }
        c.site.MoveWindow(rect);
        return S_OK;
    }
    if (IsGet(c.flags)) {
        const RECT rect = c.site.GetRect();
        return ReturnLong(c.r, isOrigin ? rect.*near : rect.*far - rect.*near);
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT LocationName(const Call& c) {
    return ReturnText(c.r, c.site.LocationName());
}

HRESULT LocationURL(const Call& c) {
    return ReturnText(c.r, c.site.LocationURL());
}

HRESULT Busy(const Call& c) {
    return ReturnBool(c.r, c.site.IsBusy());
}

// (Property, vtValue)
HRESULT PutProperty(const Call& c) {
    std::string name;
    const VARIANT* value = Arg(c.p, 1);
    // The value may be of any type, but it must be present, since it is dereferenced below.
    if (!GetText(Arg(c.p, 0), name) || !value) {
        return DISP_E_TYPEMISMATCH;
    }
    return c.site.Properties().Put(Wide(name), *value);
}

// (Property)
HRESULT GetProperty(const Call& c) {
    std::string name;
    if (!GetText(Arg(c.p, 0), name)) {
        return DISP_E_TYPEMISMATCH;
    }
    // Without a result slot the property isn't looked up at all, and the call succeeds for any
    // readable name.
    return c.r ? c.site.Properties().CopyTo(Wide(name), c.r) : S_OK;
}

HRESULT Name(const Call& c) {
    return ReturnText(c.r, kControlName);
}

HRESULT WindowHandle(const Call& c) {
    return ReturnLong(c.r, static_cast<LONG>(reinterpret_cast<uintptr_t>(c.site.GetWindow())));
}

// Any nonzero number shows the control, which covers VARIANT_TRUE, whose value is -1.
HRESULT Visible(const Call& c) {
    if (IsPut(c.flags)) {
        LONG value = 0;
        if (!GetLong(Arg(c.p, 0), value)) {
            return DISP_E_TYPEMISMATCH;
        }
        c.site.ShowWindow(value != 0);
        return S_OK;
    }
    return IsGet(c.flags) ? ReturnBool(c.r, c.site.IsWindowVisible() != FALSE) : DISP_E_MEMBERNOTFOUND;
}

HRESULT StatusText(const Call& c) {
    if (IsPut(c.flags)) {
        std::string text;
        if (!GetText(Arg(c.p, 0), text)) {
            return DISP_E_TYPEMISMATCH;
        }
        // The text is a local that isn't used again, so it is moved to the site instead of copied.
        c.site.SetStatusText(std::move(text));
        return S_OK;
    }
    return IsGet(c.flags) ? ReturnText(c.r, c.site.StatusText()) : DISP_E_MEMBERNOTFOUND;
}

// (cmdID)
HRESULT QueryStatusWB(const Call& c) {
    LONG cmd = 0;
    if (!GetLong(Arg(c.p, 0), cmd)) {
        return DISP_E_TYPEMISMATCH;
    }
    // An unknown command is no error here: the call succeeds with status 0.
    return ReturnLong(c.r, CommandStatus(cmd));
}

// (cmdID, cmdexecopt, pvaIn, pvaOut)
HRESULT ExecWB(const Call& c) {
    LONG cmd = 0;
    if (!GetLong(Arg(c.p, 0), cmd)) {
        return DISP_E_TYPEMISMATCH;
    }
    // The execution option (argument 1) isn't read. Input and output are passed on as they come,
    // present or not, and the zoom commands deal with a missing one.
    return ExecuteCommand(c.site, cmd, Arg(c.p, 2), Arg(c.p, 3));
}

HRESULT ReadyState(const Call& c) {
    return ReturnLong(c.r, c.site.ReadyState());
}

// A decoration or mode that the site stores: a boolean (asBool), or the tool bar's number.
template <auto field, bool asBool>
HRESULT Mode(const Call& c) {
    // The field is a template argument, so each stored mode gets its own function with the handler
    // signature the table needs. The flags go along because these rows are properties, where put
    // and get share one handler.
    return Stored(c.site.Modes().*field, asBool, c.flags, c.p, c.r);
}

// Sorted by identifier (checked below) for FindMember's binary search. GoSearch, Parent, Container, Document,
// TopLevelContainer, Quit, ClientToWindow, FullName, Path and ShowBrowserBar are not here: nothing in a web
// view stands behind them.
constexpr Member kMembers[] = {
    {WebBrowserDispid::Refresh, Kind::Method, &Refresh},
    {WebBrowserDispid::ReadyState, Kind::Get, &ReadyState},
    {WebBrowserDispid::HWND, Kind::Get, &WindowHandle},
    {WebBrowserDispid::Name, Kind::Get, &Name},
    {WebBrowserDispid::GoBack, Kind::Method, &GoBack},
    {WebBrowserDispid::GoForward, Kind::Method, &GoForward},
    {WebBrowserDispid::GoHome, Kind::Method, &GoHome},
    {WebBrowserDispid::Navigate, Kind::Method, &Navigate},
    {WebBrowserDispid::Refresh2, Kind::Method, &Refresh2},
    {WebBrowserDispid::Stop, Kind::Method, &Stop},
    {WebBrowserDispid::Application, Kind::Get, &Application},
    {WebBrowserDispid::Type, Kind::Get, &Type},
    {WebBrowserDispid::Left, Kind::Property, &Position<&RECT::left, &RECT::right, true>},
    {WebBrowserDispid::Top, Kind::Property, &Position<&RECT::top, &RECT::bottom, true>},
    {WebBrowserDispid::Width, Kind::Property, &Position<&RECT::left, &RECT::right, false>},
    {WebBrowserDispid::Height, Kind::Property, &Position<&RECT::top, &RECT::bottom, false>},
    {WebBrowserDispid::LocationName, Kind::Get, &LocationName},
    {WebBrowserDispid::LocationURL, Kind::Get, &LocationURL},
    {WebBrowserDispid::Busy, Kind::Get, &Busy},
    {WebBrowserDispid::PutProperty, Kind::Method, &PutProperty},
    {WebBrowserDispid::GetProperty, Kind::Method, &GetProperty},
    {WebBrowserDispid::Visible, Kind::Property, &Visible},
    {WebBrowserDispid::StatusBar, Kind::Property, &Mode<&BrowserModes::statusBar, true>},
    {WebBrowserDispid::StatusText, Kind::Property, &StatusText},
    {WebBrowserDispid::ToolBar, Kind::Property, &Mode<&BrowserModes::toolBar, false>},
    {WebBrowserDispid::MenuBar, Kind::Property, &Mode<&BrowserModes::menuBar, true>},
    {WebBrowserDispid::FullScreen, Kind::Property, &Mode<&BrowserModes::fullScreen, true>},
    {WebBrowserDispid::Navigate2, Kind::Method, &Navigate},
    {WebBrowserDispid::QueryStatusWB, Kind::Method, &QueryStatusWB},
    {WebBrowserDispid::ExecWB, Kind::Method, &ExecWB},
    {WebBrowserDispid::Offline, Kind::Property, &Mode<&BrowserModes::offline, true>},
    {WebBrowserDispid::Silent, Kind::Property, &Mode<&BrowserModes::silent, true>},
    {WebBrowserDispid::RegisterAsBrowser, Kind::Property, &Mode<&BrowserModes::registerAsBrowser, true>},
    {WebBrowserDispid::RegisterAsDropTarget, Kind::Property,
     &Mode<&BrowserModes::registerAsDropTarget, true>},
    {WebBrowserDispid::TheaterMode, Kind::Property, &Mode<&BrowserModes::theaterMode, true>},
    {WebBrowserDispid::AddressBar, Kind::Property, &Mode<&BrowserModes::addressBar, true>},
    {WebBrowserDispid::Resizable, Kind::Property, &Mode<&BrowserModes::resizable, true>},
};

// Comparing neighbours is enough to prove the whole order. Using >= also rejects two equal
// identifiers, of which the search could only ever find the first.
constexpr bool SortedById() {
    for (size_t i = 1; i < std::size(kMembers); ++i) {
        if (kMembers[i - 1].id >= kMembers[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(SortedById(), "kMembers must be sorted by identifier, each identifier once");

// lower_bound gives the first row whose identifier isn't below the key. For an identifier not in
// the table that is the next higher row, or the end, so both are checked, the end first because it
// can't be dereferenced.
const Member* FindMember(DISPID id) {
    const Member* end = std::end(kMembers);
    const Member* found = std::lower_bound(std::begin(kMembers), end, id,
                                           [](const Member& member, DISPID key) { return member.id < key; });
    return found != end && found->id == id ? found : nullptr;
}

} // namespace

// Both supported interfaces are answered with the same pointer, and the reference added here
// belongs to the caller. For any other interface the output is set to null, so the caller isn't
// left with a stale pointer.
HRESULT STDMETHODCALLTYPE CBrowserDispatch::QueryInterface(REFIID riid, void** ppv) {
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

// A count of 0 tells callers that there is no type information, so they have to work through
// identifiers and Invoke.
HRESULT STDMETHODCALLTYPE CBrowserDispatch::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) {
        return E_POINTER;
    }
    *pctinfo = 0;
    return S_OK;
}

// Every call passes the same checks in order: site, table row, kind of call, then the handler,
// whose status is returned unchanged. The exception and argument-error outputs are never filled,
// so a caller learns of a failure from the returned status alone.
HRESULT STDMETHODCALLTYPE CBrowserDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                   VARIANT* result, EXCEPINFO*, UINT*) {
    // This has to come first: the handlers take the site by reference and don't test it.
    if (!m_site) {
        return CO_E_OBJNOTCONNECTED;
    }
    const Member* member = FindMember(id);
    // An unknown identifier and a wrong kind of call get the same answer. A put on LocationURL,
    // which is a Get row, ends here without reaching its handler.
    if (!member || !member->Answers(flags)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    return member->handler(Call{*m_site, flags, params, result});
}

} // namespace qz::webkit_internal
