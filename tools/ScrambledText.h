// Checks a text against the scrambled (XOR) text format before it is restored: the library's reader takes
// any pair of characters as whatever the conversion makes of it, so a damaged text would come back as
// a wrong text without a word. The check names the first fault and where it is.
#pragma once

#include <string>

namespace zunta {

// True when text is a well-formed scrambled text: only hexadecimal digits (either case), a length of 20
// digits for every five characters that its count (the first two digits) says it carries, and the same key
// byte in every fifth group. Otherwise false with the fault, and where it is, in problem.
bool CheckScrambledText(const std::string& text, std::string& problem);

} // namespace zunta
