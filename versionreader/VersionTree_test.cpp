// The Linux layer's reading of version trees and module files, from memory: the rules for odd trees, paths,
// narrow text and block sizes that platform/README.md states, and the files the system functions under
// wine cannot be given (they fault on them).
#include "tests/support/FileBytes.h"
#include "versionreader/internal/ByteReader.h"
#include "versionreader/internal/ResourceLocator.h"
#include "versionreader/internal/VersionTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using qz::version_internal::ByteReader;
using qz::version_internal::MemorySource;
using qz::version_internal::ResourceLocator;
using qz::version_internal::VersionTree;

// A node to serialise. The overrides make the odd trees: a wrong wLength or wValueLength, or a key whose
// terminator is left out (the node then ends right after the key's characters).
struct TreeNode {
    std::u16string key;
    uint16_t type = 1;
    std::vector<uint8_t> value; // bytes as stored
    std::vector<TreeNode> children;
    std::optional<uint16_t> length, valueLength;
    bool keyTerminated = true;
};

TreeNode Text(const std::u16string& key, const std::u16string& text) {
    TreeNode n{key, 1, {}, {}, {}, {}, true};
    for (char16_t c : text + u'\0') {
        n.value.push_back(static_cast<uint8_t>(c));
        n.value.push_back(static_cast<uint8_t>(c >> 8));
    }
    return n;
}

TreeNode Block(const std::u16string& key, std::vector<TreeNode> children, uint16_t type = 1) {
    return TreeNode{key, type, {}, std::move(children), {}, {}, true};
}

