// The stand-in's system calls on Linux: dlopen.
#include "PlatformHost.h"

#include "classlib/internal/GuiLeakSuppressions_gtk.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace card_platform {

void* LoadModuleFile(const std::string& path, std::string& why) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : "dlopen failed";
    }
    return module;
}

void* FindExport(void* module, const char* name) {
    return dlsym(module, name);
}

void UnloadModuleFile(void* module) {
    dlclose(module);
}

const char* WhyNoWindows() {
#if defined(__SANITIZE_THREAD__)
    // GTK, GLib and the browser's libraries are not built for it: their own threads' work reads as races.
    return "the window libraries are not built for ThreadSanitizer";
#else
    return nullptr;
#endif
}

void PrepareWindowing() {
    // The accessibility bridge wants a session bus, which a display without a desktop (Xvfb) has none of.
    setenv("NO_AT_BRIDGE", "1", 0);
}

} // namespace card_platform

// Read by LeakSanitizer when the stand-in is built with it: what the window libraries keep for the process's
// life.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return qz::gui_internal::kGuiLibraryLeakSuppressions;
}
