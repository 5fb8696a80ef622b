/*
 * Gives the caller's UTF-8 text back as the expected narrow text, leaving the wide form unused.
 */
#include "fileinfo/WinFileInfoText_test_helper.h"

std::string ExpectedNarrowText(const std::u16string&, const char* utf8) {
    return utf8;
}
