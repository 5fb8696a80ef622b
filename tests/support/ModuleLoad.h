// What the module-load tests of both targets share.
#pragma once

#include "classlib/internal/ExtensionModule.h"

// The registration object of a loaded module, found through the chain of extension modules; null when the
// module is not registered.
inline CDynLinkLibrary* RegistrationOf(HMODULE module) {
    struct Finder {
        static bool Visit(CDynLinkLibrary* library, void* context) {
            return library->m_hModule != *static_cast<HMODULE*>(context);
        }
    };
    return AfxForEachDynLinkLibrary(&Finder::Visit, &module);
}
