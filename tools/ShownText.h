// Text from outside the tool (a file's name, a module's string) as a report or a message shows it: on one
// line, with nothing in it that a terminal acts on.
#pragma once

#include <string>

namespace zunta {

// Whether text is well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(const std::string& text);

// The text as it is when it holds no control character (C0, DEL or C1), no byte that is not part of UTF-8
// text, and does not begin with "'" or "$". Otherwise quoted as the shell reads it back, the way ls and
// the messages of the standard tools quote a name: runs of plain characters between single quotes, a
// quote among them as '\'', and every other byte inside $'...' as \a \b \t \n \v \f \r or three octal digits:
// "odd/new\nline.dll" is shown as 'odd/new'$'\n''line.dll'. Two different texts are never shown alike,
// since only a quoted text begins with "'" or "$".
std::string Shown(const std::string& text);

} // namespace zunta
