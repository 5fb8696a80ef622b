// The window layer on Linux: a CWnd's window is a GtkFixed (so that children are placed at coordinates, as
// on Windows); a top-level frame is a GtkWindow holding that GtkFixed.
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "classlib/internal/GtkLayer.h"
#include "classlib/internal/WndPlatform.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct WindowRecord {
    CWnd* owner;
    GtkWidget* toplevel; // null for a child window
    GtkWidget* fixed;    // the window itself
    RECT rect;
    int width, height; // last size reported by WM_SIZE
};

// Handles start well above 0 and step by 4, as on Windows; they are never reused within a process.
uint32_t g_nextHandle = 0x10000;
std::unordered_map<uint32_t, GtkWidget*>& Handles() {
    static auto* handles = new std::unordered_map<uint32_t, GtkWidget*>;
    return *handles;
}

const char kHandleKey[] = "qz-hwnd";
const char kOwnerKey[] = "qz-cwnd";

uint32_t HandleValue(HWND hWnd) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hWnd));
}

void OnHandleWidgetDestroy(GtkWidget* widget, gpointer) {
    const auto value =
        static_cast<uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), kHandleKey)));
    Handles().erase(value);
}

WindowRecord* RecordOf(const CWnd* pWnd) {
    return static_cast<WindowRecord*>(CWndPlatform::PlatformRecord(pWnd));
}

GtkWidget* Outer(const WindowRecord* record) {
    return record->toplevel ? record->toplevel : record->fixed;
}

void OnFixedDestroy(GtkWidget*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    record->fixed = nullptr;
    record->toplevel = nullptr;
    CWnd* owner = record->owner;
    CWndPlatform::Dispatch(owner, WM_DESTROY, 0, 0);
    owner->OnWindowGone(); // deletes the record (Forget)
}

void OnFixedSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    if (allocation->width == record->width && allocation->height == record->height) {
        return;
    }
    record->width = allocation->width;
    record->height = allocation->height;
    CWndPlatform::Dispatch(record->owner, WM_SIZE, SIZE_RESTORED,
                           MAKELPARAM(allocation->width, allocation->height));
}

bool g_quit = false;
int g_exitCode = 0;

} // namespace

bool AfxGtkInit() {
    static bool initialised = false;
    static bool available = false;
    if (!initialised) {
        initialised = true;
        // GTK's start-up would set the process's locale from the environment, changing how the host's own
        // printf and strtod read and write numbers. A host that started GTK itself (it has a display open)
        // has had its locale set already, and GTK warns about the call once it has started.
        if (!gdk_display_get_default()) {
            gtk_disable_setlocale();
        }
        available = gtk_init_check(nullptr, nullptr) != FALSE;
    }
    return available;
}

HWND AfxGtkAttachHandle(GtkWidget* widget) {
    const uint32_t value = g_nextHandle;
    g_nextHandle += 4;
    Handles()[value] = widget;
    g_object_set_data(G_OBJECT(widget), kHandleKey, GUINT_TO_POINTER(value));
    g_signal_connect(widget, "destroy", G_CALLBACK(OnHandleWidgetDestroy), nullptr);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

GtkWidget* AfxGtkWidgetFromHandle(HWND hWnd) {
    auto it = Handles().find(HandleValue(hWnd));
    return it == Handles().end() ? nullptr : it->second;
}

GtkFixed* AfxGtkChildContainer(HWND hWnd) {
    GtkWidget* widget = AfxGtkWidgetFromHandle(hWnd);
    return widget && GTK_IS_FIXED(widget) ? GTK_FIXED(widget) : nullptr;
}

void AfxGtkPlace(GtkFixed* parent, GtkWidget* child, const RECT& rect) {
    gtk_fixed_put(parent, child, rect.left, rect.top);
    gtk_widget_set_size_request(child, std::max<LONG>(rect.right - rect.left, 1),
                                std::max<LONG>(rect.bottom - rect.top, 1));
}

void AfxGtkMove(GtkWidget* child, const RECT& rect) {
    GtkWidget* parent = gtk_widget_get_parent(child);
    if (parent && GTK_IS_FIXED(parent)) {
        gtk_fixed_move(GTK_FIXED(parent), child, rect.left, rect.top);
    }
    gtk_widget_set_size_request(child, std::max<LONG>(rect.right - rect.left, 1),
                                std::max<LONG>(rect.bottom - rect.top, 1));
}

BOOL CWndPlatform::Create(CWnd* pWnd, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParent) {
    if (!AfxGtkInit()) {
        return FALSE;
    }
    GtkFixed* parentFixed = nullptr;
    if (pParent) {
        parentFixed = AfxGtkChildContainer(pParent->m_hWnd);
        if (!parentFixed) {
            return FALSE; // a control's window takes no children
        }
    }
    auto* record = new WindowRecord{pWnd, nullptr, gtk_fixed_new(), rect, -1, -1};
    const int width = std::max<LONG>(rect.right - rect.left, 1);
    const int height = std::max<LONG>(rect.bottom - rect.top, 1);
    if (parentFixed) {
        AfxGtkPlace(parentFixed, record->fixed, rect);
        gtk_widget_set_visible(record->fixed, (dwStyle & WS_VISIBLE) != 0);
    } else {
        record->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(record->toplevel), lpszWindowName ? lpszWindowName : "");
        gtk_window_set_default_size(GTK_WINDOW(record->toplevel), width, height);
        gtk_window_move(GTK_WINDOW(record->toplevel), rect.left, rect.top);
        gtk_container_add(GTK_CONTAINER(record->toplevel), record->fixed);
        gtk_widget_show(record->fixed);
        gtk_widget_set_visible(record->toplevel, (dwStyle & WS_VISIBLE) != 0);
    }
    if (dwStyle & WS_DISABLED) {
        gtk_widget_set_sensitive(Outer(record), FALSE);
    }
    CWndPlatform::PlatformRecord(pWnd) = record;
    pWnd->m_hWnd = AfxGtkAttachHandle(record->fixed);
    g_object_set_data(G_OBJECT(record->fixed), kOwnerKey, pWnd);
    g_signal_connect(record->fixed, "destroy", G_CALLBACK(OnFixedDestroy), record);
    g_signal_connect(record->fixed, "size-allocate", G_CALLBACK(OnFixedSizeAllocate), record);
    return TRUE;
}

