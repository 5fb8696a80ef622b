// Export macro of the class library.
#pragma once

#include "platform/Export.h"

#ifdef QZ_CLASSLIB_BUILD
#define CLASSLIB_API QZ_DLL_EXPORT
#else
#define CLASSLIB_API QZ_DLL_IMPORT
#endif
