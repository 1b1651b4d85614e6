/*
 * Tests how a decoded picture is prepared for drawing. PlanDraw decides from the decoded width and
 * height whether a picture is drawn at all and whether its lines are doubled. PreparePicture and
 * PreparePictureRgb32 then fill a PresentedPicture: it points either at a caller buffer that holds
 * the doubled or 32-bit rows, or at the Picture's own pixels. The fixture keeps one Picture,
 * bitmap, HotPoint and output across calls, and each test decodes a generated JPEG before
 * preparing it. The hot point's markFrames counts down once for each frame that is drawn, so tests
 * reset it before they compare runs.
 */
#include "video/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "test_jpeg.h"
#include "video/double_lines.h"

namespace travik::video {
namespace {

using testing::MakeFlatJpeg;
using testing::MakeJpeg;

// Widths 640 and 704 are doubled, and 640 always ends at 480 lines: 640x288 doubles to 576 rows,
// of which only the first 480 are kept. Widths 320 and 352 pass through at their own height. Every
// other size, including already full frames such as 704x576, is not drawn.
TEST(PlanDraw, FollowsTheSizeTable) {
    struct Case {
        int w, h;
        bool drawn, doubled;
        int dw, dh;
    };
    const Case cases[] = {
        {640, 240, true, true, 640, 480},  {640, 288, true, true, 640, 480},
        {640, 480, true, true, 640, 480},  {704, 240, true, true, 704, 480},
        {704, 288, true, true, 704, 576},  {320, 240, true, false, 320, 240},
        {320, 288, true, false, 320, 288}, {320, 17, true, false, 320, 17},
        {352, 240, true, false, 352, 240}, {352, 288, true, false, 352, 288},
        {352, 576, false, false, 0, 0},    {704, 480, false, false, 0, 0},
        {704, 576, false, false, 0, 0},    {720, 576, false, false, 0, 0},
        {0, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto plan = PlanDraw(c.w, c.h);
        ASSERT_EQ(plan.has_value(), c.drawn) << c.w << "x" << c.h;
        if (plan) {
            EXPECT_EQ(plan->doubleLines, c.doubled) << c.w << "x" << c.h;
            EXPECT_EQ(plan->width, c.dw) << c.w << "x" << c.h;
            EXPECT_EQ(plan->height, c.dh) << c.w << "x" << c.h;
        }
    }
}

class PreparePictureTest : public ::testing::Test {
  protected:
    // Larger than the biggest doubled frame, which is 704*576*3 = 1,216,512 bytes.
    static constexpr std::size_t kBitmapSize = 1'572'864;
    Picture picture;
    std::vector<std::uint8_t> bitmap = std::vector<std::uint8_t>(kBitmapSize);
    HotPoint hotPoint;
    PresentedPicture out;

    // The target rectangle and the stretch flag are fixed here so that tests can check they reach
    // out.x, y, cx, cy and out.stretch unchanged.
    bool Prepare(bool simd = true) {
        return PreparePicture(picture, bitmap.data(), bitmap.size(), simd, hotPoint,
                              Rect{5, 6, 700, 500}, true, out);
    }
};

TEST_F(PreparePictureTest, DoublesFieldPicturesIntoTheBitmapBuffer) {
    // Distinct rows so that the doubled rows can be traced back.
    std::vector<std::uint8_t> bgr(704 * 288 * 3);
    // Each row is filled with its index mod 256. The checks compare against the decoded pixels
    // rather than bgr, so JPEG loss does not matter.
    for (int y = 0; y < 288; ++y) {
        std::fill_n(bgr.begin() + y * 704 * 3, 704 * 3, static_cast<std::uint8_t>(y % 256));
    }
    ASSERT_TRUE(picture.Decode(MakeJpeg(bgr, 704, 288, TJPF_BGR)));
    for (bool simd : {false, true}) {
        ASSERT_TRUE(Prepare(simd));
        EXPECT_EQ(out.pixels, bitmap.data());
        EXPECT_EQ(out.width, 704);
        EXPECT_EQ(out.height, 576);
        EXPECT_EQ(out.stride, 704 * 3);
        EXPECT_EQ(out.x, 5);
        EXPECT_EQ(out.y, 6);
        EXPECT_EQ(out.cx, 700);
        EXPECT_EQ(out.cy, 500);
        EXPECT_TRUE(out.stretch);
        // Destination row 2*y must be an exact copy of source row y. These rows cover the first
        // row, the second row, a middle row and the last row.
        for (int y : {0, 1, 100, 287}) {
            EXPECT_TRUE(std::equal(picture.Pixels() + y * 704 * 3,
                                   picture.Pixels() + (y + 1) * 704 * 3,
                                   bitmap.begin() + 2 * y * 704 * 3))
                << "source row " << y;
        }
    }
    EXPECT_EQ(picture.Height(), 288);  // the decoded picture is left as it is
}

TEST_F(PreparePictureTest, HalfWidthPicturesAreDrawnFromThePixelBuffer) {
    // 352 wide is not doubled, so no copy is made and out points straight into the decoder's
    // buffer.
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(352, 240, 1, 2, 3)));
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(out.pixels, picture.Pixels());
    EXPECT_EQ(out.width, 352);
    EXPECT_EQ(out.height, 240);
    EXPECT_EQ(out.stride, 352 * 3);
}

TEST_F(PreparePictureTest, OtherSizesSucceedWithNothingToDraw) {
    // The count stays at 3 because an undrawn frame does not use up a marked frame.
    hotPoint = HotPoint{2, 10, 10, 3};
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(500, 300, 1, 2, 3)));
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(hotPoint.markFrames, 3);
}

