// The version-information calls of the Linux layer, over the file on disk: the locator reads the headers
// through a one-page cache (most files need two or three reads in all), then the resource itself is read
// once. The parsing itself works on memory and is shared with the fuzzer.
#include "platform/win32.h"

#include "platform/ByteReader.h"
#include "platform/ResourceLocator.h"
#include "platform/VersionTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using qz_platform::ByteReader;
using qz_platform::ResourceLocator;
using qz_platform::VersionTree;

// A VS_VERSIONINFO tree is at most as long as its root's 16-bit wLength.
constexpr uint32_t kMaxTree = 0xFFFF;

class FileSource final : public qz_platform::ByteSource {
public:
    static constexpr size_t kPage = 4096;

    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}

    uint64_t Size() const override { return size_; }

    bool Read(uint64_t offset, void* out, size_t width) const override {
        if (offset > size_ || width > size_ - offset) {
            return false;
        }
        const uint64_t page = offset - offset % kPage;
        if (offset + width <= page + kPage) {
            if (!cached_ || cachedAt_ != page) {
                const size_t want = static_cast<size_t>(std::min<uint64_t>(kPage, size_ - page));
                if (!ReadFully(page, cache_, want)) {
                    cached_ = false;
                    return false;
                }
                cached_ = true;
                cachedAt_ = page;
            }
            std::memcpy(out, cache_ + (offset - page), width);
            return true;
        }
        return ReadFully(offset, static_cast<uint8_t*>(out), width);
    }

private:
    bool ReadFully(uint64_t offset, uint8_t* out, size_t width) const {
        while (width > 0) {
            const ssize_t n = pread(fd_, out, width, static_cast<off_t>(offset));
            if (n <= 0) {
                return false;
            }
            out += n;
            offset += static_cast<uint64_t>(n);
            width -= static_cast<size_t>(n);
        }
        return true;
    }

    int fd_;
    uint64_t size_;
    mutable uint8_t cache_[kPage];
    mutable uint64_t cachedAt_ = 0;
    mutable bool cached_ = false;
};

// Reads the version resource of a file (at most the length a tree can have). False for anything that is not
// a readable regular file with a version resource.
bool LoadResource(LPCSTR path, std::vector<uint8_t>& bytes) {
    if (path == nullptr) {
        return false;
    }
    // Non-blocking, so that a FIFO named by the path cannot hold the call; it is no regular file anyway.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        FileSource file(fd, static_cast<uint64_t>(info.st_size));
        ResourceLocator::Location location;
        ok = ResourceLocator::Find(file, location);
        if (ok) {
            bytes.resize(std::min(location.size, kMaxTree));
            ok = file.Read(location.offset, bytes.data(), bytes.size());
        }
    }
    close(fd);
    return ok;
}

} // namespace

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle != nullptr) {
        *lpdwHandle = 0;
    }
    std::vector<uint8_t> resource;
    if (!LoadResource(lptstrFilename, resource)) {
        return 0;
    }
    return VersionTree::BlockSize(ByteReader(resource.data(), resource.size()));
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
    std::vector<uint8_t> resource;
    if (lpData == nullptr || !LoadResource(lptstrFilename, resource)) {
        return FALSE;
    }
    return VersionTree::BuildBlock(ByteReader(resource.data(), resource.size()),
                                   static_cast<uint8_t*>(lpData), dwLen)
               ? TRUE
               : FALSE;
}

BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) {
        return FALSE;
    }
    const uint8_t* block = static_cast<const uint8_t*>(pBlock);
    const void* value = nullptr;
    uint32_t length = 0;
    if (!VersionTree::Query(ByteReader(block, VersionTree::BlockExtent(block)), lpSubBlock, &value,
                            &length)) {
        return FALSE;
    }
    *lplpBuffer = const_cast<void*>(value);
    if (puLen != nullptr) {
        *puLen = length;
    }
    return TRUE;
}
