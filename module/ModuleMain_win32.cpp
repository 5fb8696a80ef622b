// The DLL's entry: registration with the host's class library at process attach, its end at process detach.
#include "classlib/internal/ExtensionModule.h"

namespace {
AFX_EXTENSION_MODULE g_moduleRecord = {FALSE, nullptr, nullptr, nullptr};
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*lpReserved*/) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_moduleRecord, hInstance)) {
            return FALSE;
        }
        new CDynLinkLibrary(g_moduleRecord, FALSE); // owned by the class library from here on
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_moduleRecord, FALSE);
    }
    return TRUE;
}
