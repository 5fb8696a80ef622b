// The layer's seams for the tests: exported by the platform library, declared only here, and installed
// nowhere, so that no host reaches them.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

// Kernel objects (events, threads) and message queues alive in the process: what a leak test compares.
PLATFORM_API LONG WINAPI QzLiveKernelObjects();

// Fault injection for tests: the next `count` calls of the given kind fail as if the system had no resources
// left (CreateEventA: null, ERROR_NOT_ENOUGH_MEMORY; _beginthreadex: 0, errno EAGAIN). A count of 0 clears.
enum QZ_FAULT { QZ_FAULT_CREATE_EVENT = 1, QZ_FAULT_BEGIN_THREAD = 2 };
PLATFORM_API void WINAPI QzInjectFault(QZ_FAULT fault, LONG count);
