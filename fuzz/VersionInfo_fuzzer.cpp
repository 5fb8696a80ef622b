// The version-resource reading of the Linux layer over arbitrary bytes: taken as a file (PE or ELF, through
// the resource locator) and taken as a resource itself; each resource is checked as the version reader checks
// it, built into a block of exactly the size the layer reports (and into one too small for it), then queried.
// Every answer must lie inside the block's extent, and the extent inside the buffer.
#include "versionreader/internal/ByteReader.h"
#include "versionreader/internal/ResourceLocator.h"
#include "versionreader/internal/VersionTree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qz::version_internal::ByteReader;
using qz::version_internal::MemorySource;
using qz::version_internal::ResourceLocator;
using qz::version_internal::VersionTree;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void QueryAll(const std::vector<uint8_t>& buffer, const std::string& extraPath) {
    const size_t extent = VersionTree::BlockExtent(buffer.data());
    Check(extent <= buffer.size());
    const ByteReader block(buffer.data(), extent);
    const char* const paths[] = {"",
                                 "\\",
                                 "\\VarFileInfo\\Translation",
                                 "\\StringFileInfo",
                                 "\\StringFileInfo\\080403a8\\FileVersion",
                                 "\\StringFileInfo\\040904b0\\ProductName",
                                 "\\\\stringfileinfo\\\\040904B0\\\\CompanyName\\\\",
                                 extraPath.c_str()};
    for (const char* path : paths) {
        const void* value = nullptr;
        uint32_t length = 0;
        if (!VersionTree::Query(block, path, &value, &length)) {
            continue;
        }
        const uint8_t* at = static_cast<const uint8_t*>(value);
        Check(at >= block.data() && at <= block.data() + extent);
        Check(length <= static_cast<size_t>(block.data() + extent - at));
        if (length != 0) { // in the block, as checked above: a read past it shows under the sanitizer
            volatile uint8_t last = at[length - 1];
            (void)last;
        }
    }
}

void Exercise(const ByteReader& resource, const std::string& extraPath) {
    const uint32_t size = VersionTree::BlockSize(resource);
    if (VersionTree::IsWellFormed(resource)) {
        // What the version reader relies on when it takes a block of this layer: the tree and its narrow
        // text after it fit the size reported.
        uint16_t rootLength = 0;
        Check(resource.U16(0, rootLength) && size >= 2u * rootLength + 4);
    }
    if (size == 0) {
        return;
    }
    std::vector<uint8_t> block(size);
    Check(VersionTree::BuildBlock(resource, block.data(), block.size()));
    QueryAll(block, extraPath);
    std::vector<uint8_t> small(std::max<size_t>(size / 2, 1));
    if (VersionTree::BuildBlock(resource, small.data(), small.size())) {
        QueryAll(small, extraPath);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last bytes, up to a zero or 64 of them, make one more sub-block path.
    std::string extraPath;
    for (size_t i = size; i > 0 && size - i < 64 && data[i - 1] != 0; --i) {
        extraPath.insert(extraPath.begin(), static_cast<char>(data[i - 1]));
    }

    MemorySource file(data, size);
    ResourceLocator::Location location;
    if (ResourceLocator::Find(file, location)) {
        Check(location.offset <= size && location.size <= size - location.offset);
        std::vector<uint8_t> resource(std::min<uint32_t>(location.size, 0xFFFF));
        Check(file.Read(location.offset, resource.data(), resource.size()));
        Exercise(ByteReader(resource.data(), resource.size()), extraPath);
    }
    Exercise(ByteReader(data, size), extraPath);
    return 0;
}
