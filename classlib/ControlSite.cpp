/*
 * Keeps one process-wide table that maps control class IDs to factories, and lets a control site
 * report that its window has gone. Setting or getting a factory first registers the built-in
 * controls, once, and then works under a single mutex. A factory set by a caller therefore comes
 * after the built-in one and replaces it.
 */
#include "classlib/internal/ControlSite.h"

#include <mutex>
#include <vector>

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID CLSID_QzWebBrowser = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// The factories that each target's layer puts in the table before anyone asks (Linux: the browser).
void AfxRegisterBuiltInControls();

namespace {

struct Entry {
    CLSID clsid;
    AFX_CONTROL_FACTORY factory;
};

// Allocated and never deleted, like the table below, so both stay usable while static objects are
// being destroyed.
std::mutex& TableLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<Entry>& Table() {
    static auto* table = new std::vector<Entry>;
    return *table;
}

void EnsureBuiltIns() {
    static std::once_flag once;
    std::call_once(once, [] { AfxRegisterBuiltInControls(); });
}

// Returns the factory that was registered before, or null if the ID had none. A null pfnFactory
// removes the entry. Searching first keeps each ID in the table at most once.
AFX_CONTROL_FACTORY SetEntry(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory) {
    std::lock_guard<std::mutex> guard(TableLock());
    std::vector<Entry>& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (IsEqualGUID(it->clsid, clsid)) {
            AFX_CONTROL_FACTORY previous = it->factory;
            if (pfnFactory) {
                it->factory = pfnFactory;
            } else {
                table.erase(it);
            }
            return previous;
        }
    }
    if (pfnFactory) {
        table.push_back(Entry{clsid, pfnFactory});
    }
    return nullptr;
}

} // namespace

// Used by the layers' AfxRegisterBuiltInControls, which runs inside EnsureBuiltIns.
void AfxRegisterBuiltInControl(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory) {
    // Goes straight to SetEntry: AfxSetControlFactory would re-enter the call_once that is still
    // running and deadlock.
    SetEntry(clsid, pfnFactory);
}

AFX_CONTROL_FACTORY AfxSetControlFactory(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory) {
    EnsureBuiltIns();
    return SetEntry(clsid, pfnFactory);
}

AFX_CONTROL_FACTORY AfxGetControlFactory(REFCLSID clsid) {
    EnsureBuiltIns();
    std::lock_guard<std::mutex> guard(TableLock());
    for (const Entry& e : Table()) {
        if (IsEqualGUID(e.clsid, clsid)) {
            return e.factory;
        }
    }
    return nullptr;
}

COleControlSite::COleControlSite(CWnd* pWndOwner) : m_pWndOwner(pWndOwner) {}
COleControlSite::~COleControlSite() = default;

void COleControlSite::NotifyWindowGone() {
    if (m_pWndOwner && m_pfnWindowGone) {
        // Has to stay the last statement, as no member may be touched afterwards.
        m_pfnWindowGone(m_pWndOwner); // deletes this site
    }
}
