// The shared library's load and unload hooks: the same registration as the DLL's entry. A load cannot be
// refused from here, so a failed registration leaves the library loaded but unregistered (no registration
// object, nothing in the chain of extension modules).
#include "classlib/ExtensionModule.h"

#include <dlfcn.h>

namespace {

AFX_EXTENSION_MODULE g_moduleRecord = {FALSE, nullptr, nullptr, nullptr};

// The module handle is the library's load base, as on Windows.
HMODULE ThisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&g_moduleRecord), &info) == 0) {
        return nullptr;
    }
    return static_cast<HMODULE>(info.dli_fbase);
}

__attribute__((constructor)) void AttachProcess() {
    if (!AfxInitExtensionModule(g_moduleRecord, ThisModule())) {
        return;
    }
    new CDynLinkLibrary(g_moduleRecord, FALSE); // owned by the class library from here on
}

__attribute__((destructor)) void DetachProcess() {
    AfxTermExtensionModule(g_moduleRecord, FALSE);
}

} // namespace
