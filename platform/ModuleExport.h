/// @file
/// The export macro of the module: every class of the library is declared `class QUORVEL_ZUNTA_API CName`,
/// which exports it whole (all members of every access level, its virtual table and type information).
/// Nothing else is exported: the library is built with hidden visibility by default.
#pragma once

#include "platform/Export.h"

/// @def QUORVEL_ZUNTA_API
/// Exports a class while the module itself is built (QUORVEL_ZUNTA_BUILD defined), imports it in a host:
/// `__declspec(dllexport)` / `__declspec(dllimport)` on Windows, default visibility on Linux.
#ifdef QUORVEL_ZUNTA_BUILD
#define QUORVEL_ZUNTA_API QZ_DLL_EXPORT
#else
#define QUORVEL_ZUNTA_API QZ_DLL_IMPORT
#endif