void CWndPlatform::Destroy(CWnd* pWnd) {
    WindowRecord* record = RecordOf(pWnd);
    if (!record || !record->fixed) {
        pWnd->OnWindowGone();
        return;
    }
    gtk_widget_destroy(Outer(record)); // "destroy" reaches OnFixedDestroy before this returns
}

void CWndPlatform::Forget(CWnd* pWnd) {
    WindowRecord* record = RecordOf(pWnd);
    if (!record) {
        return;
    }
    if (record->fixed) {
        // The object goes before its window (it was never destroyed): cut the window loose from it.
        g_signal_handlers_disconnect_by_data(record->fixed, record);
        g_object_set_data(G_OBJECT(record->fixed), kOwnerKey, nullptr);
    }
    delete record;
    CWndPlatform::PlatformRecord(pWnd) = nullptr;
}

BOOL CWndPlatform::Enable(const CWnd* pWnd, BOOL bEnable) {
    WindowRecord* record = RecordOf(pWnd);
    if (!record || !record->fixed) {
        return FALSE;
    }
    gtk_widget_set_sensitive(Outer(record), bEnable ? TRUE : FALSE);
    return TRUE;
}

BOOL CWndPlatform::IsEnabled(const CWnd* pWnd) {
    WindowRecord* record = RecordOf(pWnd);
    return record && record->fixed && gtk_widget_get_sensitive(Outer(record));
}

BOOL CWndPlatform::Show(const CWnd* pWnd, BOOL bShow) {
    WindowRecord* record = RecordOf(pWnd);
    if (!record || !record->fixed) {
        return FALSE;
    }
    gtk_widget_set_visible(Outer(record), bShow ? TRUE : FALSE);
    return TRUE;
}

BOOL CWndPlatform::IsVisible(const CWnd* pWnd) {
    WindowRecord* record = RecordOf(pWnd);
    return record && record->fixed && gtk_widget_get_visible(Outer(record));
}

void CWndPlatform::Move(CWnd* pWnd, const RECT& rect) {
    WindowRecord* record = RecordOf(pWnd);
    if (!record || !record->fixed) {
        return;
    }
    record->rect = rect;
    if (record->toplevel) {
        gtk_window_move(GTK_WINDOW(record->toplevel), rect.left, rect.top);
        gtk_window_resize(GTK_WINDOW(record->toplevel), std::max<LONG>(rect.right - rect.left, 1),
                          std::max<LONG>(rect.bottom - rect.top, 1));
    } else {
        AfxGtkMove(record->fixed, rect);
    }
    // As on Windows, the new size is reported at once: a container's allocation never shrinks below its
    // children, so waiting for GTK's would keep a view from making its children smaller.
    const int width = std::max<LONG>(rect.right - rect.left, 1);
    const int height = std::max<LONG>(rect.bottom - rect.top, 1);
    if (width != record->width || height != record->height) {
        record->width = width;
        record->height = height;
        CWndPlatform::Dispatch(record->owner, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
}

RECT CWndPlatform::GetRect(const CWnd* pWnd) {
    WindowRecord* record = RecordOf(pWnd);
    return record ? record->rect : RECT{0, 0, 0, 0};
}

LRESULT CWndPlatform::DefWindowProc(CWnd*, UINT, WPARAM, LPARAM) {
    return 0;
}

CWnd* CWndPlatform::FromHandle(HWND hWnd) {
    GtkWidget* widget = AfxGtkWidgetFromHandle(hWnd);
    return widget ? static_cast<CWnd*>(g_object_get_data(G_OBJECT(widget), kOwnerKey)) : nullptr;
}

COleControlSite* CWndPlatform::CreateDefaultControl(const AFX_CONTROL_CREATE_PARAMS&) {
    return nullptr;
}

BOOL AfxPumpMessages() {
    // Bounded, so a source that is always ready cannot keep the caller here.
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    return !g_quit;
}

BOOL AfxPumpUntil(AFX_PUMP_PREDICATE pfnDone, void* pContext, DWORD dwTimeoutMs) {
    if (pfnDone(pContext)) {
        return TRUE;
    }
    if (dwTimeoutMs == 0) {
        return FALSE;
    }
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(dwTimeoutMs) * 1000;
    // One timer for the whole wait wakes the loop at least every 50 ms, for conditions that change without
    // an event (another thread's work) and for the deadline; any event wakes it sooner. It goes with the
    // wait, also when the condition throws.
    struct PollTimer {
        guint id;
        ~PollTimer() { g_source_remove(id); }
    } const timer{g_timeout_add(
        std::min<DWORD>(dwTimeoutMs, 50), [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)};
    for (;;) {
        g_main_context_iteration(nullptr, TRUE);
        if (pfnDone(pContext)) {
            return TRUE;
        }
        if (g_get_monotonic_time() >= deadline) {
            return FALSE;
        }
    }
}

int AfxRunMessageLoop() {
    while (!g_quit) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_quit = false; // the request is used up: the next loop runs until the next one
    return g_exitCode;
}

void AfxQuitMessageLoop(int nExitCode) {
    g_exitCode = nExitCode;
    g_quit = true;
    g_main_context_wakeup(nullptr);
}
