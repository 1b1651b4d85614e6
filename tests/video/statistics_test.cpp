/*
 * Checks the stream statistics helpers against worked figures: the frame rate and data rate, their
 * texts, and the status line that joins them. The tests also cover when no figures come out at
 * all: under two seconds, or when the elapsed count has wrapped backwards. One test checks the
 * prefix that StatusTextField puts on a camera's text field. Each case's numbers are traced in the
 * comments beside it.
 */
#include "video/statistics.h"

#include <gtest/gtest.h>

#include <array>

namespace travik::video {
namespace {

TEST(StreamRates, FiguresAndTexts) {
    struct Case {
        std::uint32_t elapsed;
        std::int32_t frames, bytes;
        const char* fr;
        const char* dr;
    };
    // The second case has 25 frames in 2000 ms, which gives 12.50 fps, and no bytes, which still
    // prints a rate of 0 kbps.
    const Case cases[] = {
        // 300,000 x 1000 / 2500 = 120,000; x 8 = 960,000; / 1024 = 937.
        {2500, 50, 300'000, "FR:20.00 fps ", "DR:937 kbps "},
        {2000, 25, 0, "FR:12.50 fps ", "DR:0 kbps "},
        // 100,000 / 6144 = 16.276; 1e9 / 6144 = 162,760; x 8 / 1024 = 1271.
        {6144, 100, 1'000'000, "FR:16.28 fps ", "DR:1271 kbps "},
        // 5,000,000 x 1000 wraps to 705,032,704; / 2000 = 352,516; x 8 / 1024
        // = 2754 (the unwrapped figure would be 19531).
        {2000, 0, 5'000'000, "FR:0.00 fps ", "DR:2754 kbps "},
    };
    for (const Case& c : cases) {
        const auto rates = ComputeStreamRates(c.elapsed, c.frames, c.bytes);
        ASSERT_TRUE(rates) << c.elapsed;
        EXPECT_EQ(rates->frameRateText, c.fr);
        EXPECT_EQ(rates->dataRateText, c.dr);
        EXPECT_EQ(rates->StatusLine(), std::string(c.fr) + c.dr);
    }
    EXPECT_FLOAT_EQ(ComputeStreamRates(2500, 50, 300'000)->frameRate, 20.0f);
    EXPECT_EQ(ComputeStreamRates(2500, 50, 300'000)->dataRateKbps, 937u);
}

TEST(StreamRates, NoFiguresBeforeTwoSecondsOrForABackwardsClock) {
    // 0x80000000 and 0xFFFFFFFF are what an unsigned elapsed count looks like when the end tick
    // lies before the start. ElapsedTicks(1000, 500) makes such a value (500 - 1000 wraps to
    // 0xFFFFFE0C), so it is refused in the same way.
    for (std::uint32_t elapsed : {0u, 1999u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ComputeStreamRates(elapsed, 50, 300'000)) << elapsed;
    }
    EXPECT_TRUE(ComputeStreamRates(2000, 50, 300'000));
    EXPECT_FALSE(ComputeStreamRates(ElapsedTicks(1000, 500), 50, 300'000));
}

TEST(StreamRates, TickCountWrapIsHarmless) {
    // 0x00000800 - 0xFFFFF000 taken modulo 2^32 is 0x1800, which is 6144. These are the same
    // figures as the third case of FiguresAndTexts, so that status line is expected again.
    const std::uint32_t elapsed = ElapsedTicks(0xFFFFF000u, 0x00000800u);
    EXPECT_EQ(elapsed, 6144u);
    const auto rates = ComputeStreamRates(elapsed, 100, 1'000'000);
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->StatusLine(), "FR:16.28 fps DR:1271 kbps ");
}

TEST(StatusTextField, HuPrefixOnlyForAText) {
    std::array<std::uint8_t, 16> text{};
    // An all-zero field counts as no text, so it gets no prefix either.
    EXPECT_EQ(StatusTextField(text), "");
    const char alarm[] = "ALARM 3";
    // The seven characters go in without a terminating zero; the zero bytes after them still end
    // the text.
    std::copy(alarm, alarm + 7, text.begin());
    EXPECT_EQ(StatusTextField(text), "HU:ALARM 3");
    text.fill('A');  // no terminating zero: the field ends the text
    EXPECT_EQ(StatusTextField(text), "HU:" + std::string(16, 'A'));
}

}  // namespace
}  // namespace travik::video
