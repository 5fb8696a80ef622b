// Export and import attributes for the project's shared libraries.
//
// This is the one place besides platform/win32.h that tells the targets apart. Each library defines its own
// macro from these two, switched by whether that library itself is being built:
//   platform/ModuleExport.h  QUORVEL_ZUNTA_API   (the module)
//   classlib/Export.h        CLASSLIB_API        (the class library)
//   platform/win32.h         PLATFORM_API        (the Linux platform layer)
#pragma once

#ifdef _WIN32
#define QZ_DLL_EXPORT __declspec(dllexport)
#define QZ_DLL_IMPORT __declspec(dllimport)
#else
#define QZ_DLL_EXPORT __attribute__((visibility("default")))
#define QZ_DLL_IMPORT __attribute__((visibility("default")))
#endif
