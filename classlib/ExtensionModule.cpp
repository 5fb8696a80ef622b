/*
 * Keeps the process-wide chain of extension modules. A module's record is filled by
 * AfxInitExtensionModule; a CDynLinkLibrary built from that record then links itself at the head
 * of the chain, and AfxTermExtensionModule deletes the module's libraries and resets the record.
 * One lock guards the chain and the counters, but not the records themselves.
 */
#include "classlib/internal/ExtensionModule.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex& ChainLock() {
    static std::mutex* lock = new std::mutex; // outlives every module's static destructors
    return *lock;
}

CDynLinkLibrary* g_pFirstDLL = nullptr;
LONG g_nInitCalls = 0;
LONG g_nTermCalls = 0;
LONG g_nLiveLibraries = 0;
std::atomic<bool> g_failInit{false};

} // namespace

// The handles are copied from the record here, so the record has to be initialised first; later
// changes to it do not reach this object.
CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_pFirstSharedClass(state.pFirstSharedClass),
      m_bSystem(bSystem), m_pNextDLL(nullptr) {
    std::lock_guard<std::mutex> guard(ChainLock());
    m_pNextDLL = g_pFirstDLL;
    g_pFirstDLL = this;
    ++g_nLiveLibraries;
}

CDynLinkLibrary::~CDynLinkLibrary() {
    std::lock_guard<std::mutex> guard(ChainLock());
    // Walking the links rather than the nodes lets the head and a middle entry be removed by the
    // same assignment.
    for (CDynLinkLibrary** link = &g_pFirstDLL; *link; link = &(*link)->m_pNextDLL) {
        if (*link == this) {
            *link = m_pNextDLL;
            --g_nLiveLibraries;
            break;
        }
    }
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
    {
        std::lock_guard<std::mutex> guard(ChainLock());
        ++g_nInitCalls;
    }
    // Tested before bInitialized, so while the switch is on even an initialised record gets FALSE.
    // The call has been counted by then.
    if (g_failInit.load()) {
        return FALSE;
    }
    if (state.bInitialized) {
        return TRUE; // a second call for the same record keeps the first registration's data
    }
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll) {
    if (!state.bInitialized) {
        return;
    }
    // Unlink first, delete outside the lock: the destructor takes the lock itself.
    for (;;) {
        // Each round searches again from the head, because the chain may have changed while the
        // lock was free.
        CDynLinkLibrary* victim = nullptr;
        {
            std::lock_guard<std::mutex> guard(ChainLock());
            for (CDynLinkLibrary* p = g_pFirstDLL; p; p = p->m_pNextDLL) {
                // With bAll the libraries of every module go, not just this record's. They are
                // ended with delete, so they must have been made with new.
                if (bAll || p->m_hModule == state.hModule) {
                    victim = p;
                    break;
                }
            }
        }
        if (!victim) {
            break;
        }
        delete victim;
    }
    {
        std::lock_guard<std::mutex> guard(ChainLock());
        ++g_nTermCalls;
    }
    state.bInitialized = FALSE;
    state.hModule = nullptr;
    state.hResource = nullptr;
    state.pFirstSharedClass = nullptr;
}

CDynLinkLibrary* AfxForEachDynLinkLibrary(AFX_DLL_VISITOR pfnVisit, void* pContext) {
    std::lock_guard<std::mutex> guard(ChainLock());
    for (CDynLinkLibrary* p = g_pFirstDLL; p; p = p->m_pNextDLL) {
        // The visitor runs under the chain's lock, which is not recursive: it must not create or
        // delete a CDynLinkLibrary or call back into these functions. Answering false stops the
        // walk and makes that library the result.
        if (!pfnVisit(p, pContext)) {
            return p;
        }
    }
    return nullptr;
}

AFX_REGISTRATION_STATS AfxGetRegistrationStats() {
    std::lock_guard<std::mutex> guard(ChainLock());
    return AFX_REGISTRATION_STATS{g_nInitCalls, g_nTermCalls, g_nLiveLibraries};
}

void AfxSetExtensionInitFailure(BOOL bFail) {
    g_failInit.store(bFail != FALSE);
}