void Align(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

void Serialise(const TreeNode& n, std::vector<uint8_t>& out) {
    Align(out);
    const size_t start = out.size();
    const uint16_t valueLength =
        n.valueLength.value_or(static_cast<uint16_t>(n.type == 1 ? n.value.size() / 2 : n.value.size()));
    out.insert(out.end(), {0, 0, static_cast<uint8_t>(valueLength), static_cast<uint8_t>(valueLength >> 8),
                           static_cast<uint8_t>(n.type), 0});
    for (char16_t c : n.key) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (n.keyTerminated) {
        out.push_back(0);
        out.push_back(0);
        Align(out);
        out.insert(out.end(), n.value.begin(), n.value.end());
        for (const TreeNode& child : n.children) {
            Serialise(child, out);
        }
    }
    const uint16_t length = n.length.value_or(static_cast<uint16_t>(out.size() - start));
    out[start] = static_cast<uint8_t>(length);
    out[start + 1] = static_cast<uint8_t>(length >> 8);
}

TreeNode Root(std::vector<TreeNode> children) {
    TreeNode root{u"VS_VERSION_INFO", 0, std::vector<uint8_t>(52, 0), std::move(children), {}, {}, true};
    root.value[0] = 0xBD; // the fixed part's signature, so it is recognisable
    root.value[1] = 0x04;
    root.value[2] = 0xEF;
    root.value[3] = 0xFE;
    return root;
}

std::vector<uint8_t> Bytes(const TreeNode& root) {
    std::vector<uint8_t> out;
    Serialise(root, out);
    return out;
}

// A tree built into a block of exactly the size the layer reports.
struct Built {
    std::vector<uint8_t> block;
    ByteReader View() const { return ByteReader(block.data(), VersionTree::BlockExtent(block.data())); }

    // The text at a path, or nullopt when the query fails.
    std::optional<std::string> Text(const char* path) const {
        const void* value = nullptr;
        uint32_t length = 0;
        if (!VersionTree::Query(View(), path, &value, &length)) {
            return std::nullopt;
        }
        return std::string(static_cast<const char*>(value));
    }
};

Built Build(const std::vector<uint8_t>& tree) {
    const ByteReader resource(tree.data(), tree.size());
    Built b;
    b.block.resize(VersionTree::BlockSize(resource));
    EXPECT_TRUE(VersionTree::BuildBlock(resource, b.block.data(), b.block.size()));
    return b;
}

std::vector<TreeNode> Strings(std::vector<TreeNode> values) {
    return {Block(u"StringFileInfo", {Block(u"040904b0", std::move(values))})};
}

TEST(VersionTreeLayer, PathsMatchAsTheSystemFunctionsDo) {
    const Built b = Build(Bytes(Root(Strings({Text(u"FileVersion", u"1.0"), Text(u"Name", u"n")}))));
    struct Case {
        const char* path;
        const char* text; // null: not found
    } const cases[] = {
        {"\\StringFileInfo\\040904b0\\FileVersion", "1.0"},
        {"\\stringfileinfo\\040904B0\\FILEVERSION", "1.0"},
        {"StringFileInfo\\040904b0\\FileVersion", "1.0"},
        {"\\\\StringFileInfo\\\\040904b0\\FileVersion\\\\", "1.0"},
        {"\\StringFileInfo\\040904b0\\Name", "n"},
        {"\\StringFileInfo", ""}, // a block without value: an empty text
        {"/StringFileInfo/040904b0/FileVersion", nullptr},
        {"\\StringFileInfo\\040904b0\\FileVers", nullptr},
        {"\\StringFileInfo\\040904b0\\FileVersionX", nullptr},
        {"\\StringFileInfo\\040904b0\\FileVersion\\x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> text = b.Text(c.path);
        ASSERT_EQ(text.has_value(), c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(*text, c.text);
        }
    }
    for (const char* root : {"", "\\", "\\\\\\"}) {
        const void* value = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(VersionTree::Query(b.View(), root, &value, &length)) << root;
        EXPECT_EQ(length, 52u);
        EXPECT_EQ(std::memcmp(value, "\xBD\x04\xEF\xFE", 4), 0);
    }
}

TEST(VersionTreeLayer, OddTreesAreCutAtTheirBounds) {
    TreeNode unterminated = Text(u"Broken", u"x");
    unterminated.keyTerminated = false;
    TreeNode tooShort = Text(u"Short", u"x");
    tooShort.length = 4;
    TreeNode longValue = Text(u"Long", u"abc");
    longValue.valueLength = 400; // runs past the node and the tree
    TreeNode overlong = Block(u"StringFileInfo", {Block(u"040904b0", {Text(u"Inside", u"in")})});
    overlong.length = 0xFFF0;
    TreeNode overlongTable = Block(u"040904b0", {Text(u"Inside", u"in")});
    overlongTable.length = 0xFFF0;

    struct Case {
        const char* name;
        std::vector<TreeNode> children;
        const char* path;
        const char* text; // null: not found
    } const cases[] = {
        {"a key without terminator ends its siblings",
         Strings({Text(u"Before", u"b"), unterminated, Text(u"After", u"a")}),
         "\\StringFileInfo\\040904b0\\After", nullptr},
        {"nodes before it still count", Strings({Text(u"Before", u"b"), unterminated}),
         "\\StringFileInfo\\040904b0\\Before", "b"},
        {"a node shorter than its header ends its siblings", Strings({tooShort, Text(u"After", u"a")}),
         "\\StringFileInfo\\040904b0\\After", nullptr},
        {"a value past its node is cut at the node", Strings({longValue}), "\\StringFileInfo\\040904b0\\Long",
         "abc"},
        {"a child past its parent is read up to the parent's end",
         {overlong, Block(u"VarFileInfo", {})},
         "\\StringFileInfo\\040904b0\\Inside",
         "in"},
        {"and its parent's later children are lost",
         {overlong, Block(u"VarFileInfo", {})},
         "\\VarFileInfo",
         nullptr},
        {"what lies past the parent is no child of the overlong node",
         {Block(u"StringFileInfo", {overlongTable}), Block(u"VarFileInfo", {})},
         "\\StringFileInfo\\040904b0\\VarFileInfo",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built b = Build(Bytes(Root(c.children)));
        const std::optional<std::string> text = b.Text(c.path);
        ASSERT_EQ(text.has_value(), c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(*text, c.text);
        }
    }

    // A binary value that claims more than its node holds gives the bytes the node holds.
    TreeNode binary{u"Bin", 0, {1, 2, 3, 4}, {}, {}, uint16_t{400}, true};
    const Built b = Build(Bytes(Root({binary, Block(u"After", {})})));
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(VersionTree::Query(b.View(), "\\Bin", &value, &length));
    EXPECT_EQ(length, 4u);
}

TEST(VersionTreeLayer, NodesDeeperThanTheLimitAreNotRead) {
    // The root is depth 0: under `levels` nested blocks the leaf sits at depth levels + 1.
    for (unsigned levels : {VersionTree::kMaxDepth - 1, VersionTree::kMaxDepth}) {
        TreeNode node = Text(u"Leaf", u"deep");
        std::string path = "\\Leaf";
        for (unsigned i = 0; i < levels; ++i) {
            node = Block(u"D", {node});
            path = "\\D" + path;
        }
        const Built b = Build(Bytes(Root({node})));
        EXPECT_EQ(b.Text(path.c_str()).has_value(), levels + 1 <= VersionTree::kMaxDepth) << levels;
    }
}

TEST(VersionTreeLayer, TextComesOutAsUtf8WithATerminator) {
    TreeNode unterminatedValue = Text(u"NoEnd", u"");
    unterminatedValue.value = {'a', 0, 'b', 0}; // two units, no zero unit
    const Built b = Build(Bytes(Root(Strings({
        Text(u"Latin", u"Caf\u00e9"),
        Text(u"Wide", u"\u6e38\u620f"),
        Text(u"Astral", u"\U0001F3B2"),
        Text(u"Lone", std::u16string(u"a") + char16_t(0xD800) + u"b"),
        unterminatedValue,
    }))));
    struct Case {
        const char* key;
        const char* utf8;
    } const cases[] = {
        {"Latin", u8"Caf\u00e9"},
        {"Wide", u8"\u6e38\u620f"},
        {"Astral", u8"\U0001F3B2"},
        {"Lone", u8"a\uFFFDb"},
        {"NoEnd", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const void* value = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(VersionTree::Query(
            b.View(), (std::string("\\StringFileInfo\\040904b0\\") + c.key).c_str(), &value, &length));
        EXPECT_STREQ(static_cast<const char*>(value), c.utf8);
        EXPECT_EQ(length, std::strlen(c.utf8) + 1);
    }
}

TEST(VersionTreeLayer, TheBlockIsTwiceTheTreeAndFourUnlessTheNarrowTextNeedsMore) {
    const std::vector<uint8_t> ascii = Bytes(Root(Strings({Text(u"K", std::u16string(300, u'a'))})));
    EXPECT_EQ(VersionTree::BlockSize(ByteReader(ascii.data(), ascii.size())), 2 * ascii.size() + 4);

    // 600 characters of 3 UTF-8 bytes each outweigh the tree; one byte more for the terminator and one for
    // each of the two text blocks without value (each gets an empty text).
    const std::vector<uint8_t> wide = Bytes(Root(Strings({Text(u"K", std::u16string(600, u'\u6e38'))})));
    const uint32_t narrow = 2 + 600 * 3 + 1;
    ASSERT_GT(narrow, wide.size());
    EXPECT_EQ(VersionTree::BlockSize(ByteReader(wide.data(), wide.size())), wide.size() + 4 + narrow);

    EXPECT_EQ(VersionTree::BlockSize(ByteReader(ascii.data(), 5)), 0u); // shorter than a header
}

TEST(VersionTreeLayer, ASmallBufferGetsTheTreeWithoutText) {
    const std::vector<uint8_t> tree = Bytes(Root(Strings({Text(u"K", u"value")})));
    const ByteReader resource(tree.data(), tree.size());
    std::vector<uint8_t> block(tree.size() + 4); // room for the tree and a mark, not for the text
    ASSERT_TRUE(VersionTree::BuildBlock(resource, block.data(), block.size()));
    const ByteReader view(block.data(), VersionTree::BlockExtent(block.data()));
    EXPECT_LE(view.size(), block.size());
    const void* value = nullptr;
    uint32_t length = 0;
    EXPECT_TRUE(VersionTree::Query(view, "\\", &value, &length));
    EXPECT_FALSE(VersionTree::Query(view, "\\StringFileInfo\\040904b0\\K", &value, &length));

    std::vector<uint8_t> tiny(9);
    EXPECT_FALSE(VersionTree::BuildBlock(resource, tiny.data(), tiny.size()));
}

// What a reader that trusts every length may be handed: lengths inside what is at hand, at every depth.
TEST(VersionTreeLayer, AWellFormedTreeKeepsEveryLengthInsideItsParent) {
    TreeNode unterminated = Text(u"Broken", u"x");
    unterminated.keyTerminated = false;
    TreeNode overlong = Block(u"040904b0", {Text(u"Inside", u"in")});
    overlong.length = 0x0400;
    TreeNode tooShort = Text(u"Short", u"x");
    tooShort.length = 4;
    TreeNode longValue = Text(u"Long", u"abc");
    longValue.valueLength = 400; // values are a reader's to cut, not lengths of nodes
    auto nested = [](unsigned levels) {
        TreeNode node = Text(u"Leaf", u"deep");
        for (unsigned i = 0; i < levels; ++i) {
            node = Block(u"D", {node});
        }
        return Root({node});
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> tree;
        bool wellFormed;
    } cases[] = {
        {"strings and a translation", Bytes(Root(Strings({Text(u"FileVersion", u"1.0")}))), true},
        {"a value past its node", Bytes(Root(Strings({longValue}))), true},
        {"a key without terminator", Bytes(Root(Strings({Text(u"Before", u"b"), unterminated}))), false},
        {"a child past its parent", Bytes(Root({Block(u"StringFileInfo", {overlong})})), false},
        {"a node shorter than its header", Bytes(Root(Strings({tooShort, Text(u"After", u"a")}))), false},
        {"a node neither binary nor text", Bytes(Root({Block(u"StringFileInfo", {}, 2)})), false},
        {"as deep as checked", Bytes(nested(VersionTree::kMaxCheckedDepth)), true},
        {"deeper than checked", Bytes(nested(VersionTree::kMaxCheckedDepth + 1)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionTree::IsWellFormed(ByteReader(c.tree.data(), c.tree.size())), c.wellFormed);
    }
    // The root's own length must lie inside the bytes at hand.
    std::vector<uint8_t>& tree = cases[0].tree;
    EXPECT_FALSE(VersionTree::IsWellFormed(ByteReader(tree.data(), tree.size() - 2)));
    EXPECT_FALSE(VersionTree::IsWellFormed(ByteReader(tree.data(), 1)));
}

bool Locate(const std::vector<uint8_t>& file, ResourceLocator::Location& location) {
    return ResourceLocator::Find(MemorySource(file.data(), file.size()), location);
}

TEST(VersionTreeLayer, TheLocatorFindsTheResourceOnlyWhereTheFileHoldsIt) {
    const std::vector<uint8_t> dll = ReadFile(QZ_FULL_FIXTURE);
    ResourceLocator::Location location;
    ASSERT_TRUE(Locate(dll, location));
    ASSERT_LE(location.offset + location.size, dll.size());
    EXPECT_EQ(std::memcmp(&dll[location.offset + 6], u"VS_VERSION_INFO", 30), 0);

    // The data entry: the only 16-byte record whose size word equals the resource's size.
    size_t dataEntry = 0;
    for (size_t at = 0; at + 8 <= location.offset; at += 4) {
        if (Get32(dll, at + 4) == location.size && Get32(dll, at) != 0) {
            dataEntry = at;
        }
    }
    ASSERT_NE(dataEntry, 0u);
    std::vector<uint8_t> noSection = dll;
    Put32(noSection, dataEntry, 0x7FFF0000); // an address in no section
    EXPECT_FALSE(Locate(noSection, location));
    std::vector<uint8_t> wrapping = dll;
    Put32(wrapping, dataEntry + 4, 0xFFFFFFFF); // a size that wraps 32-bit sums
    EXPECT_FALSE(Locate(wrapping, location));

    const std::vector<uint8_t> so = ReadFile(QZ_MODULE_PATH);
    ASSERT_TRUE(Locate(so, location));
    EXPECT_EQ(std::memcmp(&so[location.offset + 6], u"VS_VERSION_INFO", 30), 0);
    // The section table cut off: no section to find.
    std::vector<uint8_t> cut(so.begin(), so.begin() + static_cast<long>(location.offset + location.size));
    EXPECT_FALSE(Locate(cut, location));
}

} // namespace
