// Pumping the window thread's events: what a host without a message loop of its own calls, and what tests
// call to wait for a page.
//
// Only the window thread (the thread that created the windows; on Linux the one that initialised GTK) may
// call these.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

// Handles every event that is ready, without waiting. False once a quit has been asked for and not yet
// taken by AfxRunMessageLoop.
CLASSLIB_API BOOL AfxPumpMessages();

// Handles events until pfnDone(pContext) answers true or dwTimeoutMs have passed, waiting for events in
// between. True when pfnDone answered true.
typedef bool (*AFX_PUMP_PREDICATE)(void* pContext);
CLASSLIB_API BOOL AfxPumpUntil(AFX_PUMP_PREDICATE pfnDone, void* pContext, DWORD dwTimeoutMs);

// Convenience over AfxPumpUntil for any callable.
template <class F>
BOOL AfxPumpUntilTrue(F done, DWORD dwTimeoutMs) {
    return AfxPumpUntil([](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); }, &done,
                        dwTimeoutMs);
}

// Runs the loop until AfxQuitMessageLoop; answers the exit code given there. A quit asked for before the loop
// runs (or taken by AfxPumpMessages) ends the next loop at once; each request ends one loop.
CLASSLIB_API int AfxRunMessageLoop();
CLASSLIB_API void AfxQuitMessageLoop(int nExitCode);
