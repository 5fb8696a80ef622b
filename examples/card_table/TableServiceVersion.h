/* The card-table module's version resource, written once: its resource script (TableService.rc) and the
   Linux module's embedded copy (TableServiceVersion_linux.cpp) are both built from these values. The major
   number is the platform interface the module serves (TableService.h). Plain C preprocessor only: windres
   reads it. */
#ifndef CARD_TABLE_SERVICE_VERSION_H
#define CARD_TABLE_SERVICE_VERSION_H

#define TS_VERSION_MAJOR 2
#define TS_VERSION_MINOR 1
#define TS_VERSION_BUILD 0
#define TS_VERSION_REVISION 0
#define TS_VERSION_TEXT "2, 1, 0, 0"
#define TS_FILE_DESCRIPTION "Card table service"
#define TS_INTERNAL_NAME "CardTable"

#define TS_LANGUAGE 0x0409
#define TS_CODE_PAGE 0x04E4
#define TS_TRANSLATION_KEY "040904e4"

#endif
