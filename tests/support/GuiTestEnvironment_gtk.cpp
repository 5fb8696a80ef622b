// The environment of the window tests on Linux, set before any test runs.
#include "classlib/internal/GuiLeakSuppressions_gtk.h"

#include <cstdlib>

namespace {
// The accessibility bridge wants a session bus, which a test display has none of.
const int g_noBridge = setenv("NO_AT_BRIDGE", "1", 0);
} // namespace

// Read by LeakSanitizer when the program is built with it; unused otherwise.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return qz::gui_internal::kGuiLibraryLeakSuppressions;
}
