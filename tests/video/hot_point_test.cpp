/*
 * Tests the hot point cross. DrawHotPointMarker paints it, clipped to the picture, into 24-bit
 * blue-green-red rows or 32-bit rows. MarkHotPoint draws it only in marking mode and counts down
 * the frames left to mark.
 */
#include "video/hot_point.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace travik::video {
namespace {

// Three bytes per pixel, rows packed with no padding. A pixel counts as painted when any byte is
// nonzero, so test colours must not be 0.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> px;  // exact size: the sanitizer sees any stray write
    Canvas(int width, int height) : w(width), h(height), px(width * height * 3, 0) {}
    bool Painted(int x, int y) const {
        const std::uint8_t* p = &px[(y * w + x) * 3];
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    int PaintedCount() const {
        int n = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                n += Painted(x, y);
            }
        }
        return n;
    }
};

TEST(HotPointMarker, CrossAroundThePoint) {
    Canvas c(32, 32);
    DrawHotPointMarker(c.px.data(), c.w, c.h, 0x112233, 16, 16);
    // 16 x 3 across plus 16 x 3 down, sharing a 3 x 3 square.
    EXPECT_EQ(c.PaintedCount(), 87);
    EXPECT_EQ(c.px[(16 * 32 + 16) * 3 + 0], 0x33);  // blue byte first
    EXPECT_EQ(c.px[(16 * 32 + 16) * 3 + 1], 0x22);
    EXPECT_EQ(c.px[(16 * 32 + 16) * 3 + 2], 0x11);
    struct Probe {
        int x, y;
        bool painted;
    };
    // Each arm runs from 8 pixels before the point to 7 after (8..23) and is three pixels thick
    // (15..17). (14,14) lies outside both bands.
    const Probe probes[] = {{8, 15, true},   {23, 17, true},  {7, 16, false}, {24, 16, false},
                            {16, 8, true},   {15, 23, true},  {16, 7, false}, {16, 24, false},
                            {14, 14, false}, {18, 18, false}, {17, 15, true}};
    for (const Probe& p : probes) {
        EXPECT_EQ(c.Painted(p.x, p.y), p.painted) << p.x << "," << p.y;
    }
}

// (39,0) gives 9 x 2 + 2 x 8 - 4 = 30. At x = -7 the horizontal arm spans -15..0, so only column 0
// shows, 3 pixels tall. At -8 it ends at -1 and nothing is painted.
TEST(HotPointMarker, ClippedAtTheCornersAndOutside) {
    struct Case {
        int x, y, painted;
    };
    // On a 40 x 30 picture. Top-left: 8 x 2 across, 2 x 8 down, 2 x 2 shared.
    // Bottom-right: 9 x 2 across, 2 x 9 down, 2 x 2 shared.
    const Case cases[] = {{0, 0, 28},   {39, 29, 32}, {39, 0, 30}, {0, 29, 30},
                          {-100, 5, 0}, {5, 1000, 0}, {-8, 10, 0}, {-7, 10, 3}};
    for (const Case& k : cases) {
        Canvas c(40, 30);
        DrawHotPointMarker(c.px.data(), c.w, c.h, 0xFF0000, k.x, k.y);
        EXPECT_EQ(c.PaintedCount(), k.painted) << k.x << "," << k.y;
    }
    // On a 1 x 1 picture the whole cross clips to its one pixel, stored blue first as 00 00 FF.
    Canvas one(1, 1);
    DrawHotPointMarker(one.px.data(), 1, 1, 0xFF0000, 0, 0);
    EXPECT_EQ(one.px, (std::vector<std::uint8_t>{0x00, 0x00, 0xFF}));
}

TEST(HotPointMarker, MarksOnlyInMarkingModeWhileFramesRemain) {
    Canvas c(32, 32);
    // First field 1: nothing is drawn and markFrames keeps its value.
    HotPoint off{1, 16, 16, 3};
    EXPECT_FALSE(MarkHotPoint(off, c.px.data(), c.w, c.h));
    EXPECT_EQ(off.markFrames, 3);
    EXPECT_EQ(c.PaintedCount(), 0);

    // First field 2 with one frame left: it draws in red, then markFrames drops to 0.
    HotPoint on{2, 16, 16, 1};
    EXPECT_TRUE(MarkHotPoint(on, c.px.data(), c.w, c.h));
    EXPECT_EQ(on.markFrames, 0);
    EXPECT_EQ(c.px[(16 * 32 + 16) * 3 + 2], 0xFF);
    // At zero frames it draws nothing more and does not go below zero.
    EXPECT_FALSE(MarkHotPoint(on, c.px.data(), c.w, c.h));
    EXPECT_EQ(on.markFrames, 0);
}

// The window's 32-bit rows carry the same cross, opaque, in the same places,
// clipped the same way at every edge.
TEST(HotPointMarker, ThirtyTwoBitRowsGetTheSameCross) {
    // A centre point, two corners, a point partly off the left edge and one wholly below the
    // picture.
    const std::pair<int, int> points[] = {{16, 16}, {0, 0}, {39, 29}, {-7, 10}, {5, 1000}};
    for (const auto& [x, y] : points) {
        Canvas c(40, 30);
        DrawHotPointMarker(c.px.data(), c.w, c.h, 0x112233, x, y);
        std::vector<std::uint32_t> wide(40 * 30, 0);
        DrawHotPointMarker(wide.data(), 40, 30, 0x112233, x, y);
        for (int i = 0; i < 40 * 30; ++i) {
            const bool painted = c.Painted(i % 40, i / 40);
            // A 32-bit pixel is the colour with FF in its top byte; unpainted pixels stay 0.
            ASSERT_EQ(wide[i], painted ? 0xFF112233u : 0u) << x << "," << y << " pixel " << i;
        }
    }
    std::vector<std::uint32_t> rows(32 * 32, 0);
    HotPoint on{2, 16, 16, 2};
    EXPECT_TRUE(MarkHotPoint(on, rows.data(), 32, 32));
    // MarkHotPoint uses opaque red on 32-bit rows and counts two frames down to one.
    EXPECT_EQ(rows[16 * 32 + 16], 0xFFFF0000u);
    EXPECT_EQ(on.markFrames, 1);
    HotPoint off{1, 16, 16, 2};
    rows.assign(rows.size(), 0);
    EXPECT_FALSE(MarkHotPoint(off, rows.data(), 32, 32));
    EXPECT_EQ(rows[16 * 32 + 16], 0u);
}

}  // namespace
}  // namespace travik::video
