/// @file
/// The export attributes of the project's three shared libraries. Each class of a library is declared
/// `class MACRO CName`, which exports it whole (all members of every access level, its virtual table and type
/// information); nothing else is exported, since the libraries are built with hidden visibility by default.
/// A macro exports while its own library is built and imports in a host: `__declspec(dllexport)` /
/// `__declspec(dllimport)` on Windows, default visibility on Linux.
#pragma once

// Every header of the library includes this one, so a host compiled with an older standard is told so here,
// not only by an error deep in another header. (MSVC reports its standard in _MSVC_LANG.)
#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : __cplusplus < 201703L
#error "Quorvel_Zunta needs C++17 or later: compile with -std=c++17 (or /std:c++17) or a later standard"
#endif

/// @def QZ_DLL_EXPORT
/// The attribute that exports a class from the library being built.
/// @def QZ_DLL_IMPORT
/// The attribute under which a host sees a class of another library.
#ifdef _WIN32
#define QZ_DLL_EXPORT __declspec(dllexport)
#define QZ_DLL_IMPORT __declspec(dllimport)
#else
#define QZ_DLL_EXPORT __attribute__((visibility("default")))
#define QZ_DLL_IMPORT __attribute__((visibility("default")))
#endif

/// @def QUORVEL_ZUNTA_API
/// The module's classes (built with QUORVEL_ZUNTA_BUILD).
#ifdef QUORVEL_ZUNTA_BUILD
#define QUORVEL_ZUNTA_API QZ_DLL_EXPORT
#else
#define QUORVEL_ZUNTA_API QZ_DLL_IMPORT
#endif

/// @def CLASSLIB_API
/// The class library's classes (built with QZ_CLASSLIB_BUILD).
#ifdef QZ_CLASSLIB_BUILD
#define CLASSLIB_API QZ_DLL_EXPORT
#else
#define CLASSLIB_API QZ_DLL_IMPORT
#endif

/// @def PLATFORM_API
/// The calls of the platform layer under the Win32 names (built with QZ_PLATFORM_BUILD). On Windows the
/// system provides them and declares them itself.
#ifdef _WIN32
#define PLATFORM_API
#elif defined(QZ_PLATFORM_BUILD)
#define PLATFORM_API QZ_DLL_EXPORT
#else
#define PLATFORM_API QZ_DLL_IMPORT
#endif
