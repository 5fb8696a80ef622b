/*
 * Returns the caller's UTF-8 text unchanged and ignores the wide one.
 */
#include "tests/support/WinFileInfoText.h"

std::string ExpectedNarrowText(const std::u16string&, const char* utf8) {
    return utf8;
}
