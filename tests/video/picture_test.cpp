/*
 * Tests Picture, which decodes JPEG bytes into top-down rows of three bytes per pixel in
 * blue-green-red order, expanding grey pictures. A refused decode leaves width and height at 0.
 * Its static encoders turn such rows back into JPEG, in memory or in a file. Test JPEGs come from
 * the MakeJpeg and MakeFlatJpeg helpers with libjpeg-turbo pixel formats.
 */
#include "video/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "support/fakes.h"
#include "test_jpeg.h"

namespace travik::video {
namespace {

using testing::MakeFlatJpeg;
using testing::MakeJpeg;

// Replaces the height and width of the first baseline frame header (FF C0).
std::vector<std::uint8_t> WithFrameSize(std::vector<std::uint8_t> jpeg, int w, int h) {
    // The i + 9 < size bound keeps all four writes at i+5..i+8 inside the data. Only the header
    // changes; the coded data still describes the old size.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(h);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Row-major with no padding. The row product is widened to size_t before multiplying.
const std::uint8_t* PixelAt(const Picture& p, int x, int y) {
    return p.Pixels() + (static_cast<std::size_t>(y) * p.Width() + x) * 3;
}

// Blue set in byte 0 on the left must come back in byte 0, and red in byte 2 on the right. That
// shows the output is blue first, not red first. The margins of 15 allow for lossy coding.
TEST(PictureDecode, ColourPictureBecomesBlueGreenRedRows) {
    // Left half blue, right half red (given blue first).
    constexpr int kW = 352, kH = 240;
    std::vector<std::uint8_t> bgr(kW * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &bgr[(y * kW + x) * 3];
            p[0] = x < kW / 2 ? 255 : 0;
            p[2] = x < kW / 2 ? 0 : 255;
        }
    }
    Picture picture;
    ASSERT_TRUE(picture.Decode(MakeJpeg(bgr, kW, kH, TJPF_BGR)));
    EXPECT_EQ(picture.Width(), kW);
    EXPECT_EQ(picture.Height(), kH);
    EXPECT_EQ(picture.Channels(), 3);
    EXPECT_EQ(picture.PixelBytes(), std::size_t{kW * kH * 3});
    const std::uint8_t* blue = PixelAt(picture, 40, 120);
    const std::uint8_t* red = PixelAt(picture, 300, 120);
    EXPECT_GT(blue[0], 240);
    EXPECT_LT(blue[2], 15);
    EXPECT_LT(red[0], 15);
    EXPECT_GT(red[2], 240);
}

// Channels reports the source's single channel, yet PixelBytes holds three bytes per pixel. Row 0
// must be darkest, which shows rows are not flipped.
TEST(PictureDecode, GreyPictureIsExpandedToThreeChannelsTopRowFirst) {
    // Brightness grows downwards: row y has grey level y.
    constexpr int kW = 320, kH = 240;
    std::vector<std::uint8_t> grey(kW * kH);
    for (int y = 0; y < kH; ++y) {
        std::fill_n(grey.begin() + y * kW, kW, static_cast<std::uint8_t>(y));
    }
    Picture picture;
    ASSERT_TRUE(picture.Decode(MakeJpeg(grey, kW, kH, TJPF_GRAY)));
    EXPECT_EQ(picture.Channels(), 1);
    ASSERT_EQ(picture.PixelBytes(), std::size_t{kW * kH * 3});
    for (int y : {0, 100, 239}) {
        const std::uint8_t* p = PixelAt(picture, 160, y);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], y, 3) << "row " << y;
    }
}

// Size is judged from the frame header, so a 16 x 16 picture relabelled 4000 x 4000 is refused.
TEST(PictureDecode, RefusesPicturesLargerThanThePixelBuffer) {
    const std::vector<std::uint8_t> small = MakeFlatJpeg(16, 16, 1, 2, 3);
    Picture picture;
    EXPECT_FALSE(picture.Decode(WithFrameSize(small, 4000, 4000)));
    // One column more than 1024 x 1024 is enough to exceed the buffer.
    EXPECT_FALSE(picture.Decode(WithFrameSize(small, 1025, 1024)));
    EXPECT_EQ(picture.Width(), 0);

    // 1024 x 1024 x 3 fills the buffer exactly.
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(1024, 1024, 9, 9, 9)));
    EXPECT_EQ(picture.PixelBytes(), Picture::kPixelBufferSize);
}

