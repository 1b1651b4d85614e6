/*
 * Checks the lookup tables and rules in config_lists: level and lifetime names, baud-rate and
 * alarm-duration lists read both by position and by value, a four-digit firmware comparison, and
 * the level rewrite that depends on it. Each lookup also has a fallback for values outside its
 * table, and the tests pin that down too.
 */
#include "protocol/config_lists.h"

#include <gtest/gtest.h>

namespace travik::protocol {
namespace {

TEST(ProtocolConfigLists, LevelAndLifeTimeTexts) {
    EXPECT_EQ(LevelName(0), "SUPERVISOR");
    EXPECT_EQ(LevelName(500), "HIGH USER");
    EXPECT_EQ(LevelName(550), "NORMAL USER");
    EXPECT_EQ(LevelName(600), "GUEST");
    // Only the exact level values have names; a neighbour such as 501 gets an empty string.
    EXPECT_EQ(LevelName(501), "");

    // Single-digit minutes carry two spaces ("1  MIN") and two-digit ones one ("10 MIN"), so both
    // texts are six characters wide.
    EXPECT_EQ(LifeTimeName(1), "1  MIN");
    EXPECT_EQ(LifeTimeName(5), "5  MIN");
    EXPECT_EQ(LifeTimeName(10), "10 MIN");
    EXPECT_EQ(LifeTimeName(60), "1 HOUR");
    EXPECT_EQ(LifeTimeName(1440), "1 DAY");
    // 0xFFFFFFFF is the only lifetime named INFINITY; 0 and unlisted values such as 30 give an
    // empty string.
    EXPECT_EQ(LifeTimeName(0xFFFFFFFF), "INFINITY");
    EXPECT_EQ(LifeTimeName(0), "");
    EXPECT_EQ(LifeTimeName(30), "");
}

TEST(ProtocolConfigLists, BaudRatesBothWays) {
    const std::uint32_t rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int position = 0; position < 7; ++position) {
        EXPECT_EQ(BaudRateAt(position), rates[position]);
        EXPECT_EQ(BaudRatePosition(rates[position]), position);
    }
    // Positions outside 0..6 fall back to the first rate, 2400.
    EXPECT_EQ(BaudRateAt(-1), 2400u);
    EXPECT_EQ(BaudRateAt(7), 2400u);
    // A rate that is not in the list, such as 1200 or 0, maps to position 0.
    EXPECT_EQ(BaudRatePosition(1200), 0);
    EXPECT_EQ(BaudRatePosition(0), 0);
}

TEST(ProtocolConfigLists, AlarmDurationsBothWays) {
    // The list is not sorted: 5 comes before 3. So the fallback position 0 and an out-of-range
    // AlarmDurationAt both yield 5.
    const std::uint16_t seconds[] = {5, 3, 15, 30, 60, 1800};
    for (int position = 0; position < 6; ++position) {
        EXPECT_EQ(AlarmDurationAt(position), seconds[position]);
        EXPECT_EQ(AlarmDurationPosition(seconds[position]), position);
    }
    EXPECT_EQ(AlarmDurationPosition(10), 0);
    EXPECT_EQ(AlarmDurationPosition(0), 0);
    EXPECT_EQ(AlarmDurationAt(6), 5);
    EXPECT_EQ(AlarmDurationAt(-1), 5);
}

TEST(ProtocolConfigLists, FirmwareLaterThanComparesFourDigits) {
    struct Case {
        const char* firmware;
        const char* reference;
        bool later;
    };
    const Case cases[] = {
        {"1.0.4.2", "1.0.4.1", true},  {"1.0.4.1", "1.0.4.1", false},
        {"1.0.5.0", "1.0.4.1", true},  {"1.1.0.0", "1.0.4.1", true},
        {"2.0.0.0", "1.9.9.9", true},  {"1.0.3.9", "1.0.4.1", false},
        {"0.9.9.9", "1.0.4.1", false}, {"1.0.4.10", "1.0.4.1", false},  // not seven characters
        {"", "1.0.4.1", false},        {"1.0.4.2", "1.0.4", false},
        {"1x0y5z0", "1.0.4.1", true},  // only positions 0, 2, 4, 6 count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirmwareLaterThan(c.firmware, c.reference), c.later)
            << c.firmware << " vs " << c.reference;
    }
}

TEST(ProtocolConfigLists, NormalUserLevelNeedsFirmwareLaterThan1041) {
    EXPECT_EQ(LevelToStore(550, "1.0.4.1"), 500);
    EXPECT_EQ(LevelToStore(550, "1.0.3.0"), 500);
    EXPECT_EQ(LevelToStore(550, ""), 500);
    EXPECT_EQ(LevelToStore(550, "1.0.4.2"), 550);
    EXPECT_EQ(LevelToStore(600, "1.0.4.1"), 600);
    EXPECT_EQ(LevelToStore(0, "1.0.4.1"), 0);
}

}  // namespace
}  // namespace travik::protocol
