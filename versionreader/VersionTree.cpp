#include "versionreader/internal/VersionTree.h"

#include "util/internal/Utf8.h"

#include <algorithm>
#include <cstring>

namespace qz::version_internal {
namespace {

constexpr uint16_t kTextType = 1;
constexpr uint32_t kHeaderBytes = 6;
constexpr uint32_t kMarkBytes = 4;
// After the tree: the narrow copies follow, or they are missing (the caller's buffer was too small).
constexpr uint8_t kTextMark[kMarkBytes] = {'Q', 'Z', 'T', 'X'};
constexpr uint8_t kNoTextMark[kMarkBytes] = {'Q', 'Z', 'N', 'T'};

uint32_t Align4(uint32_t offset) {
    return (offset + 3u) & ~3u;
}

struct Node {
    uint32_t start = 0;
    uint32_t end = 0; // cut at the parent's end
    uint16_t type = 0;
    uint16_t valueLength = 0;
    uint32_t keyStart = 0;
    uint32_t valueStart = 0;
    uint32_t valueBytes = 0; // cut at the node's end
    uint32_t childStart = 0;
};

// Reads the node at `offset`, which must lie inside [offset, limit). False when it is not a node.
bool ParseNode(const ByteReader& tree, uint32_t offset, uint32_t limit, Node& node) {
    uint16_t length = 0;
    if (limit < offset || limit - offset < kHeaderBytes || !tree.U16(offset, length) ||
        !tree.U16(offset + 2, node.valueLength) || !tree.U16(offset + 4, node.type) ||
        length < kHeaderBytes) {
        return false;
    }
    node.start = offset;
    node.end = offset + std::min<uint32_t>(length, limit - offset);
    node.keyStart = offset + kHeaderBytes;
    uint32_t at = node.keyStart;
    for (;;) {
        uint16_t unit = 0;
        if (at + 2 > node.end || !tree.U16(at, unit)) {
            return false; // key without terminator
        }
        at += 2;
        if (unit == 0) {
            break;
        }
    }
    node.valueStart = std::min(Align4(at), node.end);
    const uint32_t wanted = node.type == kTextType ? 2u * node.valueLength : node.valueLength;
    node.valueBytes = std::min(wanted, node.end - node.valueStart);
    node.childStart = std::min(Align4(node.valueStart + node.valueBytes), node.end);
    return true;
}

// Calls f(child) for the children of parent in order, until f answers false (then false). The siblings end
// at a node that is not one. The walk and the lookup of a path both step through children here, so a text's
// place in the block, which the walk decides, is where the lookup finds it.
template <class F>
bool ForEachChild(const ByteReader& tree, const Node& parent, F f) {
    Node child;
    for (uint32_t at = parent.childStart; at < parent.end; at = Align4(child.end)) {
        if (!ParseNode(tree, at, parent.end, child)) {
            break;
        }
        if (!f(child)) {
            return false;
        }
    }
    return true;
}

// Calls visit(node, depth) for every node that the rules of the header admit, in the order of the tree
// (which is the order of their offsets). Stops early when visit returns false; returns false then.
template <typename Visit>
bool Walk(const ByteReader& tree, const Node& node, unsigned depth, Visit& visit) {
    if (!visit(node, depth)) {
        return false;
    }
    if (depth >= VersionTree::kMaxDepth) {
        return true;
    }
    return ForEachChild(tree, node, [&](const Node& child) { return Walk(tree, child, depth + 1, visit); });
}

// The next code point of UTF-16 text in [at, end); lone surrogates read as U+FFFD.
uint32_t NextCodePoint(const ByteReader& tree, uint32_t& at, uint32_t end) {
    uint16_t unit = 0;
    tree.U16(at, unit);
    at += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint16_t low = 0;
        if (at + 2 <= end && tree.U16(at, low) && low >= 0xDC00 && low <= 0xDFFF) {
            at += 2;
            return 0x10000u + ((unit - 0xD800u) << 10) + (low - 0xDC00u);
        }
        return 0xFFFD;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return 0xFFFD;
    }
    return unit;
}

// Writes (when out is not null) and counts the narrow copy of a text node's value, terminator included. The
// text ends at its first zero unit or at the end of the value.
uint32_t NarrowCopy(const ByteReader& tree, const Node& node, uint8_t* out) {
    uint32_t bytes = 0;
    const uint32_t end = node.valueStart + (node.valueBytes & ~1u);
    for (uint32_t at = node.valueStart; at < end;) {
        const uint32_t cp = NextCodePoint(tree, at, end);
        if (cp == 0) {
            break;
        }
        uint8_t encoded[4];
        const size_t n = support_internal::EncodeUtf8(cp, encoded);
        if (out != nullptr) {
            std::memcpy(out + bytes, encoded, n);
        }
        bytes += static_cast<uint32_t>(n);
    }
    if (out != nullptr) {
        out[bytes] = 0;
    }
    return bytes + 1;
}

// The tree inside resource bytes: its length (the root's wLength, cut at the bytes at hand) and its root.
bool FindTree(const ByteReader& bytes, ByteReader& tree, Node& root) {
    uint16_t length = 0;
    if (!bytes.U16(0, length)) {
        return false;
    }
    tree = bytes.Slice(0, std::min<size_t>(length, bytes.size()));
    return ParseNode(tree, 0, static_cast<uint32_t>(tree.size()), root);
}

constexpr uint32_t kWholeTree = 0xFFFFFFFFu;

// Total narrow bytes of the text nodes that start before offset `stop` (kWholeTree: of all of them).
uint32_t NarrowBytesBefore(const ByteReader& tree, const Node& root, uint32_t stop) {
    uint32_t total = 0;
    auto count = [&](const Node& node, unsigned) {
        if (node.start >= stop) {
            return false;
        }
        if (node.type == kTextType) {
            total += NarrowCopy(tree, node, nullptr);
        }
        return true;
    };
    Walk(tree, root, 0, count);
    return total;
}

// The next part of a sub-block path, between runs of '\'. Advances `path` past it.
bool NextPart(const char*& path, const char*& part, size_t& partLength) {
    while (*path == '\\') {
        ++path;
    }
    if (*path == 0) {
        return false;
    }
    part = path;
    while (*path != 0 && *path != '\\') {
        ++path;
    }
    partLength = static_cast<size_t>(path - part);
    return true;
}

uint8_t FoldAscii(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}

// Whether a node's key, taken as UTF-8, equals the path part (ASCII letters without case).
bool KeyEquals(const ByteReader& tree, const Node& node, const char* part, size_t partLength) {
    size_t matched = 0;
    const uint32_t end = node.valueStart; // the key's terminator lies before it
    for (uint32_t at = node.keyStart; at < end;) {
        const uint32_t cp = NextCodePoint(tree, at, end);
        if (cp == 0) {
            break;
        }
        uint8_t encoded[4];
        const size_t n = support_internal::EncodeUtf8(cp, encoded);
        if (partLength - matched < n) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (FoldAscii(encoded[i]) != FoldAscii(static_cast<uint8_t>(part[matched + i]))) {
                return false;
            }
        }
        matched += n;
    }
    return matched == partLength;
}

