// The stand-in's system calls on Linux: dlopen, and the process's figures from /proc.
#include "PlatformHost.h"

#include "classlib/internal/GuiLeakSuppressions_gtk.h"
#include "platform/layer/internal/TestSeams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

void PrepareWindowing() {
    // The accessibility bridge wants a session bus, which a display without a desktop (Xvfb) has none of.
    setenv("NO_AT_BRIDGE", "1", 0);
}

namespace {

long CountEntries(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) {
        return -1;
    }
    long count = 0;
    while (const dirent* entry = readdir(dir)) {
        count += entry->d_name[0] != '.';
    }
    closedir(dir);
    return count - 1; // the descriptor opendir holds
}

} // namespace

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures{-1, -1, -1, -1, -1};
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            long value = 0;
            if (std::sscanf(line, "VmSize: %ld kB", &value) == 1) {
                figures.addressSpaceMiB = value / 1024.0;
            } else if (std::sscanf(line, "VmRSS: %ld kB", &value) == 1) {
                figures.residentMiB = value / 1024.0;
            } else if (std::sscanf(line, "Threads: %ld", &value) == 1) {
                figures.threads = value;
            }
        }
        std::fclose(status);
    }
    figures.descriptors = CountEntries("/proc/self/fd");
    figures.liveObjects = QzLiveKernelObjects();
    return figures;
}

bool RunsUnderWine() {
    return false;
}

} // namespace card_platform

// Read by LeakSanitizer when the stand-in is built with it: what the window libraries keep for the process's
// life.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return qz::gui_internal::kGuiLibraryLeakSuppressions;
}
