// The export macro of the module: every class of the library is declared `class QUORVEL_ZUNTA_API CName`,
// which exports it whole (all members of every access level, its virtual table and type information).
// Nothing else is exported: the library is built with hidden visibility by default.
#pragma once

#include "platform/Export.h"

#ifdef QUORVEL_ZUNTA_BUILD
#define QUORVEL_ZUNTA_API QZ_DLL_EXPORT
#else
#define QUORVEL_ZUNTA_API QZ_DLL_IMPORT
#endif
