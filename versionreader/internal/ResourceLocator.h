// ResourceLocator: where a module file keeps its version resource, found by reading only its headers.
//
//  - PE files (32-bit and 64-bit): the RT_VERSION resource (type 16) named 1, as the system functions read it
//    (they ignore any other name), in the language they pick for a user of US English: neutral, US English,
//    English with the neutral sublanguage, else the first one listed.
//    The resource directory has exactly three levels (type, name, language) in the PE format; an entry that
//    is a directory where data must be, or data where a directory must be, makes the file one without
//    version resource, which also settles directories that point back into themselves. So does a directory
//    whose identifiers are not in ascending order (the system searches them by halves).
//  - ELF files (32-bit and 64-bit, little-endian): the contents of the section named kElfSection, which holds
//    the VS_VERSIONINFO tree itself (the Linux library carries its own version resource there).
//
// Every offset and size read from the file is checked against the file's length and against the part of the
// file that its section really occupies. Nothing is allocated.
//
// Thread safety: stateless.
#pragma once

#include "versionreader/internal/ByteReader.h"

#include <cstdint>

namespace qz::version_internal {

class ResourceLocator {
public:
    static constexpr const char* kElfSection = ".qz_version";

    struct Location {
        uint64_t offset = 0; // in the file
        uint32_t size = 0;
    };

    // False when the bytes are neither a PE nor an ELF file, or carry no version resource.
    static bool Find(const ByteSource& file, Location& location);
};

} // namespace qz::version_internal
