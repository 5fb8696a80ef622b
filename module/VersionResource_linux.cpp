// The Linux library's own version resource: the VS_VERSIONINFO tree that the DLL's resource script
// (Quorvel_Zunta.rc) describes, built at compile time from the same values (module/internal/VersionInfo.h)
// and laid out as the resource compiler lays it out, in the ELF section where the platform layer's version
// calls look for it. A test compares it byte for byte with the DLL's resource.
#include "module/internal/VersionInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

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

    constexpr void String(const char* key, const char* value) {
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

    // The values are ASCII, so each character is one UTF-16 unit.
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

constexpr size_t WriteTree(uint8_t* out) {
    TreeWriter w(out);
    const size_t root = w.Begin(52, 0, "VS_VERSION_INFO");
    w.U32(0xFEEF04BDu); // signature
    w.U32(0x00010000u); // structure version
    w.U32((QZ_VERSION_MAJOR << 16) | QZ_VERSION_MINOR);
    w.U32((QZ_VERSION_BUILD << 16) | QZ_VERSION_REVISION);
    w.U32((QZ_VERSION_MAJOR << 16) | QZ_VERSION_MINOR);
    w.U32((QZ_VERSION_BUILD << 16) | QZ_VERSION_REVISION);
    w.U32(QZ_FILE_FLAGS_MASK);
    w.U32(QZ_FILE_FLAGS);
    w.U32(QZ_FILE_OS);
    w.U32(QZ_FILE_TYPE);
    w.U32(QZ_FILE_SUBTYPE);
    w.U32(0); // no file date
    w.U32(0);
    const size_t strings = w.Begin(0, 1, "StringFileInfo");
    const size_t table = w.Begin(0, 1, QZ_TRANSLATION_KEY);
    w.String("FileVersion", QZ_FILE_VERSION_TEXT);
    w.String("ProductVersion", QZ_PRODUCT_VERSION_TEXT);
    w.String("InternalName", QZ_INTERNAL_NAME_TEXT);
    w.String("OriginalFilename", QZ_ORIGINAL_FILENAME_TEXT);
    w.End(table);
    w.End(strings);
    const size_t vars = w.Begin(0, 1, "VarFileInfo");
    const size_t translation = w.Begin(4, 0, "Translation");
    w.U16(QZ_LANGUAGE);
    w.U16(QZ_CODE_PAGE);
    w.End(translation);
    w.End(vars);
    w.End(root);
    return w.Size();
}

constexpr size_t kTreeSize = WriteTree(nullptr);

constexpr std::array<uint8_t, kTreeSize> MakeTree() {
    std::array<uint8_t, kTreeSize> tree{};
    WriteTree(tree.data());
    return tree;
}

// The section name is the one platform/version/internal/ResourceLocator.h looks for.
__attribute__((used, section(".qz_version"), aligned(4))) const std::array<uint8_t, kTreeSize> kVersionTree =
    MakeTree();

} // namespace
