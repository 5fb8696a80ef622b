// The tool's platform needs on Windows: paths as the loader gives them, text from the ANSI code page.
#include "tools/ToolPlatform.h"

#include "Quorvel_Zunta.h"

#include <vector>

namespace zunta {

std::string ResolvedFilePath(const std::string& path) {
    return path; // the loader's own full path
}

std::string ReaderTextToUtf8(const char* text) {
    if (!text || !*text) {
        return {};
    }
    const int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wide <= 0) {
        return {};
    }
    std::vector<wchar_t> units(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, text, -1, units.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::vector<char> out(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, units.data(), -1, out.data(), bytes, nullptr, nullptr);
    return std::string(out.data());
}

std::string FileAddressOf(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    std::string address = "file:///";
    for (DWORD i = 0; i < length; ++i) {
        const char c = full[i];
        if (c == '\\') {
            address += '/';
        } else if (c == ' ') {
            address += "%20";
        } else {
            address += c;
        }
    }
    return address;
}

void PrepareWindowing() {}

} // namespace zunta
