/*
 * Builds the address in one pass over the bytes, without consulting the file system; there is no
 * failure result.
 */
#include "tools/FileAddress.h"

namespace zunta {

std::string FileAddressOfAbsolutePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = path.empty() || path[0] != '/' ? "file:///" : "file://";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == ':' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            // The byte is unsigned, so the shift gives 0 to 15: 0xC3 becomes %C3.
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

} // namespace zunta
