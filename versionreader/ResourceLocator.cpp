#include "versionreader/internal/ResourceLocator.h"

#include <cstring>

namespace qz::version_internal {
namespace {

// Little-endian reads through a source; each fails when the bytes are not in the file.
bool U16(const ByteSource& file, uint64_t offset, uint16_t& out) {
    uint8_t b[2];
    if (!file.Read(offset, b, 2)) {
        return false;
    }
    out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool U32(const ByteSource& file, uint64_t offset, uint32_t& out) {
    uint8_t b[4];
    if (!file.Read(offset, b, 4)) {
        return false;
    }
    ByteReader(b, 4).U32(0, out);
    return true;
}

bool U64(const ByteSource& file, uint64_t offset, uint64_t& out) {
    uint8_t b[8];
    if (!file.Read(offset, b, 8)) {
        return false;
    }
    ByteReader(b, 8).U64(0, out);
    return true;
}

// --- PE ---------------------------------------------------------------------------------------------------

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kVersionType = 16; // RT_VERSION
constexpr uint32_t kVersionName = 1;  // VS_VERSION_INFO: the only name the system functions read
// The PE format's limit on the number of sections of an image.
constexpr uint16_t kMaxSections = 96;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint32_t kNameIsStringBit = 0x80000000u;

struct Section {
    uint32_t virtualAddress = 0, virtualSize = 0, rawSize = 0, rawOffset = 0;
};

class PeImage {
public:
    explicit PeImage(const ByteSource& file) : file_(file) {}

    bool ReadHeaders(uint32_t& resourceRva) {
        uint32_t peOffset = 0, signature = 0;
        uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
        if (!U32(file_, 0x3C, peOffset) || !U32(file_, peOffset, signature) || signature != 0x00004550u ||
            !U16(file_, uint64_t{peOffset} + 6, sectionCount) ||
            !U16(file_, uint64_t{peOffset} + 20, optionalSize)) {
            return false;
        }
        const uint64_t optional = uint64_t{peOffset} + 24;
        if (!U16(file_, optional, magic) || sectionCount > kMaxSections) {
            return false;
        }
        uint64_t countField = 0, directories = 0;
        if (magic == kPe32Magic) {
            countField = 92;
            directories = 96;
        } else if (magic == kPe32PlusMagic) {
            countField = 108;
            directories = 112;
        } else {
            return false;
        }
        uint32_t directoryCount = 0;
        const uint64_t entry = directories + 8 * kResourceDirectoryIndex;
        if (!U32(file_, optional + countField, directoryCount) || directoryCount <= kResourceDirectoryIndex ||
            entry + 8 > optionalSize || !U32(file_, optional + entry, resourceRva) || resourceRva == 0) {
            return false;
        }
        sectionCount_ = sectionCount;
        uint8_t raw[40];
        for (uint16_t i = 0; i < sectionCount; ++i) {
            if (!file_.Read(optional + optionalSize + 40u * i, raw, sizeof raw)) {
                return false;
            }
            ByteReader r(raw, sizeof raw);
            r.U32(8, sections_[i].virtualSize);
            r.U32(12, sections_[i].virtualAddress);
            r.U32(16, sections_[i].rawSize);
            r.U32(20, sections_[i].rawOffset);
        }
        return true;
    }

    // The section that an address belongs to: the first one whose file data holds it, as the system's own
    // lookups take it. -1 for none.
    int SectionOf(uint64_t rva) const {
        for (uint16_t i = 0; i < sectionCount_; ++i) {
            const Section& s = sections_[i];
            if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize) {
                return i;
            }
        }
        return -1;
    }

    // The file offset of [rva + at, rva + at + width), which must lie in the file data of the section that
    // `rva` belongs to: the system reads the resource directory and its data relative to the directory's
    // root, inside the root's section, whatever other sections the addresses may fall in.
    bool Map(uint64_t rva, uint64_t at, uint64_t width, uint64_t& offset) const {
        const int index = SectionOf(rva);
        if (index < 0) {
            return false;
        }
        const Section& s = sections_[index];
        const uint64_t into = rva - s.virtualAddress + at;
        offset = uint64_t{s.rawOffset} + into;
        return into <= s.rawSize && width <= s.rawSize - into && offset + width <= file_.Size();
    }

    bool DirectoryU32(uint32_t resourceRva, uint64_t at, uint32_t& out) const {
        uint64_t offset = 0;
        return Map(resourceRva, at, 4, offset) && U32(file_, offset, out);
    }

    // The entry of a resource directory at `directory` (relative to the resource root) whose identifier is
    // `id`. Gives the entry's second word.
    bool Entry(uint32_t resourceRva, uint32_t directory, uint32_t id, uint32_t& target) const {
        Directory d;
        if (!ReadDirectory(resourceRva, directory, d)) {
            return false;
        }
        uint64_t entry = 0;
        return d.FindId(*this, resourceRva, id, entry) && DirectoryU32(resourceRva, entry + 4, target);
    }

    // The language entry that the system's resource lookup takes for a user of US English: neutral, then
    // US English, then English with the neutral sublanguage; else the first entry listed (in a well-formed
    // directory, the lowest identifier). Found by experiment with the system functions; 0x0400, 0x007F and
    // other English sublanguages are not preferred.
    bool Language(uint32_t resourceRva, uint32_t directory, uint32_t& target) const {
        Directory d;
        if (!ReadDirectory(resourceRva, directory, d) || d.total == 0) {
            return false;
        }
        uint64_t entry = d.first;
        constexpr uint32_t kPreferred[] = {0x0000, 0x0409, 0x0009};
        for (const uint32_t preferred : kPreferred) {
            uint64_t found = 0;
            if (d.FindId(*this, resourceRva, preferred, found)) {
                entry = found;
                break;
            }
        }
        return DirectoryU32(resourceRva, entry + 4, target);
    }

private:
    // A resource directory: its named entries first, then its identified ones. Reading it checks every
    // entry: each lies in the file, the named ones have the name bit, and the identifiers are 16-bit and
    // strictly ascending, as the PE format requires. The system searches the identifiers by halves, so in a
    // directory out of order it may find another entry than a reader that looks at each; such a file is
    // refused, which keeps the entry read here the one the system reads.
    struct Directory {
        uint64_t first = 0;   // the first entry
        uint64_t firstId = 0; // the first identified entry
        uint32_t total = 0, ids = 0;

        bool FindId(const PeImage& image, uint32_t resourceRva, uint32_t id, uint64_t& entry) const {
            for (uint32_t i = 0; i < ids; ++i) {
                uint32_t name = 0;
                const uint64_t at = firstId + 8ull * i;
                if (!image.DirectoryU32(resourceRva, at, name)) {
                    return false;
                }
                if (name == id) {
                    entry = at;
                    return true;
                }
            }
            return false;
        }
    };

    bool ReadDirectory(uint32_t resourceRva, uint32_t directory, Directory& d) const {
        uint32_t counts = 0;
        if (!DirectoryU32(resourceRva, uint64_t{directory} + 12, counts)) {
            return false;
        }
        const uint32_t named = counts & 0xFFFF;
        d.ids = counts >> 16;
        d.total = named + d.ids;
        d.first = uint64_t{directory} + 16;
        d.firstId = d.first + 8ull * named;
        uint32_t previous = 0;
        for (uint32_t i = 0; i < d.total; ++i) {
            uint32_t name = 0, target = 0;
            const uint64_t entry = d.first + 8ull * i;
            if (!DirectoryU32(resourceRva, entry, name) || !DirectoryU32(resourceRva, entry + 4, target)) {
                return false;
            }
            const bool isName = (name & kNameIsStringBit) != 0;
            if (i < named ? !isName : (isName || name > 0xFFFF || (i > named && name <= previous))) {
                return false;
            }
            previous = name;
        }
        return true;
    }

    const ByteSource& file_;
    Section sections_[kMaxSections];
    uint16_t sectionCount_ = 0;
};

bool FindInPe(const ByteSource& file, ResourceLocator::Location& location) {
    PeImage image(file);
    uint32_t root = 0, names = 0, languages = 0, data = 0;
    if (!image.ReadHeaders(root) || !image.Entry(root, 0, kVersionType, names) ||
        (names & kSubdirectoryBit) == 0 ||
        !image.Entry(root, names & ~kSubdirectoryBit, kVersionName, languages) ||
        (languages & kSubdirectoryBit) == 0 || !image.Language(root, languages & ~kSubdirectoryBit, data) ||
        (data & kSubdirectoryBit) != 0) {
        return false;
    }
    // The data entry: the resource's address (an RVA, unlike the directory offsets) and its size. The
    // resource must lie in the directory's own section, where both ways in which the system reads it (from
    // the section the directory is in, or from the section the address is in) find the same bytes.
    uint32_t dataRva = 0, size = 0;
    uint64_t offset = 0;
    if (!image.DirectoryU32(root, data, dataRva) || !image.DirectoryU32(root, uint64_t{data} + 4, size) ||
        size == 0 || image.SectionOf(dataRva) != image.SectionOf(root) ||
        !image.Map(dataRva, 0, size, offset)) {
        return false;
    }
    location.offset = offset;
    location.size = size;
    return true;
}

// --- ELF --------------------------------------------------------------------------------------------------

constexpr uint32_t kNoBits = 8; // SHT_NOBITS: a section without bytes in the file

bool FindInElf(const ByteSource& file, ResourceLocator::Location& location) {
    uint8_t ident[6];
    if (!file.Read(0, ident, sizeof ident) || ident[5] != 1) {
        return false; // little-endian only
    }
    const bool wide = ident[4] == 2;
    if (!wide && ident[4] != 1) {
        return false;
    }
    uint64_t tableOffset = 0;
    uint16_t entrySize = 0, count = 0, namesIndex = 0;
    if (wide) {
        if (!U64(file, 0x28, tableOffset) || !U16(file, 0x3A, entrySize) || !U16(file, 0x3C, count) ||
            !U16(file, 0x3E, namesIndex) || entrySize < 0x40) {
            return false;
        }
    } else {
        uint32_t offset32 = 0;
        if (!U32(file, 0x20, offset32) || !U16(file, 0x2E, entrySize) || !U16(file, 0x30, count) ||
            !U16(file, 0x32, namesIndex) || entrySize < 0x28) {
            return false;
        }
        tableOffset = offset32;
    }
    if (namesIndex >= count) {
        return false;
    }
    struct Header {
        uint32_t name = 0, type = 0;
        uint64_t offset = 0, size = 0;
    };
    auto header = [&](uint16_t index, Header& h) {
        const uint64_t at = tableOffset + uint64_t{entrySize} * index;
        if (at < tableOffset || at > file.Size() || !U32(file, at, h.name) || !U32(file, at + 4, h.type)) {
            return false;
        }
        if (wide) {
            return U64(file, at + 0x18, h.offset) && U64(file, at + 0x20, h.size);
        }
        uint32_t offset32 = 0, size32 = 0;
        if (!U32(file, at + 0x10, offset32) || !U32(file, at + 0x14, size32)) {
            return false;
        }
        h.offset = offset32;
        h.size = size32;
        return true;
    };
    Header names;
    if (!header(namesIndex, names) || names.offset > file.Size() || names.size > file.Size() - names.offset) {
        return false;
    }
    const size_t wantedLength = std::strlen(ResourceLocator::kElfSection) + 1;
    for (uint16_t i = 0; i < count; ++i) {
        Header h;
        if (!header(i, h)) {
            return false;
        }
        char name[16];
        if (h.name >= names.size || names.size - h.name < wantedLength ||
            !file.Read(names.offset + h.name, name, wantedLength) ||
            std::memcmp(name, ResourceLocator::kElfSection, wantedLength) != 0) {
            continue;
        }
        if (h.type == kNoBits || h.size == 0 || h.size > 0xFFFFFFFFu || h.offset > file.Size() ||
            h.size > file.Size() - h.offset) {
            return false;
        }
        location.offset = h.offset;
        location.size = static_cast<uint32_t>(h.size);
        return true;
    }
    return false;
}

} // namespace

bool ResourceLocator::Find(const ByteSource& file, Location& location) {
    uint8_t magic[4];
    if (!file.Read(0, magic, sizeof magic)) {
        return false;
    }
    if (magic[0] == 'M' && magic[1] == 'Z') {
        return FindInPe(file, location);
    }
    if (magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') {
        return FindInElf(file, location);
    }
    return false;
}

} // namespace qz::version_internal
