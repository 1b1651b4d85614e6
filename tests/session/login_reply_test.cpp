/*
 * Tests ParseLoginReply, which stores a login reply's fields in the kernel, and IsLoggedIn. It
 * also tests BuildLoginRecord, which builds the login text from g_Globals and kernel fields. A
 * reply starts with a 15-byte token and a zero, then semicolon-separated numbers ending in a zero.
 * The fixed fields are found by counting back from the reply length L, in a short tail or, when
 * "TYPE" is present, a long one. LoginReplyTest runs on test::KernelTest, which provides kernel().
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "session/login.h"
#include "support/fakes.h"

namespace travik::session {
namespace {

// A login reply laid out from the tail tables: token, numbers text, then the
// fixed fields counted back from the end.
std::vector<std::uint8_t> Reply(const std::string& numbers, std::uint32_t lifeMinutes,
                                std::uint8_t type, bool longTail, char standard = 'N',
                                std::size_t pad = 0) {
    std::vector<std::uint8_t> r;
    for (int i = 0; i < 15; ++i) {
        r.push_back(static_cast<std::uint8_t>('a' + i));  // token
    }
    r.push_back(0);
    r.insert(r.end(), numbers.begin(), numbers.end());
    r.push_back(0);
    // Padding between the numbers and the firmware doesn't move the tail fields, which are counted
    // from the end.
    r.resize(r.size() + pad, 0);
    const std::string firmware = "1.0.4.2";
    r.insert(r.end(), firmware.begin(), firmware.end());
    r.push_back(0);  // firmware: 8 bytes from L-28 (long) or L-21 (short)
    // The life time in minutes, four bytes, least significant first.
    for (int i = 0; i < 4; ++i) {
        r.push_back(static_cast<std::uint8_t>(lifeMinutes >> (8 * i)));
    }
    if (longTail) {
        r.insert(r.end(), {'T', 'Y', 'P', 'E', 0});        // L-16..L-12
        r.insert(r.end(), {0xAB, 0xCD, 0});                // MAC1 L-11, MAC2 L-10, L-9
        r.push_back(type);                                 // L-8
        r.insert(r.end(), {0, 0, 0, 0, 0, 0});             // L-7..L-2
        r.push_back(static_cast<std::uint8_t>(standard));  // L-1
    } else {
        r.insert(r.end(), {0, 0, 0, 0, 0});  // L-9..L-5
        r.insert(r.end(), {0xAB, 0xCD, 0});  // MAC1 L-4, MAC2 L-3, L-2
        r.push_back(type);                   // L-1
    }
    return r;
}

class LoginReplyTest : public test::KernelTest {};

TEST_F(LoginReplyTest, ShortTailWrittenByHand) {
    const std::vector<std::uint8_t> reply = {
        'a',  'b',  'c',  'd',  'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0,  // token
        '5',  '0',  '0',  ';',  '3', ';', '4', ';', '7', ';', '8', ';', 0,  // numbers
        '1',  '.',  '0',  '.',  '4', '.', '2', 0,                           // L-21
        0x02, 0x00, 0x00, 0x00,                                             // L-13
        0,    0,    0,    0,    0,                                          // L-9
        0xAB, 0xCD, 0,    's'};                                             // L-4..L-1
    ASSERT_TRUE(ParseLoginReply(reply));
    auto& k = kernel();
    const SessionToken token = k.ab_SessionToken.Get();
    EXPECT_EQ(std::string(token.begin(), token.begin() + 15), "abcdefghijklmno");
    EXPECT_EQ(token[15], 0);
    // The first number, 500, sets both the user level and the login result.
    EXPECT_EQ(k.w_UserLevel.load(), 500);
    EXPECT_EQ(k.w_LoginResult.load(), 500);
    EXPECT_EQ(k.s_FirmwareVersion.Get(), "1.0.4.2");
    // The reply's 2 minutes become 120 seconds.
    EXPECT_EQ(k.dw_LifeTimeSeconds.load(), 120u);
    EXPECT_EQ(k.w_LastConnectionMac1.load(), 0xAB);
    EXPECT_EQ(k.w_LastConnectionMac2.load(), 0xCD);
    EXPECT_EQ(k.b_DeviceType.load(), 's');
    // 's' looks up "4CH NETWORK DVR", model 10, for both channels.
    EXPECT_EQ(k.b_ChannelDevice[0].load(), 10);
    EXPECT_EQ(k.dw_ChannelDeviceIndex[1].load(), 10u);
    // The fourth and fifth numbers, 7 and 8, are stored as ReplyNumber4 and ReplyNumber5.
    EXPECT_EQ(k.b_ReplyNumber4.load(), 7);
    EXPECT_EQ(k.b_ReplyNumber5.load(), 8);
    EXPECT_EQ(k.b_VideoStandard.load(), 1);  // untouched without "TYPE"
}

TEST_F(LoginReplyTest, TailsTypesAndNumbersFromATable) {
    // The expected columns are device type, video standard, both channel devices, life time in
    // seconds and login result. 0xFFFFFFFF minutes stays 0xFFFFFFFF, 1 minute gives 60 and 10
    // minutes give 600.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        std::uint8_t type, standard, device0, device1;
        std::uint32_t life;
        std::uint16_t result;
    } cases[] = {
        {"long tail, PAL", Reply("0;1;2;0;0;", 0xFFFFFFFF, '2', true, 'P'), '2', 2, 1, 2,
         0xFFFFFFFF, 0},
        {"long tail, other standard", Reply("600;1;2;", 1, 0x8A, true, 'X'), 0x8A, 1, 16, 16, 60,
         600},
        {"0x80 becomes 0x84", Reply("550;5;6;", 10, 0x80, true), 0x84, 1, 15, 15, 600, 550},
        {"unknown type", Reply("0;17;18;", 0, 0x41, false), '2', 9, 17, 0, 0, 0},
        {"first number 7", Reply("7;1;1;", 0, '2', false), '2', 9, 1, 1, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting 9 before each row means that an expected 9 shows the reply left the standard
        // alone.
        kernel().b_VideoStandard = 9;
        ASSERT_TRUE(ParseLoginReply(c.reply));
        EXPECT_EQ(kernel().b_DeviceType.load(), c.type);
        EXPECT_EQ(kernel().b_VideoStandard.load(), c.standard);
        EXPECT_EQ(kernel().b_ChannelDevice[0].load(), c.device0);
        EXPECT_EQ(kernel().b_ChannelDevice[1].load(), c.device1);
        EXPECT_EQ(kernel().dw_LifeTimeSeconds.load(), c.life);
        EXPECT_EQ(kernel().w_LoginResult.load(), c.result);
        // Among these rows, only result 7 is not logged in.
        EXPECT_EQ(IsLoggedIn(c.result), c.result != 7);
    }
}

TEST_F(LoginReplyTest, MissingNumbersLeaveTheirTargets) {
    kernel().w_UserLevel = 600;
    kernel().b_ChannelDevice[1] = 3;
    kernel().b_ReplyNumber4 = 9;
    // Only numbers present in the reply are written, so fields for the missing ones keep their
    // earlier values.
    ASSERT_TRUE(ParseLoginReply(Reply("5;", 0, '2', false)));  // only the user level
    EXPECT_EQ(kernel().w_UserLevel.load(), 5);
    EXPECT_EQ(kernel().b_ChannelDevice[1].load(), 3);
    EXPECT_EQ(kernel().b_ReplyNumber4.load(), 9);
    ASSERT_TRUE(ParseLoginReply(Reply("x", 0, '2', false)));  // none at all
    // With no number at all, the login result keeps the 5 set by the previous reply.
    EXPECT_EQ(kernel().w_LoginResult.load(), 5);
}

TEST_F(LoginReplyTest, RepliesTooShortOrNoiseEndInADocumentedResult) {
    // Replies of 0, 1, 15 and 20 bytes are too short, so parsing fails and the result is set to
    // kLoginRunning.
    for (std::size_t length : {0u, 1u, 15u, 20u}) {
        kernel().w_LoginResult = 0;
        std::vector<std::uint8_t> reply(length, '1');
        EXPECT_FALSE(ParseLoginReply(reply));
        EXPECT_EQ(kernel().w_LoginResult.load(), kLoginRunning);
    }
    // "TYPE" makes the long tail apply, which needs 28 bytes.
    std::vector<std::uint8_t> typed = {'T', 'Y', 'P', 'E'};
    // 27 bytes is one short of the 28 the long tail needs.
    typed.resize(27, 0);
    EXPECT_FALSE(ParseLoginReply(typed));
    // Noise of every length up to the buffer parses or fails, never reads outside.
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator gives the same noise on every run, with lengths
    // cycling from 0 to 64.
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> noise(round % 65);
        for (auto& b : noise) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        const bool parsed = ParseLoginReply(noise);
        const auto result = kernel().w_LoginResult.load();
        EXPECT_TRUE(parsed || result == kLoginRunning);
        // Whatever the bytes, channel device 0 stays below 18.
        EXPECT_LT(kernel().b_ChannelDevice[0].load(), 18);
    }
}

TEST_F(LoginReplyTest, RecordFormatResolutionRuleAndTheSixtyFourByteLimit) {
    g_Globals.userName = "admin";
    g_Globals.password = "pw";
    kernel().b_SelectedChannel = 2;
    kernel().b_ImageQualitySetting = 3;
    g_Globals.imageResolution = 5;
    // The record is version;user;password;channel;quality;resolution. A resolution of 5 is written
    // as 2, and that 2 replaces the stored value.
    EXPECT_EQ(BuildLoginRecord(), "1.0.0.1;admin;pw;2;3;2");
    EXPECT_EQ(g_Globals.imageResolution.load(), 2);  // stored back
    g_Globals.imageResolution = 1;
    // A resolution of 1 is written unchanged.
    EXPECT_EQ(BuildLoginRecord(), "1.0.0.1;admin;pw;2;3;1");
    g_Globals.password = std::string(48, 'p');  // 1.0.0.1;admin;...;2;3;1 is 68 bytes
    // Past 64 bytes no record is returned at all, rather than a shortened one.
    EXPECT_FALSE(BuildLoginRecord().has_value());
    g_Globals.password = std::string(44, 'p');  // exactly 64
    EXPECT_EQ(BuildLoginRecord()->size(), 64u);
}

}  // namespace
}  // namespace travik::session
