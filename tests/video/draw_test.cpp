#include "video/draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_jpeg.h"
#include "video/double_lines.h"

namespace travik::video {
namespace {

using testing::MakeFlatJpeg;
using testing::MakeJpeg;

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
    static constexpr std::size_t kBitmapSize = 1'572'864;
    Picture picture;
    std::vector<std::uint8_t> bitmap = std::vector<std::uint8_t>(kBitmapSize);
    HotPoint hotPoint;
    PresentedPicture out;

    bool Prepare(bool simd = true) {
        return PreparePicture(picture, bitmap.data(), bitmap.size(), simd, hotPoint,
                              Rect{5, 6, 700, 500}, true, out);
    }
};

TEST_F(PreparePictureTest, DoublesFieldPicturesIntoTheBitmapBuffer) {
    // Distinct rows so that the doubled rows can be traced back.
    std::vector<std::uint8_t> bgr(704 * 288 * 3);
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
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(352, 240, 1, 2, 3)));
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(out.pixels, picture.Pixels());
    EXPECT_EQ(out.width, 352);
    EXPECT_EQ(out.height, 240);
    EXPECT_EQ(out.stride, 352 * 3);
}

TEST_F(PreparePictureTest, OtherSizesSucceedWithNothingToDraw) {
    hotPoint = HotPoint{2, 10, 10, 3};
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(500, 300, 1, 2, 3)));
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(hotPoint.markFrames, 3);
}

TEST_F(PreparePictureTest, FailsWhenTheDoublingCannotBeDone) {
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(704, 288, 1, 2, 3)));
    EXPECT_FALSE(PreparePicture(picture, bitmap.data(), 704 * 576 * 3 - 1, true, hotPoint, Rect{},
                                true, out));
    EXPECT_FALSE(PreparePicture(picture, nullptr, kBitmapSize, true, hotPoint, Rect{}, true, out));
    EXPECT_EQ(out.pixels, nullptr);

    // 640 wide but too few rows to fill 480 lines.
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(640, 100, 1, 2, 3)));
    EXPECT_FALSE(Prepare());
}

TEST_F(PreparePictureTest, MarkerIsOnExactlyTheNextCountedFrames) {
    for (const auto& [w, h] : {std::pair{352, 240}, std::pair{704, 240}}) {
        const std::vector<std::uint8_t> grey = MakeFlatJpeg(w, h, 128, 128, 128);
        hotPoint = HotPoint{2, 60, 70, 3};
        for (int frame = 0; frame < 4; ++frame) {
            ASSERT_TRUE(picture.Decode(grey));
            ASSERT_TRUE(Prepare());
            const std::uint8_t* p = out.pixels + 70 * out.stride + 60 * 3;
            const bool red = p[0] == 0x00 && p[1] == 0x00 && p[2] == 0xFF;
            EXPECT_EQ(red, frame < 3) << w << "x" << h << " frame " << frame;
        }
        EXPECT_EQ(hotPoint.markFrames, 0);
    }
}

}  // namespace
}  // namespace travik::video
