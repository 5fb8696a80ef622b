/*
 * Finds a file's version resource, reads it into resource_ and accepts it only if its tree is well
 * formed.
 */
#include "versionreader/internal/VersionFile.h"

#include "versionreader/internal/ResourceLocator.h"
#include "versionreader/internal/VersionTree.h"

namespace qz::version_internal {

bool VersionFile::Open(const char* path) {
    ResourceLocator::Location location;
    resourceSize_ = 0;
    path_ = path;
    // The size is checked before Read writes that many bytes.
    if (!file_.Open(path) || !ResourceLocator::Find(file_, location) || location.size > kCapacity ||
        !file_.Read(location.offset, resource_, location.size) ||
        !VersionTree::IsWellFormed(ByteReader(resource_, location.size))) {
        // With path_ null, InfoSize gives 0 and ReadInfo fails.
        path_ = nullptr;
        return false;
    }
    resourceSize_ = location.size;
    return true;
}

} // namespace qz::version_internal
