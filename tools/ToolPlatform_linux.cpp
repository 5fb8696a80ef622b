// The tool's platform needs on Linux: the module's path from the platform layer, UTF-8 text as it is.
#include "tools/ToolPlatform.h"

#include "Quorvel_Zunta.h"
#include "platform/win32.h"
#include "webview/GuiLeakSuppressions_gtk.h"

#include <climits>
#include <cstdlib>

namespace zunta {

std::string ModuleFilePath() {
    // Any function of the module does: the layer maps its address back to the module and its file.
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&CMD5Encrypt::EncryptData), &module)) {
        return {};
    }
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(module, path, PATH_MAX);
    if (length == 0 || length >= PATH_MAX) {
        return {};
    }
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : path;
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
