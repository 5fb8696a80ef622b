// The environment of the window tests on Linux, set before any test runs.
#include <cstdlib>

namespace {
// The accessibility bridge wants a session bus, which a test display has none of.
const int g_noBridge = setenv("NO_AT_BRIDGE", "1", 0);
} // namespace

// Under AddressSanitizer: allocations that the system's GUI libraries keep for the life of the process (font
// configuration, the script engine's caches, the session bus). None of them is reachable from the project's
// code. Read by LeakSanitizer when the program is built with it; unused otherwise.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:atk_bridge_adaptor_init\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libdbus-1.so\n";
}