TEST_F(PreparePictureTest, FailsWhenTheDoublingCannotBeDone) {
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(704, 288, 1, 2, 3)));
    // A bitmap one byte short of 704*576*3 is refused, and so is a null bitmap. In both cases
    // out.pixels is left null.
    EXPECT_FALSE(PreparePicture(picture, bitmap.data(), 704 * 576 * 3 - 1, true, hotPoint, Rect{},
                                true, out));
    EXPECT_FALSE(PreparePicture(picture, nullptr, kBitmapSize, true, hotPoint, Rect{}, true, out));
    EXPECT_EQ(out.pixels, nullptr);

    // 640 wide but too few rows to fill 480 lines.
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(640, 100, 1, 2, 3)));
    EXPECT_FALSE(Prepare());
}

TEST_F(PreparePictureTest, MarkerIsOnExactlyTheNextCountedFrames) {
    // One undoubled size and one doubled size, so that the marker is checked on both paths.
    for (const auto& [w, h] : {std::pair{352, 240}, std::pair{704, 240}}) {
        const std::vector<std::uint8_t> grey = MakeFlatJpeg(w, h, 128, 128, 128);
        hotPoint = HotPoint{2, 60, 70, 3};
        for (int frame = 0; frame < 4; ++frame) {
            ASSERT_TRUE(picture.Decode(grey));
            ASSERT_TRUE(Prepare());
            // The marker sits at destination x 60 and y 70. In BGR order, red reads as 00 00 FF.
            // With a count of 3, it must appear on frames 0 to 2 and not on frame 3.
            const std::uint8_t* p = out.pixels + 70 * out.stride + 60 * 3;
            const bool red = p[0] == 0x00 && p[1] == 0x00 && p[2] == 0xFF;
            EXPECT_EQ(red, frame < 3) << w << "x" << h << " frame " << frame;
        }
        EXPECT_EQ(hotPoint.markFrames, 0);
    }
}

