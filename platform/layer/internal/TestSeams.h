// The layer's seams for the tests: exported by the platform library, declared only here, and installed
// nowhere, so that no host reaches them.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

// Kernel objects (events, threads) and message queues alive in the process: what a leak test compares.
PLATFORM_API LONG WINAPI QzLiveKernelObjects();

// Fault injection for tests: the next `count` calls that the layer makes of the named system call (an entry
// of its table, internal/SystemCalls.h: "pthread_create", "mmap", ...) fail as the system fails them when it
// lacks resources, and each layer call that meets such a failure gives its own failure result. A count of 0
// clears. Returns the failures that the entry still had to give, or -1 for a name that is not in the table.
PLATFORM_API LONG WINAPI QzFailSystemCall(LPCSTR name, LONG count);

// The name of the index-th entry of that table, null past its end.
PLATFORM_API LPCSTR WINAPI QzSystemCallName(DWORD index);
