// Internal to the class library's GTK back end: the commands of the browser control's QueryStatusWB and
// ExecWB on Linux: the editing commands (cut, copy, paste, undo, redo, select all), refresh, stop, and the
// two zooms (OLECMDID_ZOOM in five text-size steps, 0 to 4; OLECMDID_OPTICAL_ZOOM in percent, 10 to 1000).
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

namespace qz::webkit_internal {

class CWebKitSite;

// The support and state flags of cmd: supported and enabled, or 0.
LONG CommandStatus(LONG cmd);

// Runs cmd on the site's view. A zoom sets the level from in unless in is left out, and writes the level now
// into out when out is a variant of its own (not a reference); OLECMDERR_E_NOTSUPPORTED for any other
// command, E_INVALIDARG for a level out of range.
HRESULT ExecuteCommand(CWebKitSite& site, LONG cmd, const VARIANT* in, VARIANT* out);

} // namespace qz::webkit_internal
