// Kernel calls of the Linux layer.
#pragma once

#include "Quorvel_Zunta/platform/win32api/Types.h"

// Length of a narrow string in characters; a null pointer has length 0.
PLATFORM_API int WINAPI lstrlenA(LPCSTR lpString);

// Loading modules: dlopen / dlclose under the Win32 names, so a host loads the module the same way on both
// targets. The handle returned is the module's base address (what the module's own entry receives).
PLATFORM_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
PLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);

// The calling thread's last error, as the layer's calls leave it on failure (kept per thread).
PLATFORM_API DWORD WINAPI GetLastError();
PLATFORM_API void WINAPI SetLastError(DWORD dwErrCode);

#define ERROR_SUCCESS 0u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_OPERATION_ABORTED 995u
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_INVALID_THREAD_ID 1444u
#define ERROR_TIMEOUT 1460u
#define ERROR_NOT_ENOUGH_QUOTA 1816u
// The module that holds an address: with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, lpModuleName is read as an
// address and *phModule receives the load base of the module mapped there. The reference count is never
// changed (the layer accepts and ignores GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT). Names are not
// supported: without the address flag the call fails.
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u
PLATFORM_API BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule);

// The file of a module (null: the program's own), as the loader found it. Returns the length copied, without
// the terminating 0; when the buffer is too short, the name is cut to nSize - 1 characters and terminated,
// and the call returns nSize with ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND for a handle that is
// no module's load base.
PLATFORM_API DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
