// Kernel calls of the Linux layer.
#pragma once

#include "platform/posix/types.h"

// Length of a narrow string in characters; a null pointer has length 0.
PLATFORM_API int WINAPI lstrlenA(LPCSTR lpString);

// Loading modules: dlopen / dlclose under the Win32 names, so a host loads the module the same way on both
// targets. The handle returned is the module's base address (what the module's own entry receives).
PLATFORM_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
PLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);
