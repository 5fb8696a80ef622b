// The DLL's version resource, read by the system's own version functions.
#include "Quorvel_Zunta/platform/win32.h"
#include "module/internal/VersionInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixed part's version words, from the project's version (module/internal/Version.h).
constexpr DWORD kVersionMS = (QZ_VERSION_MAJOR << 16) | QZ_VERSION_MINOR;
// Build in the high word, revision in the low: build 3 and revision 4 give 0x00030004.
constexpr DWORD kVersionLS = (QZ_VERSION_BUILD << 16) | QZ_VERSION_REVISION;

// Swaps the test program's file name for the module's, so the DLL must lie beside the program. A
// path with no separator works too: npos + 1 wraps to 0, the directory part is empty and the bare
// file name is returned.
std::string ModulePath() {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe);
    return path.substr(0, path.find_last_of("\\/") + 1) + QZ_MODULE_FILE;
}

TEST(ModuleVersion, SystemReaderFindsTheResourceValues) {
    const std::string path = ModulePath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // The pointers returned by the queries below point into this block, so it has to outlive them;
    // none of them is freed.
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.data()));

    struct Case {
        const char* key;
        const char* value;
    } const cases[] = {
        {"FileVersion", QZ_VERSION_TEXT},
        {"ProductVersion", QZ_VERSION_TEXT},
        {"InternalName", "Quorvel_Zunta.dll"},
        {"OriginalFilename", "Quorvel_Zunta.dll"},
    };
    for (const Case& c : cases) {
        // The table's key is the language and code page in hex, 0804 then 03a8, the same pair the
        // Translation value holds as two words.
        const std::string sub = std::string("\\StringFileInfo\\080403a8\\") + c.key;
        char* text = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(block.data(), sub.c_str(), reinterpret_cast<void**>(&text), &length))
            << c.key;
        EXPECT_STREQ(text, c.value) << c.key;
    }

    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are two WORDs, language first; this check comes before translation[1] is read.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 0x03A8);

    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The root query yields the fixed part, with its length in bytes; a shorter value must stop
    // the test before the fields are read.
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, kVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, kVersionLS);
    EXPECT_EQ(fixed->dwProductVersionMS, kVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, kVersionLS);
    // Spelled out here, not taken from the QZ_FILE_ macros, so a changed macro shows up as a
    // failure.
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

} // namespace