// Straight into the window's 32-bit buffer: the same pixels as the 24-bit
// preparation converted, marker included, for doubled and undoubled sizes,
// with and without SIMD; nothing written past the picture.
TEST_F(PreparePictureTest, IntoThirtyTwoBitRowsGivesTheSamePicture) {
    const std::pair<int, int> sizes[] = {{704, 288}, {704, 240}, {640, 240}, {352, 240}, {320, 17}};
    for (const auto& [w, h] : sizes) {
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
        for (std::size_t i = 0; i < bgr.size(); ++i) {
            // The pattern depends on both the byte index and the row, so a misplaced row or pixel
            // changes the values.
            bgr[i] = static_cast<std::uint8_t>((i * 7) ^ (i / (w * 3) * 13));
        }
        const std::vector<std::uint8_t> jpeg = MakeJpeg(bgr, w, h, TJPF_BGR);
        for (bool simd : {false, true}) {
            ASSERT_TRUE(picture.Decode(jpeg));
            hotPoint = HotPoint{2, 60, 9, 2};
            ASSERT_TRUE(Prepare(simd));
            ASSERT_NE(out.pixels, nullptr);
            // A copy: undoubled pictures are prepared in the decoder's own buffer.
            const PresentedPicture reference = out;
            const std::size_t pixels = static_cast<std::size_t>(out.width) * out.height;
            const std::vector<std::uint8_t> bgrOut(out.pixels, out.pixels + pixels * 3);

            ASSERT_TRUE(picture.Decode(jpeg));
            hotPoint = HotPoint{2, 60, 9, 2};
            // Three guard pixels after the exact size must stay untouched.
            std::vector<std::uint32_t> rows(pixels + 3, 0x5A5A5A5Au);
            ASSERT_TRUE(PreparePictureRgb32(picture, rows.data(), pixels, simd, hotPoint,
                                            Rect{5, 6, 700, 500}, true, out));
            // The count was reset to 2 before this run, and one drawn frame leaves 1.
            EXPECT_EQ(hotPoint.markFrames, 1);
            EXPECT_TRUE(out.rgb32);
            EXPECT_EQ(out.pixels, reinterpret_cast<const std::uint8_t*>(rows.data()));
            EXPECT_EQ(out.width, reference.width);
            EXPECT_EQ(out.height, reference.height);
            EXPECT_EQ(out.stride, out.width * 4);
            EXPECT_EQ(out.x, 5);
            EXPECT_EQ(out.cy, 500);
            EXPECT_TRUE(out.stretch);
            for (int y = 0; y < out.height; ++y) {
                for (int x = 0; x < out.width; ++x) {
                    const std::uint8_t* p =
                        &bgrOut[(static_cast<std::size_t>(y) * out.width + x) * 3];
                    const std::uint32_t expected =
                        0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                    // Each pixel has alpha 0xFF in the top byte, red from p[2] in bits 16 to 23,
                    // and blue from p[0] in the low byte.
                    ASSERT_EQ(rows[static_cast<std::size_t>(y) * out.width + x], expected)
                        << w << "x" << h << (simd ? " simd" : "") << " at " << x << "," << y;
                }
            }
            EXPECT_EQ(rows[pixels], 0x5A5A5A5Au);
            // The red BGR marker converts to opaque 0xFFFF0000, which shows the 32-bit path draws
            // it too.
            EXPECT_EQ(rows[60 + 9 * out.width], 0xFFFF0000u) << "the marker";
        }
    }
}

TEST_F(PreparePictureTest, IntoThirtyTwoBitRowsFailsWithoutRoom) {
    std::vector<std::uint32_t> rows(704 * 576, 0x5A5A5A5Au);
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(704, 288, 1, 2, 3)));
    // A buffer one pixel short and a null buffer both fail, and neither writes a single pixel.
    EXPECT_FALSE(PreparePictureRgb32(picture, rows.data(), rows.size() - 1, true, hotPoint, Rect{},
                                     true, out));
    EXPECT_FALSE(
        PreparePictureRgb32(picture, nullptr, rows.size(), true, hotPoint, Rect{}, true, out));
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_TRUE(
        std::all_of(rows.begin(), rows.end(), [](std::uint32_t p) { return p == 0x5A5A5A5Au; }));

    // A size that is not drawn succeeds with nothing drawn and the marker kept.
    hotPoint = HotPoint{2, 10, 10, 3};
    // 500x300 is not drawn, so the call succeeds, leaves out.pixels null and keeps the marker
    // count.
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(500, 300, 1, 2, 3)));
    ASSERT_TRUE(
        PreparePictureRgb32(picture, rows.data(), rows.size(), true, hotPoint, Rect{}, true, out));
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(hotPoint.markFrames, 3);
}

}  // namespace
}  // namespace travik::video
