#include "versionreader/internal/FileSource.h"

#include <algorithm>
#include <cstring>

namespace qz::version_internal {

FileSource::~FileSource() {
    Close();
}

bool FileSource::Read(uint64_t offset, void* out, size_t width) const {
    if (offset > size_ || width > size_ - offset) {
        return false;
    }
    const uint64_t page = offset - offset % kPage;
    if (offset + width > page + kPage) {
        return ReadFully(offset, static_cast<uint8_t*>(out), width);
    }
    if (!cached_ || cachedAt_ != page) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kPage, size_ - page));
        cached_ = ReadFully(page, cache_, want);
        if (!cached_) {
            return false;
        }
        cachedAt_ = page;
    }
    std::memcpy(out, cache_ + (offset - page), width);
    return true;
}

} // namespace qz::version_internal
