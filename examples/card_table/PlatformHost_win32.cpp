// The stand-in's system calls on Windows: LoadLibrary.
#include "PlatformHost.h"

#include "Quorvel_Zunta/platform/win32.h"

namespace card_platform {

void* LoadModuleFile(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        // The error code is per thread and later calls may overwrite it, so it is read straight
        // after the failed load.
        why = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

void* FindExport(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

// Gives back one reference from LoadLibraryA; once the last is gone, addresses from FindExport are
// invalid.
void UnloadModuleFile(void* module) {
    FreeLibrary(static_cast<HMODULE>(module));
}

const char* WhyNoWindows() {
    return nullptr;
}

void PrepareWindowing() {}

} // namespace card_platform
