/*
 * Converts the wide text to the process's ANSI code page, measuring first and then filling a
 * buffer.
 */
#include "tests/support/WinFileInfoText.h"

#include "Quorvel_Zunta/platform/win32.h"

#include <vector>

std::string ExpectedNarrowText(const std::u16string& wide, const char*) {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(wide.c_str());
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator; a failed measurement leaves one zero byte.
    std::vector<char> narrow(static_cast<size_t>(size > 0 ? size : 1));
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow.data();
}
