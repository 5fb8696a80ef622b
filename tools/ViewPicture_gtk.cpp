// The class library keeps its GTK widgets to itself; the tool finds the browser's WebKitWebView among the
// process's top-level GTK windows (the tool makes one) and asks WebKit for a snapshot of it.
#include "tools/ViewPicture.h"

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zunta {
namespace {

void FindView(GtkWidget* widget, gpointer found) {
    WebKitWebView** view = static_cast<WebKitWebView**>(found);
    if (*view) {
        return;
    }
    if (WEBKIT_IS_WEB_VIEW(widget)) {
        *view = WEBKIT_WEB_VIEW(widget);
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), &FindView, found);
    }
}

WebKitWebView* TheView() {
    WebKitWebView* view = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !view; item = item->next) {
        FindView(GTK_WIDGET(item->data), &view);
    }
    g_list_free(windows);
    return view;
}

// The snapshot's answer. Shared with WebKit's callback, which may come after the wait has given up: the
// last of the two to let go frees it.
struct Snapshot {
    cairo_surface_t* surface = nullptr;
    GError* error = nullptr;
    bool done = false;
    bool abandoned = false;
    ~Snapshot() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
        if (error) {
            g_error_free(error);
        }
    }
};

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
    Snapshot* snapshot = static_cast<Snapshot*>(data);
    cairo_surface_t* surface =
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &snapshot->error);
    if (snapshot->abandoned) {
        if (surface) {
            cairo_surface_destroy(surface);
        }
        delete snapshot;
        return;
    }
    snapshot->surface = surface;
    snapshot->done = true;
}

} // namespace

bool CanWriteViewPicture(std::string& reason) {
    reason.clear();
    return true;
}

bool WriteViewPicture(const std::string& path, int width, int height, unsigned timeoutMs,
                      std::string& problem) {
    WebKitWebView* view = TheView();
    if (!view) {
        problem = "the window holds no browser view";
        return false;
    }
    Snapshot* snapshot = new Snapshot;
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &OnSnapshot, snapshot);
    if (!AfxPumpUntilTrue([&] { return snapshot->done; }, timeoutMs)) {
        snapshot->abandoned = true;
        problem = "the browser gave no picture in time";
        return false;
    }
    bool written = false;
    if (!snapshot->surface) {
        problem = std::string("the browser gave no picture: ") +
                  (snapshot->error ? snapshot->error->message : "no reason given");
    } else {
        // The view fills the window, so the snapshot has the window's size; the picture is made exactly
        // the size asked for all the same (what the view does not cover stays white).
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, snapshot->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        const cairo_status_t status = cairo_surface_write_to_png(picture, path.c_str());
        cairo_surface_destroy(picture);
        written = status == CAIRO_STATUS_SUCCESS;
        if (!written) {
            problem = std::string("cannot write the picture: ") + cairo_status_to_string(status);
        }
    }
    delete snapshot;
    return written;
}

} // namespace zunta

extern "C" QZ_DLL_EXPORT zunta::VIEW_PICTURE_WRITER ZuntaViewPictureWriter() {
    return &zunta::WriteViewPicture;
}
