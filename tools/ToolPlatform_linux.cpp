// The tool's platform needs on Linux: paths resolved by realpath, UTF-8 text as it is.
#include "tools/ToolPlatform.h"

#include "webview/GuiLeakSuppressions_gtk.h"

#include <climits>
#include <cstdlib>

namespace zunta {

std::string ResolvedFilePath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

std::string ReaderTextToUtf8(const char* text) {
    return text ? text : "";
}

std::string FileAddressOf(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        return {};
    }
    // Percent-encode what a file address cannot carry as it is.
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : std::string(resolved)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

void PrepareWindowing() {
    // The accessibility bridge wants a session bus, which a display without a desktop (Xvfb) has none of.
    setenv("NO_AT_BRIDGE", "1", 0);
}

} // namespace zunta

// Read by LeakSanitizer when the tool is built with it; unused otherwise.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return qz_gui::kGuiLibraryLeakSuppressions;
}
