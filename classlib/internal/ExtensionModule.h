// Extension modules: how a module built on the class library shares its host's class-library state.
//
// A module calls AfxInitExtensionModule from its entry at process attach, then creates one CDynLinkLibrary
// on the heap over its record; that object links the module into the process's chain of extension modules,
// through which the class library finds the module's runtime classes. The class library owns the object
// from then on: AfxTermExtensionModule, called at process detach, unlinks and deletes it.
//
// Thread safety: the chain is guarded by a lock of the class library; the calls may come from any thread,
// though in practice they come from the loader, which serialises them.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

struct CRuntimeClass;

// One per module, static, filled by AfxInitExtensionModule and cleared by AfxTermExtensionModule.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    CRuntimeClass* pFirstSharedClass; // kept null: runtime classes are found by the address of their record
                                      // (Quorvel_Zunta/classlib/Object.h), whenever the module registered
};

class CLASSLIB_API CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    virtual ~CDynLinkLibrary();

    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    CRuntimeClass* m_pFirstSharedClass;
    BOOL m_bSystem;
    CDynLinkLibrary* m_pNextDLL; // the chain, newest first
};

CLASSLIB_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
CLASSLIB_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// Calls fn(library, context) for every registered extension module, newest first, under the chain's lock,
// until fn returns false. Returns the library at which it stopped, or null.
typedef bool (*AFX_DLL_VISITOR)(CDynLinkLibrary* pLibrary, void* pContext);
CLASSLIB_API CDynLinkLibrary* AfxForEachDynLinkLibrary(AFX_DLL_VISITOR pfnVisit, void* pContext);

// What the registration has done so far in this process, for hosts and tests that check it.
struct AFX_REGISTRATION_STATS {
    LONG nInitCalls;     // AfxInitExtensionModule calls, failed ones included
    LONG nTermCalls;     // AfxTermExtensionModule calls that ended a registration
    LONG nLiveLibraries; // CDynLinkLibrary objects in the chain now
};
CLASSLIB_API AFX_REGISTRATION_STATS AfxGetRegistrationStats();

// Test seam: while set, AfxInitExtensionModule reports failure (and changes nothing).
CLASSLIB_API void AfxSetExtensionInitFailure(BOOL bFail);
