// Internal (Linux): the window back end, a module of its own in the module folder beside the class library's
// file (QZ_MODULE_FOLDER, cmake/Targets.cmake). It holds the code over GTK 3 and WebKitGTK
// (classlib/CMakeLists.txt: the windows in Wnd_gtk.cpp, the browser control in WebKitSite_gtk.cpp and the
// files of its dispatch, commands and properties, its factory in WebBrowserControl_gtk.cpp, the arguments of
// its dispatch calls in DispatchArgs.cpp, and this table's entry point in WindowBackend_gtk.cpp), so that a
// process that never makes a window never loads those libraries: the class library (WindowBackend_linux.cpp)
// loads the back end the first time a window, the browser control or the message pump is needed and reaches
// it only through this table. The back end (WindowBackend_gtk.cpp) exports nothing else.
#pragma once

#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "classlib/internal/ControlSite.h"
#include "classlib/internal/WndPlatform.h"

// The back end's entry points: CWndPlatform's members, the built-in controls and the message pump, with
// their contracts (internal/WndPlatform.h, MessagePump.h). Only the window thread calls them.
struct AFX_WINDOW_BACKEND {
    // sizeof(AFX_WINDOW_BACKEND) in the back end's build: a back end of another build is refused.
    unsigned cbSize;
    BOOL (*pfnCreate)(CWnd* pWnd, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParent);
    void (*pfnDestroy)(CWnd* pWnd);
    void (*pfnForget)(CWnd* pWnd);
    BOOL (*pfnEnable)(const CWnd* pWnd, BOOL bEnable);
    BOOL (*pfnIsEnabled)(const CWnd* pWnd);
    BOOL (*pfnShow)(const CWnd* pWnd, BOOL bShow);
    BOOL (*pfnIsVisible)(const CWnd* pWnd);
    void (*pfnMove)(CWnd* pWnd, const RECT& rect);
    RECT (*pfnGetRect)(const CWnd* pWnd);
    LRESULT (*pfnDefWindowProc)(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
    CWnd* (*pfnFromHandle)(HWND hWnd);
    // The factory the back end has for a built-in control's class, or null.
    AFX_CONTROL_FACTORY (*pfnBuiltInControl)(REFCLSID clsid);
    BOOL (*pfnPumpMessages)();
    BOOL (*pfnPumpUntil)(AFX_PUMP_PREDICATE pfnDone, void* pContext, DWORD dwTimeoutMs);
    int (*pfnRunMessageLoop)();
    void (*pfnQuitMessageLoop)(int nExitCode);
};

// The one symbol the back end exports: a function answering its table, which lives as long as the process.
#define AFX_WINDOW_BACKEND_ENTRY "QzWindowBackend"
typedef const AFX_WINDOW_BACKEND* (*AFX_WINDOW_BACKEND_PROC)();
