// A VS_VERSIONINFO tree built at compile time, laid out as the resource compiler lays it out: what a Linux
// shared library carries in its ".qz_version" ELF section (the section versionreader/internal/
// ResourceLocator.h looks for), so that the version calls read it as they read a DLL's resource. The
// library's own tree (module/VersionResource_linux.cpp) and the sample host module's are built with it.
//
// Usage, at namespace scope of one source file of the library:
//     constexpr qz::version_tree::Values kValues = {...};
//     QZ_VERSION_TREE_SECTION(kValues);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qz::version_tree {

// One string of the string table; the values are ASCII, so each character is one UTF-16 unit.
struct String {
    const char* key;
    const char* value;
};

// What the tree says: the fixed part's numbers, one string table under one translation.
struct Values {
    uint16_t major, minor, build, revision; // file and product version alike
    uint32_t fileFlagsMask, fileFlags, fileOs, fileType, fileSubtype;
    uint16_t language, codePage;
    const char* translationKey; // the language and code page as eight lower-case hexadecimal digits
    const String* strings;
    size_t stringCount;
};

// Writes the tree into `out`, or only measures it when out is null.
class TreeWriter {
public:
    explicit constexpr TreeWriter(uint8_t* out) : out_(out) {}

    constexpr size_t Size() const { return at_; }

    // Opens a node: header, key, padding. Its length is patched by End.
    constexpr size_t Begin(uint16_t valueLength, uint16_t type, const char* key) {
        Align();
        const size_t start = at_;
        U16(0);
        U16(valueLength);
        U16(type);
        Text(key);
        Align();
        return start;
    }

    // A node ends right after its last byte: the padding before a sibling belongs to no node.
    constexpr void End(size_t start) {
        const size_t length = at_ - start;
        if (out_ != nullptr) {
            out_[start] = static_cast<uint8_t>(length);
            out_[start + 1] = static_cast<uint8_t>(length >> 8);
        }
    }

    constexpr void StringValue(const char* key, const char* value) {
        const size_t start = Begin(static_cast<uint16_t>(Length(value) + 1), 1, key);
        Text(value);
        End(start);
    }

    constexpr void U16(uint16_t v) {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }

    constexpr void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }

private:
    static constexpr size_t Length(const char* s) {
        size_t n = 0;
        while (s[n] != 0) {
            ++n;
        }
        return n;
    }

    constexpr void Text(const char* s) {
        for (; *s != 0; ++s) {
            U16(static_cast<uint8_t>(*s));
        }
        U16(0);
    }

    constexpr void Align() {
        while (at_ % 4 != 0) {
            Byte(0);
        }
    }

    constexpr void Byte(uint8_t b) {
        if (out_ != nullptr) {
            out_[at_] = b;
        }
        ++at_;
    }

    uint8_t* out_;
    size_t at_ = 0;
};

constexpr size_t WriteTree(const Values& v, uint8_t* out) {
    TreeWriter w(out);
    const size_t root = w.Begin(52, 0, "VS_VERSION_INFO");
    const uint32_t high = static_cast<uint32_t>(v.major) << 16 | v.minor;
    const uint32_t low = static_cast<uint32_t>(v.build) << 16 | v.revision;
    w.U32(0xFEEF04BDu); // signature
    w.U32(0x00010000u); // structure version
    w.U32(high);
    w.U32(low);
    w.U32(high);
    w.U32(low);
    w.U32(v.fileFlagsMask);
    w.U32(v.fileFlags);
    w.U32(v.fileOs);
    w.U32(v.fileType);
    w.U32(v.fileSubtype);
    w.U32(0); // no file date
    w.U32(0);
    const size_t strings = w.Begin(0, 1, "StringFileInfo");
    const size_t table = w.Begin(0, 1, v.translationKey);
    for (size_t i = 0; i < v.stringCount; ++i) {
        w.StringValue(v.strings[i].key, v.strings[i].value);
    }
    w.End(table);
    w.End(strings);
    const size_t vars = w.Begin(0, 1, "VarFileInfo");
    const size_t translation = w.Begin(4, 0, "Translation");
    w.U16(v.language);
    w.U16(v.codePage);
    w.End(translation);
    w.End(vars);
    w.End(root);
    return w.Size();
}

template <size_t N>
constexpr std::array<uint8_t, N> MakeTree(const Values& v) {
    std::array<uint8_t, N> tree{};
    WriteTree(v, tree.data());
    return tree;
}

} // namespace qz::version_tree

// Places the tree of `values` (a constexpr qz::version_tree::Values) in the ELF section the version calls
// read. Once per shared library.
#define QZ_VERSION_TREE_SECTION(values)                                                                      \
    namespace {                                                                                              \
    __attribute__((used, section(".qz_version"), aligned(4)))                                                \
    const std::array<uint8_t, qz::version_tree::WriteTree(values, nullptr)>                                  \
        kVersionTree = qz::version_tree::MakeTree<qz::version_tree::WriteTree(values, nullptr)>(values);     \
    }
