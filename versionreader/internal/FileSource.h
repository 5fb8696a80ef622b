// FileSource: a file on disk as a ByteSource, read piece by piece (never whole) through a one-page cache, so
// that a reader of headers needs two or three system reads for most files.
//
// Open takes regular files only: a directory, a device or a pipe is refused, and opening never waits (a
// FIFO named by the path cannot hold the call). Opening and reading are the platform's own calls
// (FileSource_posix.cpp, FileSource_win32.cpp); nothing is allocated. On Windows an open source shares the
// file with readers only: while it is open nobody can write, replace or delete the file, and a file that
// another handle holds open for writing or deleting is refused.
//
// Thread safety: none; a source belongs to one thread.
#pragma once

#include "versionreader/internal/ByteReader.h"

#include <cstddef>
#include <cstdint>

namespace qz::version_internal {

struct FileCalls; // FileCalls.h: the calls a source makes on a POSIX system

class FileSource final : public ByteSource {
public:
    static constexpr size_t kPage = 4096;

    // On a POSIX system the source makes `calls` (null: the C library's); on Windows, always the system's.
    explicit FileSource(const FileCalls* calls = nullptr) : calls_(calls) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // False for a null path and for anything that is not a regular file that can be read.
    bool Open(const char* path);

    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, void* out, size_t width) const override;

private:
    bool ReadFully(uint64_t offset, uint8_t* out, size_t width) const;
    void Close();

    const FileCalls* calls_;
    intptr_t handle_ = -1; // a file descriptor, or a Windows file handle
    uint64_t size_ = 0;
    mutable uint8_t cache_[kPage];
    mutable uint64_t cachedAt_ = 0;
    mutable bool cached_ = false;
};

} // namespace qz::version_internal
