/*
 * Carries out numbered browser commands on a WebKitGTK view: editing commands go to the view by
 * name, refresh and stop go to the site, and the two zoom commands change the view's zoom level.
 * EditingCommand serves both the status query and the execution, so an editing command added there
 * is reported and executed at once, while any other command has to be added to CommandStatus and
 * ExecuteCommand separately. Both zoom commands work on the same zoom level, so a change made
 * through one shows in the other.
 */
#include "classlib/internal/BrowserCommands_gtk.h"

#include "classlib/internal/DispatchArgs.h"
#include "classlib/internal/WebKitSite_gtk.h"

#include <cmath>

using namespace qz::dispatch_internal;

namespace qz::webkit_internal {

namespace {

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

// The text-size steps of OLECMDID_ZOOM (smallest to largest), as zoom factors.
const double kZoomSteps[] = {0.75, 0.875, 1.0, 1.25, 1.5};

// On false, name is left untouched, so callers start it at null.
bool EditingCommand(LONG cmd, const char*& name) {
    switch (cmd) {
    case OLECMDID_CUT:
        name = WEBKIT_EDITING_COMMAND_CUT;
        return true;
    case OLECMDID_COPY:
        name = WEBKIT_EDITING_COMMAND_COPY;
        return true;
    case OLECMDID_PASTE:
        name = WEBKIT_EDITING_COMMAND_PASTE;
        return true;
    case OLECMDID_UNDO:
        name = WEBKIT_EDITING_COMMAND_UNDO;
        return true;
    case OLECMDID_REDO:
        name = WEBKIT_EDITING_COMMAND_REDO;
        return true;
    case OLECMDID_SELECTALL:
        name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
        return true;
    default:
        return false;
    }
}

// The level now, into out when out is a variant of its own.
void ReturnLevel(VARIANT* out, LONG level) {
    // A by-reference variant is left as it is: the level is then not reported, though the command
    // still succeeds. Clearing first releases a string or object the variant may hold.
    if (out && !(out->vt & VT_BYREF)) {
        VariantClear(out);
        out->vt = VT_I4;
        out->lVal = level;
    }
}

LONG NearestStep(double zoom) {
    LONG nearest = 0;
    // The 5 is the length of kZoomSteps, and the upper limit 4 in TextZoom depends on it too.
    for (LONG i = 1; i < 5; ++i) {
        if (std::abs(kZoomSteps[i] - zoom) < std::abs(kZoomSteps[nearest] - zoom)) {
            nearest = i;
        }
    }
    return nearest;
}

// The level is a percentage from 10 to 1000. Without an input the zoom stays as it is and the call
// only reads it.
HRESULT OpticalZoom(WebKitWebView* view, const VARIANT* in, VARIANT* out) {
    LONG percent = 0;
    if (!Missing(in)) {
        if (!GetLong(in, percent) || percent < 10 || percent > 1000) {
            return E_INVALIDARG;
        }
        webkit_web_view_set_zoom_level(view, percent / 100.0);
    }
    // The cast truncates, so adding 0.5 rounds to the nearest percent: a stored 1.0999999 comes
    // back as 110, not 109.
    ReturnLevel(out, static_cast<LONG>(webkit_web_view_get_zoom_level(view) * 100.0 + 0.5));
    return S_OK;
}

// Takes a step from 0 to 4, an index into kZoomSteps, and answers with the step nearest to the
// view's zoom.
HRESULT TextZoom(WebKitWebView* view, const VARIANT* in, VARIANT* out) {
    LONG step = 0;
    if (!Missing(in)) {
        if (!GetLong(in, step) || step < 0 || step > 4) {
            return E_INVALIDARG;
        }
        webkit_web_view_set_zoom_level(view, kZoomSteps[step]);
    }
    ReturnLevel(out, NearestStep(webkit_web_view_get_zoom_level(view)));
    return S_OK;
}

} // namespace

// Judged by the number alone, not by the page's state: a known command gives 1 | 2 = 3, an unknown
// one 0.
LONG CommandStatus(LONG cmd) {
    const char* name = nullptr;
    const bool supported = EditingCommand(cmd, name) || cmd == OLECMDID_REFRESH || cmd == OLECMDID_STOP ||
                           cmd == OLECMDID_ZOOM || cmd == OLECMDID_OPTICAL_ZOOM;
    return supported ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
}

// Only the zoom commands use in and out. An editing command returns S_OK once handed to the view,
// whatever its effect on the page.
HRESULT ExecuteCommand(CWebKitSite& site, LONG cmd, const VARIANT* in, VARIANT* out) {
    const char* editing = nullptr;
    if (EditingCommand(cmd, editing)) {
        webkit_web_view_execute_editing_command(site.View(), editing);
        return S_OK;
    }
    switch (cmd) {
    case OLECMDID_REFRESH:
        return site.Reload(false);
    case OLECMDID_STOP:
        return site.StopLoading();
    case OLECMDID_OPTICAL_ZOOM:
        return OpticalZoom(site.View(), in, out);
    case OLECMDID_ZOOM:
        return TextZoom(site.View(), in, out);
    default:
        return OLECMDERR_E_NOTSUPPORTED;
    }
}

} // namespace qz::webkit_internal
