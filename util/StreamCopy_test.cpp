// StreamCopy on this processor: every byte copied, none written outside the target, for every alignment of
// the target against the 16-byte boundary and sizes around the 64-byte blocks it streams.
#include "util/internal/StreamCopy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StreamCopy, CopiesEveryByteAndNothingAround) {
    constexpr size_t kGuard = 64;
    const size_t sizes[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 127, 128, 129, 191, 1000, 4096 + 7};
    for (size_t size : sizes) {
        std::vector<uint8_t> source(size + 16);
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<uint8_t>(i * 131 + 7);
        }
        for (size_t targetOffset = 0; targetOffset < 16; ++targetOffset) {
            for (size_t sourceOffset : {size_t{0}, size_t{3}, size_t{8}}) {
                alignas(64) static uint8_t buffer[2 * kGuard + 4096 + 7 + 16];
                std::memset(buffer, 0xA5, sizeof buffer);
                uint8_t* target = buffer + kGuard + targetOffset;
                qz::support_internal::StreamCopy(target, source.data() + sourceOffset, size);
                SCOPED_TRACE(::testing::Message() << "size " << size << ", target at +" << targetOffset
                                                  << ", source at +" << sourceOffset);
                ASSERT_EQ(std::memcmp(target, source.data() + sourceOffset, size), 0);
                for (uint8_t* p = buffer; p < target; ++p) {
                    ASSERT_EQ(*p, 0xA5) << "written before the target";
                }
                for (uint8_t* p = target + size; p < buffer + sizeof buffer; ++p) {
                    ASSERT_EQ(*p, 0xA5) << "written after the target";
                }
            }
        }
    }
}

} // namespace
