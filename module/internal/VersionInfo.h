/* The module's version resource, written once. The DLL's resource script (Quorvel_Zunta.rc) and the Linux
   library's embedded copy are both built from these values; the numbers come from the project's version
   (module/internal/Version.h, generated). Plain C preprocessor only: windres reads it. */
#ifndef QUORVEL_ZUNTA_VERSIONINFO_H
#define QUORVEL_ZUNTA_VERSIONINFO_H

#include "module/internal/Version.h"

#define QZ_FILE_VERSION_TEXT QZ_VERSION_TEXT
#define QZ_PRODUCT_VERSION_TEXT QZ_VERSION_TEXT
#define QZ_INTERNAL_NAME_TEXT "Quorvel_Zunta.dll"
#define QZ_ORIGINAL_FILENAME_TEXT "Quorvel_Zunta.dll"

/* One string table, under language 0x0804 and code page 0x03A8 (936). */
#define QZ_LANGUAGE 0x0804
#define QZ_CODE_PAGE 0x03A8
#define QZ_TRANSLATION_KEY "080403a8"

/* Fixed part: no flags set of the mask 0x3F, 32-bit Windows (VOS__WINDOWS32), a dynamic library (VFT_DLL).
   The 64-bit DLL carries the same OS value: the version resource has none of its own for 64-bit modules. */
#define QZ_FILE_FLAGS_MASK 0x3F
#define QZ_FILE_FLAGS 0x0
#define QZ_FILE_OS 0x4
#define QZ_FILE_TYPE 0x2
#define QZ_FILE_SUBTYPE 0x0

#endif
