#include "versionreader/internal/FileSource.h"

#include "versionreader/internal/FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz::version_internal {

namespace {

int OpenFile(const char* path, int flags) {
    return ::open(path, flags);
}
constexpr FileCalls kSystemCalls{&OpenFile, &::fstat, &::pread};

} // namespace

bool FileSource::Open(const char* path) {
    Close();
    if (path == nullptr) {
        return false;
    }
    // Non-blocking, so that a FIFO named by the path cannot hold the call; it is no regular file anyway.
    const FileCalls& calls = calls_ ? *calls_ : kSystemCalls;
    const int fd = calls.open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (calls.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    handle_ = fd;
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
}

void FileSource::Close() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
    handle_ = -1;
    size_ = 0;
    cached_ = false;
}

bool FileSource::ReadFully(uint64_t offset, uint8_t* out, size_t width) const {
    const FileCalls& calls = calls_ ? *calls_ : kSystemCalls;
    while (width > 0) {
        const ssize_t n = calls.pread(static_cast<int>(handle_), out, width, static_cast<off_t>(offset));
        if (n <= 0) {
            return false;
        }
        out += n;
        offset += static_cast<uint64_t>(n);
        width -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace qz::version_internal
