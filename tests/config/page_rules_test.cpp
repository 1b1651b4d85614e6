/*
 * Checks the pure mapping rules behind the configuration pages: which pages each device type shows
 * and in what tab order, and how port and max-users text fields are corrected as typed and checked
 * when left. It also covers the lists that convert stored values to list positions and labels and
 * back. Each test is a table of inputs with expected outputs, so a new case needs only a new row.
 */
#include "config/page_rules.h"

#include <gtest/gtest.h>

namespace travik::config {
namespace {

TEST(PageRules, PagesPerDeviceTypeInTabOrder) {
    using P = ConfigPage;
    struct Case {
        std::uint8_t type;
        std::vector<ConfigPage> pages;
    };
    // Only type '2' gets Network and Peripheral, and only 0x84 gets Retr. The other types listed
    // share the same seven pages.
    const Case cases[] = {
        {'2',
         {P::Network, P::Mail, P::Ftp, P::FilePath, P::Account, P::ToolBox, P::Peripheral,
          P::OnlineUser, P::Alarm}},
        {0x84,
         {P::Retr, P::Mail, P::Ftp, P::FilePath, P::Account, P::ToolBox, P::OnlineUser, P::Alarm}},
        {0x8A, {P::Mail, P::Ftp, P::FilePath, P::Account, P::ToolBox, P::OnlineUser, P::Alarm}},
        {'s', {P::Mail, P::Ftp, P::FilePath, P::Account, P::ToolBox, P::OnlineUser, P::Alarm}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PagesFor(c.type), c.pages) << int(c.type);
    }
    EXPECT_EQ(PageTitle(P::Retr), "R.E.T.R.");
    // The trailing space in the Account title is part of the expected text.
    EXPECT_EQ(PageTitle(P::Account), "Account ");
    EXPECT_EQ(PageTitle(P::FilePath), "File Path");
}

TEST(PageRules, PortFieldsOnEveryChange) {
    struct Case {
        const char* typed;
        std::uint16_t fallback;
        NumberField field;
    };
    // A value outside 1 to 65535, including one too long for any integer, falls back to the given
    // default port with message 4054. Otherwise non-digits are dropped and the rest kept.
    const Case cases[] = {
        {"0", 80, {"80", 80, 4054}},
        {"0", 21, {"21", 21, 4054}},
        {"65536", 80, {"80", 80, 4054}},
        {"99999999999999999999", 21, {"21", 21, 4054}},
        {"65535", 80, {"65535", 65535, 0}},
        {"8a0b8", 80, {"808", 808, 0}},  // reduced to its digits
        {"1", 21, {"1", 1, 0}},
        {"", 80, {"", std::nullopt, 0}},  // empty: caught when the page is left
        {"abc", 80, {"", std::nullopt, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortFieldChanged(c.typed, c.fallback), c.field) << c.typed << " " << c.fallback;
    }
    // Leaving the field with no number in it gives 4090.
    EXPECT_EQ(PortFieldLeaving(""), 4090u);
    EXPECT_EQ(PortFieldLeaving("x"), 4090u);
    EXPECT_EQ(PortFieldLeaving("80"), 0u);
}

TEST(PageRules, MaxUsersOnEveryChangeAndWhenLeaving) {
    struct Case {
        const char* typed;
        NumberField field;
    };
    // Values above 5 become 5 and zero becomes 3, both with 4043. Values 1 to 5 pass once
    // non-digits are dropped.
    const Case cases[] = {
        {"6", {"5", 5, 4043}},  {"0", {"3", 3, 4043}},       {"00", {"3", 3, 4043}},
        {"5", {"5", 5, 0}},     {"1", {"1", 1, 0}},          {"4x", {"4", 4, 0}},
        {"12", {"5", 5, 4043}}, {"", {"", std::nullopt, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaxUsersFieldChanged(c.typed), c.field) << c.typed;
    }
    // Leaving the field empty gives 4042.
    EXPECT_EQ(MaxUsersFieldLeaving(""), 4042u);
    EXPECT_EQ(MaxUsersFieldLeaving("3"), 0u);
}

TEST(PageRules, LevelAndLifeTimeListsAndTexts) {
    struct Case {
        int position;
        std::uint16_t level;
        const char* levelText;
        std::uint32_t minutes;
        const char* lifeText;
    };
    // Positions 0 to 3 pair with levels 0, 500, 550 and 600. Positions 0 to 5 pair with life times
    // of 1, 5, 10, 60 and 1440 minutes and 0xFFFFFFFF, which reads INFINITY.
    const Case cases[] = {
        {0, 0, "SUPERVISOR", 1, "1  MIN"},     {1, 500, "HIGH USER", 5, "5  MIN"},
        {2, 550, "NORMAL USER", 10, "10 MIN"}, {3, 600, "GUEST", 60, "1 HOUR"},
        {4, 0, "SUPERVISOR", 1440, "1 DAY"},   {5, 0, "SUPERVISOR", 0xFFFFFFFF, "INFINITY"},
    };
    for (const auto& c : cases) {
        // The level list has four positions, so rows 4 and 5 only check level text.
        if (c.position < 4) {
            EXPECT_EQ(LevelPosition(c.level), c.position);
        }
        EXPECT_EQ(LevelText(c.level), c.levelText);
        EXPECT_EQ(LifeTimePosition(c.minutes), c.position);
        EXPECT_EQ(LifeTimeText(c.minutes), c.lifeText);
    }
    // Values off the list give no position.
    EXPECT_FALSE(LevelPosition(42));
    EXPECT_FALSE(LifeTimePosition(30));
    EXPECT_EQ(LifeTimeText(30), "30 MIN");  // a value the list lacks still reads
}

TEST(PageRules, AlarmPageMappings) {
    // E-mail alone is method 0, FTP alone is 1, and both are 2. No box ticked gives no method.
    EXPECT_EQ(RecordMethodFromChecks(true, false), 0);
    EXPECT_EQ(RecordMethodFromChecks(false, true), 1);
    EXPECT_EQ(RecordMethodFromChecks(true, true), 2);
    EXPECT_FALSE(RecordMethodFromChecks(false, false));
    for (std::uint8_t method = 0; method < 3; ++method) {
        const auto checks = ChecksFromRecordMethod(method);
        EXPECT_EQ(RecordMethodFromChecks(checks.email, checks.ftp), method);
    }
    // An unknown method ticks neither box, and so stays as it is.
    EXPECT_EQ(ChecksFromRecordMethod(3), MethodChecks{});
    EXPECT_EQ(ChecksFromRecordMethod(255), MethodChecks{});

    // The position is the picture count minus one, held to 0..9, so 0 gives 0 and 200 gives 9.
    EXPECT_EQ(PostPicturesPosition(1), 0);
    EXPECT_EQ(PostPicturesPosition(10), 9);
    EXPECT_EQ(PostPicturesPosition(0), 0);
    EXPECT_EQ(PostPicturesPosition(200), 9);

    using Labels = std::array<std::string, 3>;
    // In these cases only the first two labels vary with the arguments, and the third stays VGA.
    EXPECT_EQ(AlarmPictureSizeLabels(2, 2), (Labels{"160*120", "320*240", "VGA"}));
    EXPECT_EQ(AlarmPictureSizeLabels(3, 1), (Labels{"176*120", "352*240", "VGA"}));
    EXPECT_EQ(AlarmPictureSizeLabels(3, 2), (Labels{"176*144", "352*288", "VGA"}));
    for (int radio = 0; radio < 3; ++radio) {
        EXPECT_EQ(RadioFromPictureSize(PictureSizeFromRadio(radio)), radio);
    }
    // Radio and stored size convert both ways, and the VGA radio, 2, stores 1.
    EXPECT_EQ(PictureSizeFromRadio(2), 1);  // VGA

    // TurboStepPosition undoes TurboStepAt, so position 3 holds step 4.
    EXPECT_EQ(TurboStepAt(3), 4);
    EXPECT_EQ(TurboStepAt(10), 1);
    EXPECT_EQ(TurboStepPosition(4), 3);
}

}  // namespace
}  // namespace travik::config