// A failed decode resets width and height to 0 even after an earlier success.
TEST(PictureDecode, RefusesGarbageAndForgetsThePreviousPicture) {
    Picture picture;
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(320, 240, 1, 2, 3)));

    // The fixed seed 5 makes the garbage bytes the same on every run.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> garbage(4000);
    for (auto& b : garbage) {
        b = static_cast<std::uint8_t>(rng());
    }
    EXPECT_FALSE(picture.Decode(garbage));
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
    EXPECT_FALSE(picture.Decode({}));
    const std::vector<std::uint8_t> headerOnly{0xFF, 0xD8, 0xFF};
    EXPECT_FALSE(picture.Decode(headerOnly));
    // A frame header with width 0 is refused.
    EXPECT_FALSE(picture.Decode(WithFrameSize(MakeFlatJpeg(16, 16, 1, 2, 3), 0, 16)));
}

TEST(PictureDecode, PictureCutShortIsStillShown) {
    // The decoder fills the missing rows and only warns.
    std::vector<std::uint8_t> jpeg = MakeFlatJpeg(352, 288, 200, 100, 50);
    // Half the file is cut off. The decoder still succeeds and the top row keeps its colour.
    jpeg.resize(jpeg.size() / 2);
    Picture picture;
    ASSERT_TRUE(picture.Decode(jpeg));
    EXPECT_EQ(picture.Width(), 352);
    EXPECT_NEAR(PixelAt(picture, 10, 0)[0], 200, 3);
}

// The second, smaller picture replaces the first. Its bottom-right pixel must show the new colour,
// not bytes left from the larger one.
TEST(PictureDecode, OneObjectDecodesSuccessiveSizes) {
    Picture picture;
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(704, 288, 10, 20, 30)));
    ASSERT_TRUE(picture.Decode(MakeFlatJpeg(352, 240, 90, 80, 70)));
    EXPECT_EQ(picture.Width(), 352);
    EXPECT_EQ(picture.Height(), 240);
    EXPECT_NEAR(PixelAt(picture, 351, 239)[0], 90, 3);
    EXPECT_NEAR(PixelAt(picture, 351, 239)[2], 70, 3);
}

// kQuadrants[1] is the top half and [x][1] the right half. Four different colours reveal swapped
// channels, flipped rows or a wrong stride.
TEST(PictureEncode, RowsRoundTripThroughMemoryAndFile) {
    // Four quadrants of their own colour (blue, green, red in that order), so
    // that swapped channels, flipped rows or a wrong stride show.
    constexpr int kW = 704, kH = 576;
    constexpr std::uint8_t kQuadrants[2][2][3] = {{{30, 140, 220}, {200, 40, 90}},
                                                  {{10, 230, 20}, {160, 160, 250}}};
    std::vector<std::uint8_t> bgr(kW * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto* colour = kQuadrants[y < kH / 2][x >= kW / 2];
            std::copy(colour, colour + 3, bgr.begin() + (y * kW + x) * 3);
        }
    }
    // Samples the centre of each quadrant, at a quarter or three quarters of each dimension,
    // within 4 levels.
    const auto expectQuadrants = [&](const Picture& picture) {
        ASSERT_EQ(picture.Width(), kW);
        ASSERT_EQ(picture.Height(), kH);
        for (const int top : {1, 0}) {
            for (const int right : {0, 1}) {
                const int x = right ? kW * 3 / 4 : kW / 4;
                const int y = top ? kH / 4 : kH * 3 / 4;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(PixelAt(picture, x, y)[c], kQuadrants[top][right][c], 4)
                        << "at " << x << "," << y << " channel " << c;
                }
            }
        }
    };
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(Picture::EncodeBgrToJpeg(bgr.data(), kW, kH, jpeg));
    Picture fromMemory;
    ASSERT_TRUE(fromMemory.Decode(jpeg));
    expectQuadrants(fromMemory);

    const test::TempDir dir;
    const std::string path = dir.File("shot.jpg");
    ASSERT_TRUE(Picture::EncodeBgrToJpegFile(bgr.data(), kW, kH, path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    Picture fromFile;
    ASSERT_TRUE(fromFile.Decode(file));
    expectQuadrants(fromFile);
    // Writing into a directory that does not exist fails.
    EXPECT_FALSE(Picture::EncodeBgrToJpegFile(bgr.data(), kW, kH, dir.File("missing/x.jpg")));
}

// Null pixels, zero width, and a fifth argument of 0 are all refused. The output vector stays
// empty.
TEST(PictureEncode, RefusesBadArguments) {
    std::vector<std::uint8_t> jpeg;
    const std::uint8_t pixel[3] = {};
    EXPECT_FALSE(Picture::EncodeBgrToJpeg(nullptr, 1, 1, jpeg));
    EXPECT_FALSE(Picture::EncodeBgrToJpeg(pixel, 0, 1, jpeg));
    EXPECT_FALSE(Picture::EncodeBgrToJpeg(pixel, 1, 1, jpeg, 0));
    EXPECT_TRUE(jpeg.empty());
}

}  // namespace
}  // namespace travik::video
