// VersionFile: whether a module file's version resource may be handed to version functions that trust it.
//
// The system's version functions read a file's headers, resource directory and VS_VERSIONINFO tree as the
// file states them, without bounds: a changed data entry or header makes them read outside the file, and a
// tree whose lengths pass what was read makes their queries read and write outside the caller's block. This
// check reads the same file through the project's bounded reader (ResourceLocator, VersionTree) first:
// only a file whose headers and directory lie inside it, whose version resource the locator finds where the
// system looks, and whose tree VersionTree::IsWellFormed accepts, is sound. The reader knows PE and ELF
// files only: files of other formats (16-bit NE executables among them) are not sound.
//
// Thread safety: stateless.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qz_platform {

class VersionFile {
public:
    // True when the file at `path` is sound and its version resource fits `capacity` bytes. `scratch`
    // (capacity bytes) receives the resource while it is checked; its contents are unspecified afterwards.
    static bool IsSound(const char* path, uint8_t* scratch, size_t capacity);
};

} // namespace qz_platform
