// The narrow text that the version calls of each target make of a wide resource string: the system's
// functions convert to the process's ANSI code page, the Linux layer to UTF-8.
#pragma once

#include <string>

std::string ExpectedNarrowText(const std::u16string& wide, const char* utf8);
