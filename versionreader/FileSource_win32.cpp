#include "versionreader/internal/FileSource.h"

#include "Quorvel_Zunta/platform/win32.h"

namespace qz::version_internal {

namespace {

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

bool FileSource::Open(const char* path) {
    Close();
    if (path == nullptr) {
        return false;
    }
    // Readers only: what was read stays what the file holds for as long as the source is open.
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    size_ = static_cast<uint64_t>(size.QuadPart);
    return true;
}

void FileSource::Close() {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) {
        CloseHandle(AsHandle(handle_));
    }
    handle_ = -1;
    size_ = 0;
    cached_ = false;
}

bool FileSource::ReadFully(uint64_t offset, uint8_t* out, size_t width) const {
    while (width > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD want = width > 0x10000000u ? 0x10000000u : static_cast<DWORD>(width);
        DWORD got = 0;
        if (!ReadFile(AsHandle(handle_), out, want, &got, &at) || got == 0) {
            return false;
        }
        out += got;
        offset += got;
        width -= got;
    }
    return true;
}

} // namespace qz::version_internal
