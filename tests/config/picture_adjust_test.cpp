/*
 * Checks the conversion between the three picture sliders (0 to 100) and the device's values, and
 * the parsing of the three-byte reply to command 12. Slider ends map to -90..90, 0..192 and
 * 27..227. Every position converts to values that lead back to the same position.
 */
#include "config/picture_adjust.h"

#include <gtest/gtest.h>

#include <array>

namespace travik::config {
namespace {

TEST(PictureAdjust, SliderEndsAndMiddleGiveTheDeviceRange) {
    struct Case {
        int position;
        PictureValues values;
    };
    // Positions outside 0..100 are clamped before conversion.
    const Case cases[] = {
        {0, {-90, 0, 27}},     {50, {0, 96, 127}},
        {100, {90, 192, 227}}, {-3, {-90, 0, 27}},  // clamped
        {101, {90, 192, 227}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValuesFromPositions({c.position, c.position, c.position}), c.values)
            << c.position;
    }
}

TEST(PictureAdjust, DeviceValuesGoBackToTheSamePositions) {
    for (int p = 0; p <= 100; ++p) {
        const SliderPositions positions{p, 100 - p, (p * 7) % 101};
        EXPECT_EQ(PositionsFromValues(ValuesFromPositions(positions)), positions) << p;
    }
    // Values no position produces go to the nearest one (the lower on a tie),
    // values outside the range to the ends.
    EXPECT_EQ(PositionsFromValues({-88, 1, 28}), (SliderPositions{1, 1, 0}));
    EXPECT_EQ(PositionsFromValues({127, 255, 255}), (SliderPositions{100, 100, 100}));
    EXPECT_EQ(PositionsFromValues({-128, 0, 0}), (SliderPositions{0, 0, 0}));
    EXPECT_EQ(FactoryPositions(), (SliderPositions{50, 50, 50}));
}

TEST(PictureAdjust, ReplyOfCommandTwelve) {
    const std::array<std::uint8_t, 3> reply = {0xA6, 0xC0, 0x1B};
    // The first byte is read as signed (0xA6 is -90) and the other two as unsigned. A reply
    // shorter than three bytes gives nothing.
    EXPECT_EQ(ParsePictureReply(reply), (PictureValues{-90, 192, 27}));
    EXPECT_FALSE(ParsePictureReply(std::span(reply).first(2)));
}

}  // namespace
}  // namespace travik::config
