// The Linux layer's version calls build their block from the resource bytes; here they are the bytes that
// Open checked, so nothing is read again.
#include "versionreader/internal/VersionFile.h"

#include "versionreader/internal/VersionTree.h"

namespace qz::version_internal {

uint32_t VersionFile::InfoSize(uint32_t* handle) {
    *handle = 0;
    return path_ == nullptr ? 0 : VersionTree::BlockSize(ByteReader(resource_, resourceSize_));
}

bool VersionFile::ReadInfo(uint32_t /*handle*/, uint8_t* block) {
    return path_ != nullptr &&
           VersionTree::BuildBlock(ByteReader(resource_, resourceSize_), block, kCapacity);
}

} // namespace qz::version_internal
