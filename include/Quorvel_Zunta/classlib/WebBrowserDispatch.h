// The dispatch identifiers of the Web Browser control's IWebBrowser2 interface, each beside the member name
// the control answers it for through IDispatch::GetIDsOfNames. This is the one place the numbers are written:
// the browser wrapper, the HTML view, the Linux control and the tests all read them from here.
//
// Four members use the platform's standard identifiers instead of the interface's own numbers (100 to 556):
// Name (DISPID_VALUE), HWND (DISPID_HWND), ReadyState (DISPID_READYSTATE) and Refresh (DISPID_REFRESH).
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

// X(member name, identifier), in the order of the interface.
#define QZ_WEB_BROWSER_DISPIDS(X)                                                                            \
    X(GoBack, 100)                                                                                           \
    X(GoForward, 101)                                                                                        \
    X(GoHome, 102)                                                                                           \
    X(GoSearch, 103)                                                                                         \
    X(Navigate, 104)                                                                                         \
    X(Refresh, DISPID_REFRESH)                                                                               \
    X(Refresh2, 105)                                                                                         \
    X(Stop, 106)                                                                                             \
    X(Application, 200)                                                                                      \
    X(Parent, 201)                                                                                           \
    X(Container, 202)                                                                                        \
    X(Document, 203)                                                                                         \
    X(TopLevelContainer, 204)                                                                                \
    X(Type, 205)                                                                                             \
    X(Left, 206)                                                                                             \
    X(Top, 207)                                                                                              \
    X(Width, 208)                                                                                            \
    X(Height, 209)                                                                                           \
    X(LocationName, 210)                                                                                     \
    X(LocationURL, 211)                                                                                      \
    X(Busy, 212)                                                                                             \
    X(Quit, 300)                                                                                             \
    X(ClientToWindow, 301)                                                                                   \
    X(PutProperty, 302)                                                                                      \
    X(GetProperty, 303)                                                                                      \
    X(Name, DISPID_VALUE)                                                                                    \
    X(HWND, DISPID_HWND)                                                                                     \
    X(FullName, 400)                                                                                         \
    X(Path, 401)                                                                                             \
    X(Visible, 402)                                                                                          \
    X(StatusBar, 403)                                                                                        \
    X(StatusText, 404)                                                                                       \
    X(ToolBar, 405)                                                                                          \
    X(MenuBar, 406)                                                                                          \
    X(FullScreen, 407)                                                                                       \
    X(Navigate2, 500)                                                                                        \
    X(QueryStatusWB, 501)                                                                                    \
    X(ExecWB, 502)                                                                                           \
    X(ShowBrowserBar, 503)                                                                                   \
    X(ReadyState, DISPID_READYSTATE)                                                                         \
    X(Offline, 550)                                                                                          \
    X(Silent, 551)                                                                                           \
    X(RegisterAsBrowser, 552)                                                                                \
    X(RegisterAsDropTarget, 553)                                                                             \
    X(TheaterMode, 554)                                                                                      \
    X(AddressBar, 555)                                                                                       \
    X(Resizable, 556)

// The identifiers by member name: WebBrowserDispid::Navigate, WebBrowserDispid::ReadyState, ...
struct WebBrowserDispid {
    // The enumeration is unscoped but nested in the struct, so its names are reached only through
    // WebBrowserDispid:: and common words such as Type, Left and Name stay out of the global
    // scope, while a value still converts to DISPID without a cast. Inside this struct, HWND means
    // the enumerator and hides the window handle type. The fixed underlying type gives the values
    // the width and sign of DISPID, which the platform's negative identifiers, such as
    // DISPID_READYSTATE (-525), need.
    enum : DISPID {
// Turns one list line into one enumerator: X(Navigate, 104) becomes Navigate = (104), and the
// comma left after the last one is allowed in an enumeration. As each value is written out, moving
// a line in the list changes no identifier. A repeated member name would not compile, but a
// repeated number would be accepted silently.
#define QZ_WEB_BROWSER_DISPID_ENUMERATOR(name, id) name = (id),
        // The list expands here with the macro just defined and again below for the table, so a
        // member added to the list appears in both. The helper macro is undefined straight
        // afterwards so that it does not reach the files that include this header.
        QZ_WEB_BROWSER_DISPIDS(QZ_WEB_BROWSER_DISPID_ENUMERATOR)
#undef QZ_WEB_BROWSER_DISPID_ENUMERATOR
    };
};

// The same identifiers as a table, for what goes through them by name.
struct tagWebBrowserDispid {
    // A string literal made from the list's spelling, so it lives as long as the program and must
    // not be freed. Compare its characters, not the pointer. It is narrow text, whereas
    // IDispatch::GetIDsOfNames takes OLECHAR names, so one side has to be converted before a
    // comparison.
    const char* name;
    // Zero and negative numbers are valid here: Name has DISPID_VALUE, which is 0, and HWND has a
    // negative one. A lookup therefore can't use 0 or a sign test to mean that nothing was found.
    DISPID id;
};

// Each row takes its number from the enumerator, not from the macro's id argument, so table and
// enumeration can't disagree: the Navigate line gives {"Navigate", WebBrowserDispid::Navigate},
// which is 104. Rows keep the list's order and are not sorted by number, since Refresh (negative)
// stands between 104 and 105, so a search has to be linear. No end mark closes the table; loop
// over the array's own size. Being inline, it is one object shared by the source files that
// include it.
inline constexpr tagWebBrowserDispid kWebBrowserDispids[] = {
#define QZ_WEB_BROWSER_DISPID_ENTRY(name, id) {#name, WebBrowserDispid::name},
    QZ_WEB_BROWSER_DISPIDS(QZ_WEB_BROWSER_DISPID_ENTRY)
#undef QZ_WEB_BROWSER_DISPID_ENTRY
};
