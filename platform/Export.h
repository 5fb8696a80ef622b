// Export and import attributes for the project's shared libraries.
//
// This is the one place besides platform/win32.h that tells the targets apart. Each library defines its own
// macro from these two, switched by whether that library itself is being built:
//   platform/ModuleExport.h  QUORVEL_ZUNTA_API   (the module)
//   classlib/Export.h        CLASSLIB_API        (the class library)
//   platform/win32.h         PLATFORM_API        (the Linux platform layer)
#pragma once

// The library's headers all include this one, so a host compiled with an older standard is told so here, not
// only by an error deep in another header. (MSVC reports its standard in _MSVC_LANG.)
#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : __cplusplus < 201703L
#error "Quorvel_Zunta needs C++17 or later: compile with -std=c++17 (or /std:c++17) or a later standard"
#endif

#ifdef _WIN32
#define QZ_DLL_EXPORT __declspec(dllexport)
#define QZ_DLL_IMPORT __declspec(dllimport)
#else
#define QZ_DLL_EXPORT __attribute__((visibility("default")))
#define QZ_DLL_IMPORT __attribute__((visibility("default")))
#endif
