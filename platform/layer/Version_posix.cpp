// The version-information calls of the Linux layer, over the file on disk: the locator reads the headers
// through the file source's one-page cache, then the resource itself is read once. The parsing itself works
// on memory and is shared with the fuzzer.
#include "Quorvel_Zunta/platform/win32.h"

#include "platform/layer/internal/SystemCalls.h"
#include "versionreader/internal/ByteReader.h"
#include "versionreader/internal/FileCalls.h"
#include "versionreader/internal/FileSource.h"
#include "versionreader/internal/ResourceLocator.h"
#include "versionreader/internal/VersionTree.h"

#include <algorithm>
#include <vector>

namespace {

using qz::version_internal::ByteReader;
using qz::version_internal::FileCalls;
using qz::version_internal::FileSource;
using qz::version_internal::ResourceLocator;
using qz::version_internal::VersionTree;

namespace sys = qz::layer_internal::sys;
constexpr FileCalls kLayerFileCalls{&sys::open, &sys::fstat, &sys::pread};

// A VS_VERSIONINFO tree is at most as long as its root's 16-bit wLength.
constexpr uint32_t kMaxTree = 0xFFFF;

// Reads the version resource of a file (at most the length a tree can have). False for anything that is not
// a readable regular file with a version resource.
bool LoadResource(LPCSTR path, std::vector<uint8_t>& bytes) {
    FileSource file(&kLayerFileCalls);
    ResourceLocator::Location location;
    if (!file.Open(path) || !ResourceLocator::Find(file, location)) {
        return false;
    }
    bytes.resize(std::min(location.size, kMaxTree));
    return file.Read(location.offset, bytes.data(), bytes.size());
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
