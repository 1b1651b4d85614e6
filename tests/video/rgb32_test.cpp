#include "video/rgb32.h"

#include <gtest/gtest.h>

#include <vector>

namespace travik::video {
namespace {

// The row conversion steps eight and four pixels at a time where it can:
// every width around the steps, read from a row with nothing after it, writes
// exactly its pixels.
TEST(ConvertRowToRgb32, EveryWidthAroundTheVectorSteps) {
    std::vector<int> widths = {352, 703, 704, 705};
    for (int width = 1; width <= 40; ++width) {
        widths.push_back(width);
    }
    for (int width : widths) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        std::vector<std::uint32_t> out(width + 2, 0x12345678u);
        ConvertRowToRgb32(row.data(), out.data(), width);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t b = static_cast<std::uint8_t>(x * 3 * 37 + 11);
            const std::uint32_t g = static_cast<std::uint8_t>((x * 3 + 1) * 37 + 11);
            const std::uint32_t r = static_cast<std::uint8_t>((x * 3 + 2) * 37 + 11);
            ASSERT_EQ(out[x], 0xFF000000u | r << 16 | g << 8 | b) << width << " at " << x;
        }
        EXPECT_EQ(out[width], 0x12345678u) << width;
        EXPECT_EQ(out[width + 1], 0x12345678u) << width;
    }
}

}  // namespace
}  // namespace travik::video
