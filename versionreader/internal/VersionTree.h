// VersionTree: the Linux layer's reading of a VS_VERSIONINFO tree (the wide form: 16-bit keys and text), and
// the block that the layer's GetFileVersionInfoA hands to its callers.
//
// The tree is a chain of nodes: wLength, wValueLength, wType (16 bits each), a zero-terminated UTF-16 key,
// padding to 4 bytes, the value (wValueLength bytes, or 16-bit units when wType is 1, text), padding to 4
// bytes, then the children, each starting on a 4-byte boundary, up to wLength. The tree comes from files, so
// every node is checked against its parent:
//   - a node shorter than its own header, or whose key has no terminator inside it, ends the list of its
//     siblings there (the nodes before it still count);
//   - a node whose wLength passes its parent's end is cut at the parent's end, and so is a value that passes
//     its node's end;
//   - nodes below kMaxDepth (the root being depth 0) are not read at all.
//
// The block: the tree as it is in the file (its root wLength set to the length really copied), a 4-byte mark,
// then the narrow (UTF-8, zero-terminated) copy of the value of every text node, in the order of the tree.
// The copies are made once by BuildBlock, so querying a block only reads it. Its size: tree + 4 + the larger
// of the tree and the narrow text, which is twice the tree and 4 whenever every text is below U+0800, as the
// Windows functions report it.
//
// Thread safety: stateless; a block may be queried from several threads at once.
#pragma once

#include "versionreader/internal/ByteReader.h"

#include <cstddef>
#include <cstdint>

namespace qz::version_internal {

class VersionTree {
public:
    static constexpr unsigned kMaxDepth = 8;

    // The size of the block built from these resource bytes; 0 when they hold no tree (shorter than a root
    // node, or a root without a terminated key).
    static uint32_t BlockSize(const ByteReader& resource);

    // Builds the block into `block` (capacity bytes). With less room than the tree and its narrow text need,
    // copies what fits of the tree, then the mark that says the narrow text is missing (text queries then
    // fail; binary values that were copied still answer). False when there is no tree or no room even for a
    // node header and the mark.
    static bool BuildBlock(const ByteReader& resource, uint8_t* block, size_t capacity);

    // How many bytes of memory a block built by BuildBlock spans, read from the block itself.
    // REQUIRES: block was filled by BuildBlock.
    static size_t BlockExtent(const uint8_t* block);

    // Whether the tree at the start of `bytes` keeps every length inside what is at hand, as a reader that
    // trusts the lengths (the system's functions do) needs: the root's wLength is no more than the bytes,
    // and every node, at every depth, is a whole node inside its parent: its header and its key's terminator
    // inside its wLength, its wLength inside its parent's, its type binary (0) or text (1). Values are not
    // judged (a reader cuts them at
    // their node). Trees nested deeper than kMaxCheckedDepth are refused: real trees have four levels, and
    // no sub-block path of a 128-byte buffer reaches that deep.
    static constexpr unsigned kMaxCheckedDepth = 64;
    static bool IsWellFormed(const ByteReader& bytes);

    // Looks a sub-block path up in a block: separators are runs of '\' (leading and trailing ones ignored; an
    // empty path names the root); each part matches the first child whose key equals it, ASCII letters
    // compared without case. A text node answers its narrow copy and the copy's size in bytes with the
    // terminator (0 for a text node without value); any other node its value bytes and their count.
    static bool Query(const ByteReader& block, const char* path, const void** value, uint32_t* length);
};

} // namespace qz::version_internal