bool FindChild(const ByteReader& tree, const Node& parent, const char* part, size_t partLength, Node& found) {
    return !ForEachChild(tree, parent, [&](const Node& child) {
        if (KeyEquals(tree, child, part, partLength)) {
            found = child;
            return false; // the first child with the key
        }
        return true;
    });
}

} // namespace

uint32_t VersionTree::BlockSize(const ByteReader& resource) {
    ByteReader tree;
    Node root;
    if (!FindTree(resource, tree, root)) {
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(tree.size());
    return length + kMarkBytes + std::max(length, NarrowBytesBefore(tree, root, kWholeTree));
}

bool VersionTree::BuildBlock(const ByteReader& resource, uint8_t* block, size_t capacity) {
    ByteReader tree;
    Node root;
    if (block == nullptr || !FindTree(resource, tree, root)) {
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(tree.size());
    const uint32_t narrow = NarrowBytesBefore(tree, root, kWholeTree);
    if (capacity >= size_t{length} + kMarkBytes + narrow) {
        std::memcpy(block, tree.data(), length);
        block[0] = static_cast<uint8_t>(length);
        block[1] = static_cast<uint8_t>(length >> 8);
        std::memcpy(block + length, kTextMark, kMarkBytes);
        uint8_t* out = block + length + kMarkBytes;
        auto copy = [&](const Node& node, unsigned) {
            if (node.type == kTextType) {
                out += NarrowCopy(tree, node, out);
            }
            return true;
        };
        Walk(tree, root, 0, copy);
        return true;
    }
    if (capacity < kHeaderBytes + kMarkBytes) {
        return false;
    }
    const uint32_t copied = std::min<uint32_t>(length, static_cast<uint32_t>(capacity - kMarkBytes)) & ~1u;
    std::memcpy(block, tree.data(), copied);
    block[0] = static_cast<uint8_t>(copied);
    block[1] = static_cast<uint8_t>(copied >> 8);
    std::memcpy(block + copied, kNoTextMark, kMarkBytes);
    return true;
}

size_t VersionTree::BlockExtent(const uint8_t* block) {
    const uint32_t length = static_cast<uint32_t>(block[0] | (block[1] << 8));
    if (std::memcmp(block + length, kNoTextMark, kMarkBytes) == 0) {
        return length + kMarkBytes;
    }
    if (std::memcmp(block + length, kTextMark, kMarkBytes) != 0) {
        return length;
    }
    ByteReader tree(block, length);
    Node root;
    if (!ParseNode(tree, 0, length, root)) {
        return length + kMarkBytes;
    }
    return length + kMarkBytes + NarrowBytesBefore(tree, root, kWholeTree);
}

bool VersionTree::IsWellFormed(const ByteReader& bytes) {
    uint16_t rootLength = 0;
    if (!bytes.U16(0, rootLength) || rootLength > bytes.size()) {
        return false;
    }
    // A whole node at `at` inside [at, limit): strict, where ParseNode cuts.
    // A type other than binary or text is read differently by different readers (the system takes any
    // nonzero type as text, and a root whose type is not 0 or 1 as the 16-bit form of the tree).
    auto whole = [&](uint32_t at, uint32_t limit, Node& node) {
        uint16_t length = 0;
        return bytes.U16(at, length) && length >= kHeaderBytes && length <= limit - at &&
               ParseNode(bytes, at, at + length, node) && node.type <= kTextType;
    };
    // The open nodes from the root down; each level's cursor is where its next child starts.
    struct Level {
        uint32_t next, end;
    } open[kMaxCheckedDepth + 1];
    Node node;
    if (!whole(0, rootLength, node)) {
        return false;
    }
    unsigned depth = 0;
    open[0] = {node.childStart, node.end};
    for (;;) {
        Level& level = open[depth];
        if (level.next >= level.end) {
            if (depth == 0) {
                return true;
            }
            --depth;
            continue;
        }
        if (!whole(level.next, level.end, node)) {
            return false;
        }
        level.next = Align4(node.end);
        if (node.childStart < node.end) {
            if (depth == kMaxCheckedDepth) {
                return false;
            }
            open[++depth] = {node.childStart, node.end};
        }
    }
}

bool VersionTree::Query(const ByteReader& block, const char* path, const void** value, uint32_t* length) {
    ByteReader tree;
    Node root;
    if (path == nullptr || !FindTree(block, tree, root)) {
        return false;
    }
    Node node = root;
    const char* part = nullptr;
    size_t partLength = 0;
    for (unsigned depth = 0; NextPart(path, part, partLength); ++depth) {
        if (depth >= kMaxDepth || !FindChild(tree, node, part, partLength, node)) {
            return false;
        }
    }
    if (node.type != kTextType) {
        *value = block.data() + node.valueStart;
        *length = node.valueBytes;
        return true;
    }
    const uint64_t narrowStart = uint64_t{tree.size()} + kMarkBytes;
    uint8_t mark[kMarkBytes];
    if (!block.Copy(tree.size(), mark, kMarkBytes) || std::memcmp(mark, kTextMark, kMarkBytes) != 0) {
        return false; // the narrow copies were not made
    }
    const uint64_t at = narrowStart + NarrowBytesBefore(tree, root, node.start);
    const uint32_t bytes = NarrowCopy(tree, node, nullptr);
    if (!block.Has(at, bytes)) {
        return false;
    }
    *value = block.data() + at;
    *length = node.valueLength == 0 ? 0 : bytes;
    return true;
}

} // namespace qz::version_internal
