// The window layer on Windows: a CWnd's plain window is a window of the class library's own window class,
// whose window procedure hands every message to the object's WindowProc (and so to its message map).
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "classlib/internal/WndPlatform.h"

// Backs CWnd with Win32 windows and runs the thread's message queue. Create hands the CWnd pointer
// to the system as the creation parameter; the window procedure stores it as a window property at
// WM_NCCREATE, then finds the object there for later messages and passes them to
// CWndPlatform::Dispatch. The property goes at WM_NCDESTROY or in Forget, and from then on the
// window gets default handling. The pump and the main loop share a quit flag and exit code, since
// either may be the one that takes WM_QUIT.
COleControlSite* AfxCreateOleControlSite(const AFX_CONTROL_CREATE_PARAMS& params);

namespace {

const char kClassName[] = "Quorvel_Zunta_Wnd";
const char kOwnerProp[] = "Quorvel_Zunta_CWnd";

// Finds the module by the address of a static inside it, so the answer is right in a DLL as well
// as in an executable. The reference count is left unchanged, so no FreeLibrary is owed.
HINSTANCE ThisModule() {
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &anchor, &module);
    return module;
}

LRESULT CALLBACK WindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* owner = static_cast<CWnd*>(create->lpCreateParams);
        SetPropA(hWnd, kOwnerProp, owner);
        owner->m_hWnd = hWnd; // messages sent during creation already reach the object
    }
    auto* owner = static_cast<CWnd*>(GetPropA(hWnd, kOwnerProp));
    // Some messages come before WM_NCCREATE, such as WM_GETMINMAXINFO for a frame, and others
    // after Forget has cut the link; neither kind has an object to go to.
    if (!owner) {
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        RemovePropA(hWnd, kOwnerProp);
        const LRESULT result = ::DefWindowProcA(hWnd, message, wParam, lParam);
        // Comes last, with the result already saved: nothing here touches the owner afterwards, so
        // the call may end the object.
        owner->OnWindowGone();
        return result;
    }
    return CWndPlatform::Dispatch(owner, message, wParam, lParam);
}

bool RegisterClassOnce() {
    // The static is initialised once and keeps a failure too, so every later Create then returns
    // FALSE without trying again.
    static const bool registered = [] {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProcedure;
        wc.hInstance = ThisModule();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// Set when AfxPumpMessages takes WM_QUIT and cleared by AfxRunMessageLoop; until then each pump
// call returns FALSE.
bool g_quit = false;
int g_exitCode = 0;

} // namespace

BOOL CWndPlatform::Create(CWnd* pWnd, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParent) {
    if (!RegisterClassOnce()) {
        return FALSE;
    }
    HWND parent = pParent ? pParent->m_hWnd : nullptr;
    DWORD style = dwStyle;
    // The style follows the parent handle, whatever the caller passed: CreateWindowExA refuses
    // WS_CHILD without a parent.
    if (parent) {
        style |= WS_CHILD;
    } else {
        style &= ~static_cast<DWORD>(WS_CHILD);
    }
    // This parameter means the control identifier for a child window but a menu handle for a
    // top-level one, hence null there.
    HMENU id = parent ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(pWnd->GetDlgCtrlID())) : nullptr;
    HWND hWnd =
        CreateWindowExA(0, kClassName, lpszWindowName ? lpszWindowName : "", style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, parent, id, ThisModule(), pWnd);
    if (!hWnd) {
        // Creation can fail after WM_NCCREATE has already stored the handle in the object.
        pWnd->m_hWnd = nullptr;
        return FALSE;
    }
    pWnd->m_hWnd = hWnd;
    return TRUE;
}

void CWndPlatform::Destroy(CWnd* pWnd) {
    // On success WM_NCDESTROY has been handled before this returns, so the window procedure has
    // already called OnWindowGone.
    if (!::DestroyWindow(pWnd->m_hWnd)) {
        pWnd->OnWindowGone(); // already gone
    }
}

