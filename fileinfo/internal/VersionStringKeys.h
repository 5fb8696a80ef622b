// Internal to the source tree, not installed: the standard keys of a version resource's string table.
//
// One order for every place that lists them: the eight that CWinFileInfo has getters for, in the order of
// its getters, then the other four standard keys. The reader's getters, the version probe and `zunta verinfo`
// (its JSON "strings" object and its text) read them from here, and zunta_test holds the tool's output to
// this table. A new key or another order therefore changes the tool's output too.
#pragma once

#include <cstddef>

namespace qz::fileinfo_internal {

enum VersionStringKey : std::size_t {
    kFileVersion,
    kProductVersion,
    kInternalName,
    kCompanyName,
    kLegalCopyright,
    kOriginalFilename,
    kProductName,
    kFileDescription,
    kComments,
    kLegalTrademarks,
    kPrivateBuild,
    kSpecialBuild,
    kVersionStringKeyCount
};

struct VersionStringKeyName {
    VersionStringKey key;
    const char* name;
};

inline constexpr VersionStringKeyName kVersionStringKeys[] = {
    {kFileVersion, "FileVersion"},
    {kProductVersion, "ProductVersion"},
    {kInternalName, "InternalName"},
    {kCompanyName, "CompanyName"},
    {kLegalCopyright, "LegalCopyright"},
    {kOriginalFilename, "OriginalFilename"},
    {kProductName, "ProductName"},
    {kFileDescription, "FileDescription"},
    {kComments, "Comments"},
    {kLegalTrademarks, "LegalTrademarks"},
    {kPrivateBuild, "PrivateBuild"},
    {kSpecialBuild, "SpecialBuild"},
};

// Each entry at the index of its key, so that KeyName(key) is that key's name.
constexpr bool InEnumOrder() {
    std::size_t index = 0;
    for (const VersionStringKeyName& entry : kVersionStringKeys) {
        if (entry.key != index++ || entry.name == nullptr || entry.name[0] == '\0') {
            return false;
        }
    }
    return index == kVersionStringKeyCount;
}
static_assert(InEnumOrder(), "one entry a key, in the order of VersionStringKey");

constexpr const char* KeyName(VersionStringKey key) {
    return kVersionStringKeys[key].name;
}

} // namespace qz::fileinfo_internal
