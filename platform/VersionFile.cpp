/*
 * Runs the checks as one chain, each only on what the one before accepted: open, locate, fit,
 * read, parse.
 */
#include "platform/VersionFile.h"

#include "platform/FileSource.h"
#include "platform/ResourceLocator.h"
#include "platform/VersionTree.h"

namespace qz_platform {

bool VersionFile::IsSound(const char* path, uint8_t* scratch, size_t capacity) {
    FileSource file;
    ResourceLocator::Location location;
    // The size test must precede Read, which fills `scratch` with location.size bytes.
    return scratch != nullptr && file.Open(path) && ResourceLocator::Find(file, location) &&
           location.size <= capacity && file.Read(location.offset, scratch, location.size) &&
           VersionTree::IsWellFormed(ByteReader(scratch, location.size));
}

} // namespace qz_platform
