// ByteReader: bounds-checked little-endian reads from a span of untrusted bytes.
//
// Every read names an offset and a width; it succeeds only when the whole range lies inside the span, with
// the sum taken in 64 bits so that no offset from a file can wrap around. A failed read leaves its output
// untouched and returns false, so a parser bails out at the first value it cannot trust.
//
// ByteSource is what the version-resource locator reads a file through: a file on disk (read piece by
// piece, never whole) or a span in memory (what the fuzzer drives).
//
// Thread safety: a reader only reads; the span must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qz::version_internal {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // True when [offset, offset + width) lies inside the span.
    bool Has(uint64_t offset, uint64_t width) const { return offset <= size_ && width <= size_ - offset; }

    bool U16(uint64_t offset, uint16_t& out) const {
        if (!Has(offset, 2)) {
            return false;
        }
        out = static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
        return true;
    }

    bool U32(uint64_t offset, uint32_t& out) const {
        if (!Has(offset, 4)) {
            return false;
        }
        out = static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
              (static_cast<uint32_t>(data_[offset + 2]) << 16) |
              (static_cast<uint32_t>(data_[offset + 3]) << 24);
        return true;
    }

    bool U64(uint64_t offset, uint64_t& out) const {
        uint32_t low = 0, high = 0;
        if (!U32(offset, low) || !U32(offset + 4, high)) {
            return false;
        }
        out = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }

    bool Copy(uint64_t offset, void* out, size_t width) const {
        if (!Has(offset, width)) {
            return false;
        }
        if (width != 0) {
            std::memcpy(out, data_ + offset, width);
        }
        return true;
    }

    // The sub-span [offset, offset + width), or an empty reader when it does not fit.
    ByteReader Slice(uint64_t offset, uint64_t width) const {
        return Has(offset, width) ? ByteReader(data_ + offset, static_cast<size_t>(width)) : ByteReader();
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Random access to the bytes of a file or of a buffer. Read fills exactly `width` bytes or fails.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    virtual bool Read(uint64_t offset, void* out, size_t width) const = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : reader_(data, size) {}
    uint64_t Size() const override { return reader_.size(); }
    bool Read(uint64_t offset, void* out, size_t width) const override {
        return reader_.Copy(offset, out, width);
    }

private:
    ByteReader reader_;
};

} // namespace qz::version_internal
