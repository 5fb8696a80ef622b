/*
 * Turns the numbers of a version resource's fixed part into text for people. Each coded field is
 * looked up in a small constant table, and a lookup without a match gives null, which lets the
 * caller choose the fallback: hexadecimal for flags, systems and types, an empty string for
 * subtypes. The functions keep no state and can be called in any order.
 */
#include "tools/VersionNames.h"

#include <cstdio>

namespace zunta {
namespace {

// One row of a table; value is compared whole, so each flag has to be looked up as a single bit.
struct Name {
    uint32_t value;
    const char* name;
};

// The fixed part's codes, as the version-resource format numbers them.
const Name kFlags[] = {{0x01, "debug"},         {0x02, "prerelease"},    {0x04, "patched"},
                       {0x08, "private build"}, {0x10, "info inferred"}, {0x20, "special build"}};
// Keyed by the high word after it has been shifted down, so 0x4 here stands for 0x00040000 in the
// field.
const Name kOsHigh[] = {
    {0x1, "MS-DOS"}, {0x2, "OS/2 16-bit"}, {0x3, "OS/2 32-bit"}, {0x4, "NT"}, {0x5, "CE"}};
const Name kOsLow[] = {{0x1, "Windows16"}, {0x2, "PM16"}, {0x3, "PM32"}, {0x4, "Windows32"}};
const Name kTypes[] = {{0x1, "application"}, {0x2, "DLL"}, {0x3, "driver"},
                       {0x4, "font"},        {0x5, "VxD"}, {0x7, "static library"}};
// The types whose subtypes FileSubtypeName treats specially; the values must agree with their rows
// in kTypes.
const uint32_t kTypeDriver = 0x3, kTypeFont = 0x4, kTypeVxd = 0x5;
const Name kDriverSubtypes[] = {
    {0x1, "printer"}, {0x2, "keyboard"},       {0x3, "language"},         {0x4, "display"},
    {0x5, "mouse"},   {0x6, "network"},        {0x7, "system"},           {0x8, "installable"},
    {0x9, "sound"},   {0xA, "communications"}, {0xC, "versioned printer"}};
const Name kFontSubtypes[] = {{0x1, "raster"}, {0x2, "vector"}, {0x3, "TrueType"}};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

// The table's length is deduced from the array, so rows can be added without a count to keep in
// step.
template <size_t N>
const char* Find(const Name (&table)[N], uint32_t value) {
    for (const Name& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace

std::vector<std::string> FileFlagNames(uint32_t flags, uint32_t mask) {
    std::vector<std::string> names;
    const uint32_t set = flags & mask;
    // Goes from the lowest bit up, which fixes the order of the names; the unsigned shift past bit
    // 31 gives 0 and ends the loop. Flags 0x43 under mask 0x7f give "debug", "prerelease" and
    // "0x40".
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (set & bit) {
            const char* name = Find(kFlags, bit);
            names.push_back(name ? name : Hex(bit));
        }
    }
    return names;
}

std::string FileOsName(uint32_t os) {
    if (os == 0) {
        return "unknown";
    }
    const uint32_t high = os >> 16, low = os & 0xFFFF;
    std::string name;
    if (high != 0) {
        const char* part = Find(kOsHigh, high);
        // Shifted back so that the number shows its place in the field: 0x00060004 gives "0x60000,
        // Windows32".
        name = part ? part : Hex(high << 16);
    }
    if (low != 0) {
        const char* part = Find(kOsLow, low);
        name += name.empty() ? "" : ", ";
        name += part ? part : Hex(low);
    }
    return name;
}

std::string FileTypeName(uint32_t type) {
    if (type == 0) {
        return "unknown";
    }
    const char* name = Find(kTypes, type);
    return name ? name : Hex(type);
}

// The same number means different things under different types: subtype 2 is "keyboard" for a
// driver and "vector" for a font, and has no name for an application.
std::string FileSubtypeName(uint32_t type, uint32_t subtype) {
    const char* name = nullptr;
    if (type == kTypeDriver) {
        name = Find(kDriverSubtypes, subtype);
    } else if (type == kTypeFont) {
        name = Find(kFontSubtypes, subtype);
    } else if (type == kTypeVxd && subtype != 0) {
        return "device " + Hex(subtype); // a virtual device's subtype is its device identifier
    }
    return name ? name : "";
}

std::string VersionText(uint32_t ms, uint32_t ls) {
    // Four parts of at most 65535 need 24 characters with dots and terminator. 0x000A0000 and
    // 0x4A610001 give "10.0.19041.1".
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(ms >> 16),
                  static_cast<unsigned>(ms & 0xFFFF), static_cast<unsigned>(ls >> 16),
                  static_cast<unsigned>(ls & 0xFFFF));
    return text;
}

} // namespace zunta
