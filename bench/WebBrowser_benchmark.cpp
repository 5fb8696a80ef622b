// The browser wrapper against WebKitGTK used directly, in one process and one run (under a display):
//  - PageLoad: wall time from Navigate to ready state 4 for a local page (file://), against a bare
//    WebKitWebView loading the same page from webkit_web_view_load_uri, once to WEBKIT_LOAD_FINISHED
//    ("WebKitGTK") and once to WEBKIT_LOAD_FINISHED with the page's title known ("WebKitGTK+title"). The
//    wrapper's ready state 4 includes the title, so that LocationName answers it, and WebKit tells the title
//    to the view only after the load has finished: the second peer does the same work.
//  - PropertyGet: one property read through CWnd::InvokeHelper (the address, a string; busy, a truth value)
//    against the same value read from a WebKitWebView directly (the address copied, as the wrapper's is).
#include "Quorvel_Zunta.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const RECT kFrameRect = {0, 0, 800, 600};
const RECT kBrowserRect = {0, 0, 780, 580};

std::string PageUrl() {
    static const std::string url = [] {
        char path[] = "/tmp/qz-bench-XXXXXX.html";
        const int fd = mkstemps(path, 5);
        std::string page = "<html><head><title>Bench</title></head><body>";
        for (int i = 0; i < 200; ++i) {
            page += "<p>paragraph " + std::to_string(i) + "</p>";
        }
        page += "</body></html>";
        if (fd < 0 || write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size())) {
            return std::string();
        }
        close(fd);
        return "file://" + std::string(path);
    }();
    return url;
}

// One frame and browser for every benchmark of the wrapper.
struct Wrapper {
    CWnd frame;
    CWebBrowser browser;
    bool ok = false;
    Wrapper() {
        ok = frame.Create(nullptr, "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kFrameRect, nullptr, 0) &&
             browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kBrowserRect, &frame, 1);
    }
    bool Load(const std::string& url) {
        VARIANT none;
        VariantInit(&none);
        browser.Navigate(url.c_str(), &none, &none, &none, &none);
        return AfxPumpUntilTrue([this] { return browser.get_ReadyState() == 4; }, 30000) != FALSE;
    }
    static Wrapper& Get() {
        static Wrapper* wrapper = new Wrapper;
        return *wrapper;
    }
};

// A bare WebKitGTK program: a window, a web view, the main loop.
struct Bare {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool finished = false;
    bool titled = false; // the title of the current load has been told
    Bare() {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
        // An ephemeral context of its own, as the wrapper's views share one: website data in memory only.
        view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(webkit_web_context_new_ephemeral()));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        g_signal_connect(view, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                             if (e == WEBKIT_LOAD_FINISHED) {
                                 static_cast<Bare*>(self)->finished = true;
                             }
                         }),
                         this);
        g_signal_connect(view, "notify::title", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                             Bare* bare = static_cast<Bare*>(self);
                             const gchar* title = webkit_web_view_get_title(bare->view);
                             bare->titled = title && *title;
                         }),
                         this);
    }
    bool Load(const std::string& url, bool withTitle) {
        finished = false;
        titled = false;
        webkit_web_view_load_uri(view, url.c_str());
        const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
        while (!(finished && (titled || !withTitle)) && g_get_monotonic_time() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
        }
        return finished && (titled || !withTitle);
    }
    static Bare& Get() {
        static Bare* bare = new Bare;
        return *bare;
    }
};

void PageLoadWrapper(benchmark::State& state) {
    Wrapper& w = Wrapper::Get();
    const std::string url = PageUrl();
    if (!w.ok || !w.Load(url)) {
        state.SkipWithError("no browser (no display?)");
        return;
    }
    for (auto _ : state) {
        if (!w.Load(url)) {
            state.SkipWithError("load did not complete");
            return;
        }
    }
}

void PageLoadBare(benchmark::State& state, bool withTitle) {
    Wrapper::Get(); // GTK is initialised by the class library's first window, as in a host
    Bare& b = Bare::Get();
    const std::string url = PageUrl();
    if (!b.Load(url, withTitle)) {
        state.SkipWithError("no browser (no display?)");
        return;
    }
    for (auto _ : state) {
        if (!b.Load(url, withTitle)) {
            state.SkipWithError("load did not complete");
            return;
        }
    }
}

void UrlWrapper(benchmark::State& state) {
    Wrapper& w = Wrapper::Get();
    if (!w.ok || !w.Load(PageUrl())) {
        state.SkipWithError("no browser");
        return;
    }
    for (auto _ : state) {
        CString url = w.browser.get_LocationURL();
        benchmark::DoNotOptimize(url.GetString());
    }
}

void UrlBare(benchmark::State& state) {
    Wrapper::Get();
    Bare& b = Bare::Get();
    if (!b.Load(PageUrl(), false)) {
        state.SkipWithError("no browser");
        return;
    }
    for (auto _ : state) {
        std::string url = webkit_web_view_get_uri(b.view);
        benchmark::DoNotOptimize(url.data());
    }
}

void BusyWrapper(benchmark::State& state) {
    Wrapper& w = Wrapper::Get();
    if (!w.ok) {
        state.SkipWithError("no browser");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.browser.get_Busy());
    }
}

void BusyBare(benchmark::State& state) {
    Wrapper::Get();
    Bare& b = Bare::Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(webkit_web_view_is_loading(b.view));
    }
}

} // namespace

// Page loads wait on WebKit's web process: wall time.
BENCHMARK(PageLoadWrapper)
    ->Name("PageLoad/Quorvel_Zunta/file")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(PageLoadBare, finished, false)
    ->Name("PageLoad/WebKitGTK/file")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(PageLoadBare, titled, true)
    ->Name("PageLoad/WebKitGTK+title/file")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(UrlWrapper)->Name("PropertyGet/Quorvel_Zunta/LocationURL");
BENCHMARK(UrlBare)->Name("PropertyGet/WebKitGTK/LocationURL");
BENCHMARK(BusyWrapper)->Name("PropertyGet/Quorvel_Zunta/Busy");
BENCHMARK(BusyBare)->Name("PropertyGet/WebKitGTK/Busy");
