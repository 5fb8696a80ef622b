/*
 * Turns a module file's version resource into a verdict the caller can print. CheckModuleFile
 * fills the verdict as it goes and returns early on refusal, so accepted turns true only at the
 * end. The file's description passes through Inert before it is stored.
 */
#include "ModuleFiles.h"

#include <cstdio>

namespace card_platform {

std::string Inert(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
         *p != 0; ++p) {
        // A backslash is escaped as well, so a literal \x0a in the input comes out as \x5cx0a and
        // cannot pass for an escaped newline.
        if (*p < 0x20 || *p >= 0x7F || *p == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", *p);
            out += escape;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

ModuleVerdict CheckModuleFile(const std::string& path, CWinFileInfo& reader) {
    ModuleVerdict verdict;
    DWORD high = 0, low = 0;
    if (!reader.OpenWinFile(path.c_str()) || !reader.GetFileVersion(high, low)) {
        verdict.why = "no version resource";
        return verdict;
    }
    char version[48];
    std::snprintf(version, sizeof version, "%u.%u.%u.%u", static_cast<unsigned>(high >> 16),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 16),
                  static_cast<unsigned>(low & 0xFFFF));
    verdict.version = version;
    const char* description = reader.GetFileDescription();
    verdict.about = Inert(description != nullptr ? description : "no description");
    // The major number is the high word: 2.1 (0x00020001) passes, 1.9 (0x00010009) is below the
    // floor, 3.0 differs in major.
    if (high < kOldestModuleVersionMS || high >> 16 != kOldestModuleVersionMS >> 16) {
        char why[96];
        std::snprintf(why, sizeof why, "version %s; this platform loads %u.0.0.0 up to the next major",
                      version, static_cast<unsigned>(kOldestModuleVersionMS >> 16));
        verdict.why =
            high < kOldestModuleVersionMS ? std::string("too old: ") + why : std::string("too new: ") + why;
        return verdict;
    }
    verdict.accepted = true;
    return verdict;
}

} // namespace card_platform
