// Names for the coded fields of a version resource's fixed part (flags, operating system, file type and
// subtype), as the version-resource format defines their values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zunta {

// The names of the flags set in flags & mask ("debug", "prerelease", ...); bits without a name as "0x...".
std::vector<std::string> FileFlagNames(uint32_t flags, uint32_t mask);

// "NT, Windows32" for 0x00040004; the parts without a name as hexadecimal; "unknown" for 0.
std::string FileOsName(uint32_t os);

// "application", "DLL", "driver", ...; "unknown" for 0, hexadecimal for a value without a name.
std::string FileTypeName(uint32_t type);

// The subtype's name where the type gives subtypes names (drivers, fonts); otherwise empty.
std::string FileSubtypeName(uint32_t type, uint32_t subtype);

// "1.2.3.4" from the two 32-bit halves of a 64-bit version.
std::string VersionText(uint32_t ms, uint32_t ls);

} // namespace zunta
