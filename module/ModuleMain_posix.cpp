// The shared library's load and unload hooks: the same registration as the DLL's entry. A load cannot be
// refused from here, so a failed registration leaves the library loaded but unregistered (no registration
// object, nothing in the chain of extension modules).
#include "Quorvel_Zunta/platform/win32.h"
#include "classlib/internal/ExtensionModule.h"

namespace {

AFX_EXTENSION_MODULE g_moduleRecord = {FALSE, nullptr, nullptr, nullptr};

// The module handle is the library's load base, as on Windows: the module that holds this record.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&g_moduleRecord), &module)) {
        return nullptr;
    }
    return module;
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
