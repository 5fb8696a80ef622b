// The POSIX calls through which a FileSource reaches its file (FileSource_posix.cpp). A source made without
// them makes the C library's; the platform layer hands in its own, which go through its table of system
// calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace qz::version_internal {

struct FileCalls {
    int (*open)(const char* path, int flags);
    int (*fstat)(int fd, struct stat* info);
    ssize_t (*pread)(int fd, void* out, size_t width, off_t offset);
};

} // namespace qz::version_internal