void CWndPlatform::Forget(CWnd* pWnd) {
    // The object goes before its window: cut the window loose from it.
    if (pWnd->m_hWnd && GetPropA(pWnd->m_hWnd, kOwnerProp) == pWnd) {
        RemovePropA(pWnd->m_hWnd, kOwnerProp);
    }
}

BOOL CWndPlatform::Enable(const CWnd* pWnd, BOOL bEnable) {
    ::EnableWindow(pWnd->m_hWnd, bEnable);
    // The system call returns the previous state, not success, so its result is not passed on;
    // Show does the same.
    return TRUE;
}

BOOL CWndPlatform::IsEnabled(const CWnd* pWnd) {
    return ::IsWindowEnabled(pWnd->m_hWnd);
}

BOOL CWndPlatform::Show(const CWnd* pWnd, BOOL bShow) {
    ::ShowWindow(pWnd->m_hWnd, bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CWndPlatform::IsVisible(const CWnd* pWnd) {
    // Reads the window's own style bit; ::IsWindowVisible would also answer no when a parent is
    // hidden.
    return (GetWindowLongA(pWnd->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CWndPlatform::Move(CWnd* pWnd, const RECT& rect) {
    ::MoveWindow(pWnd->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

RECT CWndPlatform::GetRect(const CWnd* pWnd) {
    RECT rect = {0, 0, 0, 0};
    ::GetWindowRect(pWnd->m_hWnd, &rect);
    if (HWND parent = ::GetParent(pWnd->m_hWnd)) {
        // Treats the rectangle as two points and maps them from screen to parent client
        // coordinates: with the parent's client origin at 100,50, a corner at 110,70 becomes
        // 10,20.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

LRESULT CWndPlatform::DefWindowProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return pWnd->m_hWnd ? ::DefWindowProcA(pWnd->m_hWnd, message, wParam, lParam) : 0;
}

CWnd* CWndPlatform::FromHandle(HWND hWnd) {
    return static_cast<CWnd*>(GetPropA(hWnd, kOwnerProp));
}

COleControlSite* CWndPlatform::CreateDefaultControl(const AFX_CONTROL_CREATE_PARAMS& params) {
    return AfxCreateOleControlSite(params);
}

void AfxRegisterBuiltInControls() {} // every control comes through OLE

BOOL AfxPumpMessages() {
    MSG msg;
    // At most 1000 messages a call, so a queue that keeps filling cannot hold the caller here.
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            g_quit = true; // kept for AfxRunMessageLoop, which the message no longer reaches
            g_exitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !g_quit;
}

BOOL AfxPumpUntil(AFX_PUMP_PREDICATE pfnDone, void* pContext, DWORD dwTimeoutMs) {
    // With a timeout of 0 the loop still pumps once and tests the condition once before giving up.
    const ULONGLONG deadline = GetTickCount64() + dwTimeoutMs;
    for (;;) {
        AfxPumpMessages();
        if (pfnDone(pContext)) {
            return TRUE;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return FALSE;
        }
        // Sleeps 50 ms at most, because the condition may change without a message: with 500 ms
        // left it waits 50, with 30 left it waits 30.
        const DWORD wait = static_cast<DWORD>(deadline - now < 50 ? deadline - now : 50);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}

int AfxRunMessageLoop() {
    if (g_quit) { // a pump already took the quit request
        g_quit = false;
        return g_exitCode;
    }
    MSG msg;
    BOOL got;
    // GetMessageA has three outcomes: 0 for WM_QUIT, -1 for an error, anything else for a message
    // to dispatch. Only after 0 does wParam hold the exit code.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : -1;
}

void AfxQuitMessageLoop(int nExitCode) {
    // Goes to the calling thread's queue, so it must be called on the thread that runs the loop;
    // g_quit is set only if a pump takes the message first.
    PostQuitMessage(nExitCode);
}
