// The window layer of the class library on Linux: CWndPlatform, the built-in controls and the message pump,
// forwarded to the window back end (WindowBackend.h), which is loaded on the first call that needs a window.
//
// Calls about a window that cannot exist without the back end (an object that never had one) answer as the
// layer does for such an object, without loading anything. When the back end cannot be loaded (its file is
// missing or refused), no window can be made: Create fails as it does without a display, the browser
// control cannot be created, and the message pump has no events to handle.
#include "classlib/internal/WindowBackend.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The back end's file, in the module folder beside the class library's own file: the build tree and the
// installed packages lay the two out alike. Not the library folder itself, where every shared object is a
// public library for the loader. A target built without a back end (cmake/Targets.cmake) has none to
// look for: every window call answers as when the file is missing.
#if defined(QZ_WINDOW_BACKEND_FILE)
const char kBackendFile[] = QZ_WINDOW_BACKEND_FILE;
#else
const char kBackendFile[] = "";
#endif

std::atomic<const AFX_WINDOW_BACKEND*> g_backend{nullptr};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const AFX_WINDOW_BACKEND* OpenBackend(const std::string& folder) {
    // Never closed: GTK cannot be unloaded from a process.
    void* library = dlopen((folder + "/" + kBackendFile).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        return nullptr;
    }
    auto entry = reinterpret_cast<AFX_WINDOW_BACKEND_PROC>(dlsym(library, AFX_WINDOW_BACKEND_ENTRY));
    const AFX_WINDOW_BACKEND* backend = entry ? entry() : nullptr;
    return backend && backend->cbSize == sizeof(AFX_WINDOW_BACKEND) ? backend : nullptr;
}

const AFX_WINDOW_BACKEND* LoadBackend() {
    if (kBackendFile[0] == '\0') {
        return nullptr;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FolderOf), &info) == 0 || !info.dli_fname) {
        return nullptr;
    }
    // The folder the class library was loaded from, and else the one its file really is in (it may have
    // been reached through a link from elsewhere).
    if (const AFX_WINDOW_BACKEND* backend = OpenBackend(FolderOf(info.dli_fname))) {
        return backend;
    }
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) ? OpenBackend(FolderOf(resolved)) : nullptr;
}

// The back end, loaded on the first call from any thread; null when it cannot be loaded.
const AFX_WINDOW_BACKEND* Backend() {
    static std::once_flag once;
    std::call_once(once, [] { g_backend.store(LoadBackend(), std::memory_order_release); });
    return g_backend.load(std::memory_order_acquire);
}

// The back end if it has been loaded already: what calls about an existing window use, since a window
// exists only once the back end has made it.
const AFX_WINDOW_BACKEND* Loaded() {
    return g_backend.load(std::memory_order_acquire);
}

COleControlSite* CreateBrowser(const AFX_CONTROL_CREATE_PARAMS& params) {
    const AFX_WINDOW_BACKEND* backend = Backend();
    AFX_CONTROL_FACTORY factory = backend ? backend->pfnBuiltInControl(CLSID_QzWebBrowser) : nullptr;
    return factory ? factory(params) : nullptr;
}

// What the pump does without a back end: a quit request is kept for the next loop, as the back end does.
bool g_quit = false;
int g_exitCode = 0;

} // namespace

BOOL CWndPlatform::Create(CWnd* pWnd, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParent) {
    const AFX_WINDOW_BACKEND* backend = Backend();
    return backend ? backend->pfnCreate(pWnd, lpszWindowName, dwStyle, rect, pParent) : FALSE;
}

void CWndPlatform::Destroy(CWnd* pWnd) {
    if (const AFX_WINDOW_BACKEND* backend = Loaded()) {
        backend->pfnDestroy(pWnd);
    } else {
        pWnd->OnWindowGone();
    }
}

void CWndPlatform::Forget(CWnd* pWnd) {
    if (const AFX_WINDOW_BACKEND* backend = Loaded()) {
        backend->pfnForget(pWnd);
    }
}

BOOL CWndPlatform::Enable(const CWnd* pWnd, BOOL bEnable) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnEnable(pWnd, bEnable) : FALSE;
}

BOOL CWndPlatform::IsEnabled(const CWnd* pWnd) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnIsEnabled(pWnd) : FALSE;
}

BOOL CWndPlatform::Show(const CWnd* pWnd, BOOL bShow) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnShow(pWnd, bShow) : FALSE;
}

BOOL CWndPlatform::IsVisible(const CWnd* pWnd) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnIsVisible(pWnd) : FALSE;
}

void CWndPlatform::Move(CWnd* pWnd, const RECT& rect) {
    if (const AFX_WINDOW_BACKEND* backend = Loaded()) {
        backend->pfnMove(pWnd, rect);
    }
}

RECT CWndPlatform::GetRect(const CWnd* pWnd) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnGetRect(pWnd) : RECT{0, 0, 0, 0};
}

LRESULT CWndPlatform::DefWindowProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnDefWindowProc(pWnd, message, wParam, lParam) : 0;
}

CWnd* CWndPlatform::FromHandle(HWND hWnd) {
    const AFX_WINDOW_BACKEND* backend = Loaded();
    return backend ? backend->pfnFromHandle(hWnd) : nullptr;
}

COleControlSite* CWndPlatform::CreateDefaultControl(const AFX_CONTROL_CREATE_PARAMS&) {
    return nullptr; // no other way of hosting a control on Linux
}

// The browser is in the table from the start, as a factory that loads the back end when it is used.
void AfxRegisterBuiltInControls() {
    AfxRegisterBuiltInControl(CLSID_QzWebBrowser, &CreateBrowser);
}

BOOL AfxPumpMessages() {
    if (const AFX_WINDOW_BACKEND* backend = Backend()) {
        return backend->pfnPumpMessages();
    }
    return !g_quit;
}

BOOL AfxPumpUntil(AFX_PUMP_PREDICATE pfnDone, void* pContext, DWORD dwTimeoutMs) {
    if (const AFX_WINDOW_BACKEND* backend = Backend()) {
        return backend->pfnPumpUntil(pfnDone, pContext, dwTimeoutMs);
    }
    // No events can come; conditions that another thread changes are still waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwTimeoutMs);
    for (;;) {
        if (pfnDone(pContext)) {
            return TRUE;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return FALSE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<DWORD>(dwTimeoutMs, 50)));
    }
}

int AfxRunMessageLoop() {
    if (const AFX_WINDOW_BACKEND* backend = Backend()) {
        return backend->pfnRunMessageLoop();
    }
    // Nothing could ever end the loop but a request made before it: without one it ends at once.
    const int exitCode = g_quit ? g_exitCode : -1;
    g_quit = false;
    return exitCode;
}

void AfxQuitMessageLoop(int nExitCode) {
    if (const AFX_WINDOW_BACKEND* backend = Backend()) {
        backend->pfnQuitMessageLoop(nExitCode);
        return;
    }
    g_exitCode = nExitCode;
    g_quit = true;
}
