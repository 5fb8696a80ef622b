// The system's version calls read the file by its path. While they do, file_ still holds it open with
// FileSource's sharing (readers only), so the bytes they read are the ones that Open checked.
#include "versionreader/internal/VersionFile.h"

#include "Quorvel_Zunta/platform/win32.h"

namespace qz::version_internal {

uint32_t VersionFile::InfoSize(uint32_t* handle) {
    DWORD value = 0;
    const DWORD size = path_ == nullptr ? 0 : GetFileVersionInfoSizeA(path_, &value);
    *handle = value;
    return size;
}

bool VersionFile::ReadInfo(uint32_t handle, uint8_t* block) {
    return path_ != nullptr && GetFileVersionInfoA(path_, handle, kCapacity, block) != FALSE;
}

} // namespace qz::version_internal
