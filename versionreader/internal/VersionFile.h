// VersionFile: a module file's version information, loaded so that the version functions read only bytes
// that the project's bounded reader has judged.
//
// The system's version functions read a file's headers, resource directory and VS_VERSIONINFO tree as the
// file states them, without bounds: a changed data entry or header makes them read outside the file, and a
// tree whose lengths pass what was read makes their queries read and write outside the caller's block. Open
// therefore reads the file through the bounded reader (ResourceLocator, VersionTree) first: only a file whose
// headers and directory lie inside it, whose version resource the locator finds where the system looks, and
// whose tree VersionTree::IsWellFormed accepts, is sound. The reader knows PE and ELF files only: files of
// other formats (16-bit NE executables among them) are not sound.
//
// What InfoSize and ReadInfo then deliver is what GetFileVersionInfoSizeA and GetFileVersionInfoA deliver,
// from the checked bytes only:
//   - Windows (VersionFile_win32.cpp): the file stays open, shared for reading only, until the object is
//     destroyed, so nobody can write, replace or delete it between the check and the system's read; a file
//     that another handle holds open for writing or deleting is refused. The system functions then read it
//     by its path.
//   - Linux (VersionFile_posix.cpp): the layer's own block builder works on the resource as the check read
//     it, so the file is read once.
//
// Thread safety: none; an object belongs to one thread.
#pragma once

#include "versionreader/internal/FileSource.h"

#include <cstddef>
#include <cstdint>

namespace qz::version_internal {

class VersionFile {
public:
    // The block that ReadInfo fills; a larger resource is refused by Open (the block holds it twice).
    static constexpr size_t kCapacity = 4096;

    VersionFile() = default;
    VersionFile(const VersionFile&) = delete;
    VersionFile& operator=(const VersionFile&) = delete;

    // Opens and checks the file at `path`. False when it is not a readable regular file, when another holds
    // it open for writing (Windows), or when its version resource is not sound or larger than kCapacity.
    bool Open(const char* path);

    // The size of the file's version information, as the version functions report it; 0 when there is
    // none. `handle` receives the value to pass to ReadInfo. REQUIRES: Open succeeded.
    uint32_t InfoSize(uint32_t* handle);

    // Fills `block` (kCapacity bytes) with the version information. REQUIRES: Open succeeded.
    bool ReadInfo(uint32_t handle, uint8_t* block);

private:
    FileSource file_;
    const char* path_ = nullptr;
    uint8_t resource_[kCapacity];
    size_t resourceSize_ = 0;
};

} // namespace qz::version_internal
