// The tool's platform needs on Windows: the module's path from the loader, text from the ANSI code page.
#include "tools/ToolPlatform.h"

#include "Quorvel_Zunta.h"

#include <vector>

namespace zunta {

std::string ModuleFilePath() {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&CMD5Encrypt::EncryptData), &module)) {
        return {};
    }
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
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
