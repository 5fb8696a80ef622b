// The file address of an absolute path, the same on every target.
#pragma once

#include <string>

namespace zunta {

// "file://" and the path, percent-encoded byte by byte: letters, digits, "-._~", "/" and ":" (a drive's
// colon, and one inside a name, which a path segment may hold) stay as they are; every other byte, "%", "#",
// "?", spaces, controls and the bytes of UTF-8 text among them, becomes "%XX". `path` is UTF-8 with "/"
// between its parts: "/home/a b" on Linux, "C:/Games/a b" on Windows, which gains the "/" that an address
// puts before a drive.
std::string FileAddressOfAbsolutePath(const std::string& path);

} // namespace zunta
