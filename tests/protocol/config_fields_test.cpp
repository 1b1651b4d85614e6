/*
 * Tests the typed views over the configuration block. ConfigBlock refers to the test's byte array,
 * and its Network, Accounts, Mail, Ftp, Peripherals and Alarm views read and write fields at fixed
 * offsets, with numbers stored low byte first. Each test writes through a view, checks the raw
 * bytes, and checks that nothing outside the expected ranges changed. Text fields keep a zero at
 * their end, refuse values that are too long or contain a zero, and clear the rest of the field on
 * a shorter write. Out-of-range indexes are refused on write and read as empty or zero.
 */
#include "protocol/config_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace travik::protocol {
namespace {

class ProtocolConfigFields : public ::testing::Test {
  protected:
    // Copy of n raw bytes starting at offset, for comparing with expected layouts.
    std::vector<std::uint8_t> At(std::size_t offset, std::size_t n) const {
        return {bytes.begin() + offset, bytes.begin() + offset + n};
    }
    void Put(std::size_t offset, std::vector<std::uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + offset);
    }
    // True when every byte outside the listed (offset, length) ranges is zero. This catches a
    // write at the wrong offset or one that runs past its field.
    bool AllZeroExcept(std::vector<std::pair<std::size_t, std::size_t>> ranges) const {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const bool inside = std::any_of(ranges.begin(), ranges.end(), [i](auto r) {
                return i >= r.first && i < r.first + r.second;
            });
            if (!inside && bytes[i] != 0) {
                return false;
            }
        }
        return true;
    }

    std::array<std::uint8_t, kConfigBlockSize> bytes{};
    // The view refers to bytes, so writes through block appear in bytes, and fills of bytes are
    // seen through block.
    ConfigBlock block{bytes};
};

// The MAC is read from bytes 2 to 7. Section words are two bytes, low first, at each section's
// start, and an unknown section reads as 0.
TEST_F(ProtocolConfigFields, IdentityAndSectionWords) {
    Put(0, {0x01, 0x00, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Put(1336, {0x0C, 0x80});
    EXPECT_EQ(block.MacAddressText(), "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(block.SectionWord(1), 0x0001);
    EXPECT_EQ(block.SectionWord(12), 0x800C);
    EXPECT_EQ(block.SectionWord(15), 0);
}

TEST_F(ProtocolConfigFields, NetworkOffsets) {
    auto net = block.Network();
    net.SetIp({192, 168, 1, 10});
    net.SetNetMask({255, 255, 255, 0});
    net.SetGateway({192, 168, 1, 1});
    net.SetDns({8, 8, 4, 4});
    net.SetWebPort(8080);
    EXPECT_EQ(At(40, 12),
              (std::vector<std::uint8_t>{192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1}));
    EXPECT_EQ(At(440, 4), (std::vector<std::uint8_t>{8, 8, 4, 4}));
    // 8080 is 0x1F90, stored as 0x90 0x1F at 1074, just after section 7's word.
    EXPECT_EQ(At(1074, 2), (std::vector<std::uint8_t>{0x90, 0x1F}));
    EXPECT_TRUE(AllZeroExcept({{40, 12}, {440, 4}, {1074, 2}}));
    EXPECT_EQ(net.Gateway(), (Ipv4Address{192, 168, 1, 1}));
    EXPECT_EQ(net.WebPort(), 8080);
}

TEST_F(ProtocolConfigFields, AccountOffsets) {
    auto accounts = block.Accounts();
    accounts.SetMaxUsers(5);
    ASSERT_TRUE(accounts.SetUserName(0, "admin"));
    ASSERT_TRUE(accounts.SetUserName(9, "z"));
    ASSERT_TRUE(accounts.SetPassword(0, "pw"));
    ASSERT_TRUE(accounts.SetPassword(9, "q"));
    ASSERT_TRUE(accounts.SetLevel(0, 550));
    ASSERT_TRUE(accounts.SetLevel(9, 600));
    ASSERT_TRUE(accounts.SetLifeTime(0, 0xFFFFFFFF));
    ASSERT_TRUE(accounts.SetLifeTime(9, 1440));

    // For index i from 0 to 9: name at 56+16i, password at 216+16i, level at 376+2i, lifetime at
    // 396+4i. So level 9 is at 394 and lifetime 9 at 432, and 550 = 0x0226 is stored as 26 02.
    EXPECT_EQ(At(54, 2), (std::vector<std::uint8_t>{5, 0}));
    EXPECT_EQ(At(56, 6), (std::vector<std::uint8_t>{'a', 'd', 'm', 'i', 'n', 0}));
    EXPECT_EQ(bytes[200], 'z');  // 56 + 9 * 16
    EXPECT_EQ(At(216, 3), (std::vector<std::uint8_t>{'p', 'w', 0}));
    EXPECT_EQ(bytes[360], 'q');  // 216 + 9 * 16
    EXPECT_EQ(At(376, 2), (std::vector<std::uint8_t>{0x26, 0x02}));
    EXPECT_EQ(At(394, 2), (std::vector<std::uint8_t>{0x58, 0x02}));
    EXPECT_EQ(At(396, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(432, 4), (std::vector<std::uint8_t>{0xA0, 0x05, 0x00, 0x00}));
    EXPECT_TRUE(AllZeroExcept(
        {{54, 2}, {56, 5}, {200, 1}, {216, 2}, {360, 1}, {376, 2}, {394, 2}, {396, 4}, {432, 4}}));
    EXPECT_EQ(accounts.UserName(9), "z");
    EXPECT_EQ(accounts.LifeTime(9), 1440u);
}

TEST_F(ProtocolConfigFields, MailOffsets) {
    // Server and sender are 64 wide, five alarm addresses are 64 wide from 580, user and password
    // are 32 wide, and the verify flag is one byte at 964.
    auto mail = block.Mail();
    ASSERT_TRUE(mail.SetServer("s"));
    ASSERT_TRUE(mail.SetMailFrom("f"));
    ASSERT_TRUE(mail.SetAlarmAddress(0, "a"));
    ASSERT_TRUE(mail.SetAlarmAddress(4, "e"));
    ASSERT_TRUE(mail.SetUser("u"));
    ASSERT_TRUE(mail.SetPassword("p"));
    mail.SetVerifyPassword(true);
    EXPECT_EQ(bytes[452], 's');
    EXPECT_EQ(bytes[516], 'f');
    EXPECT_EQ(bytes[580], 'a');
    EXPECT_EQ(bytes[836], 'e');  // 580 + 4 * 64
    EXPECT_EQ(bytes[900], 'u');
    EXPECT_EQ(bytes[932], 'p');
    EXPECT_EQ(bytes[964], 1);
    EXPECT_TRUE(
        AllZeroExcept({{452, 1}, {516, 1}, {580, 1}, {836, 1}, {900, 1}, {932, 1}, {964, 1}}));
    mail.SetVerifyPassword(false);
    EXPECT_EQ(bytes[964], 0);
}

TEST_F(ProtocolConfigFields, FtpOffsets) {
    // Server is 32 wide at 972, user and password 16 each, port two bytes at 1036, and directory
    // 32 wide at 1040, ending where section 7 starts.
    auto ftp = block.Ftp();
    ASSERT_TRUE(ftp.SetServer("s"));
    ASSERT_TRUE(ftp.SetUser("u"));
    ASSERT_TRUE(ftp.SetPassword("p"));
    ftp.SetPort(21);
    ASSERT_TRUE(ftp.SetDirectory("d"));
    EXPECT_EQ(bytes[972], 's');
    EXPECT_EQ(bytes[1004], 'u');
    EXPECT_EQ(bytes[1020], 'p');
    EXPECT_EQ(At(1036, 2), (std::vector<std::uint8_t>{21, 0}));
    EXPECT_EQ(bytes[1040], 'd');
    EXPECT_TRUE(AllZeroExcept({{972, 1}, {1004, 1}, {1020, 1}, {1036, 1}, {1040, 1}}));
}

TEST_F(ProtocolConfigFields, PeripheralAndAlarmOffsets) {
    // After section 12's word come device ids at 1338 and 1339, two-byte models from 1340 and
    // four-byte baud rates from 1344. 0x00002580 is 9600 and 0x0001C200 is 115200.
    Put(1338, {0x03, 0x04, 0x02, 0x00, 0x05, 0x01, 0x80, 0x25, 0x00, 0x00, 0x00, 0xC2, 0x01, 0x00});
    // After section 14's word: the duration in two bytes (0x0708 = 1800), then one byte each for
    // post-alarm pictures, record method, trigger and picture size.
    Put(1354, {0x08, 0x07, 0x0A, 0x02, 0x01, 0x03});
    const auto peripherals = block.Peripherals();
    EXPECT_EQ(peripherals.DeviceId(0), 3);
    EXPECT_EQ(peripherals.DeviceId(1), 4);
    EXPECT_EQ(peripherals.DeviceModel(0), 2);
    EXPECT_EQ(peripherals.DeviceModel(1), 0x0105);
    EXPECT_EQ(peripherals.BaudRate(0), 9600u);
    EXPECT_EQ(peripherals.BaudRate(1), 115200u);
    const auto alarm = block.Alarm();
    EXPECT_EQ(alarm.DurationSeconds(), 1800);
    EXPECT_EQ(alarm.PostAlarmPictures(), 10);
    EXPECT_EQ(alarm.RecordMethod(), 2);
    EXPECT_EQ(alarm.Trigger(), 1);
    EXPECT_EQ(alarm.PictureSize(), 3);

    ASSERT_TRUE(block.Peripherals().SetBaudRate(1, 2400));
    // 2400 is 0x0960, written low first into rate 1 at 1348.
    EXPECT_EQ(At(1348, 4), (std::vector<std::uint8_t>{0x60, 0x09, 0x00, 0x00}));
    block.Alarm().SetDurationSeconds(60);
    EXPECT_EQ(At(1354, 2), (std::vector<std::uint8_t>{60, 0}));
}

// Describes one text field by offset and width, with setter and getter closures, so one loop can
// check every text field against the same rules.
struct TextField {
    const char* name;
    std::size_t offset;
    std::size_t width;
    std::function<bool(ConfigBlock&, std::string_view)> set;
    std::function<std::string(const ConfigBlock&)> get;
};

std::vector<TextField> TextFields() {
    return {
        {"user name 3", 56 + 3 * 16, 16,
         [](ConfigBlock& b, auto v) { return b.Accounts().SetUserName(3, v); },
         [](const ConfigBlock& b) { return b.Accounts().UserName(3); }},
        {"password 3", 216 + 3 * 16, 16,
         [](ConfigBlock& b, auto v) { return b.Accounts().SetPassword(3, v); },
         [](const ConfigBlock& b) { return b.Accounts().Password(3); }},
        {"mail server", 452, 64, [](ConfigBlock& b, auto v) { return b.Mail().SetServer(v); },
         [](const ConfigBlock& b) { return b.Mail().Server(); }},
        {"mail from", 516, 64, [](ConfigBlock& b, auto v) { return b.Mail().SetMailFrom(v); },
         [](const ConfigBlock& b) { return b.Mail().MailFrom(); }},
        {"alarm address 2", 580 + 2 * 64, 64,
         [](ConfigBlock& b, auto v) { return b.Mail().SetAlarmAddress(2, v); },
         [](const ConfigBlock& b) { return b.Mail().AlarmAddress(2); }},
        {"mail user", 900, 32, [](ConfigBlock& b, auto v) { return b.Mail().SetUser(v); },
         [](const ConfigBlock& b) { return b.Mail().User(); }},
        {"mail password", 932, 32, [](ConfigBlock& b, auto v) { return b.Mail().SetPassword(v); },
         [](const ConfigBlock& b) { return b.Mail().Password(); }},
        {"ftp server", 972, 32, [](ConfigBlock& b, auto v) { return b.Ftp().SetServer(v); },
         [](const ConfigBlock& b) { return b.Ftp().Server(); }},
        {"ftp user", 1004, 16, [](ConfigBlock& b, auto v) { return b.Ftp().SetUser(v); },
         [](const ConfigBlock& b) { return b.Ftp().User(); }},
        {"ftp password", 1020, 16, [](ConfigBlock& b, auto v) { return b.Ftp().SetPassword(v); },
         [](const ConfigBlock& b) { return b.Ftp().Password(); }},
        {"ftp directory", 1040, 32, [](ConfigBlock& b, auto v) { return b.Ftp().SetDirectory(v); },
         [](const ConfigBlock& b) { return b.Ftp().Directory(); }},
    };
}

// For each field, width-1 characters fit with the last byte left zero. A value of the full width,
// or one with a zero inside, is refused and leaves the old text. A shorter value zeroes the rest
// of the field.
TEST_F(ProtocolConfigFields, TextsKeepAZeroByteAndTooLongValuesAreRefused) {
    for (const auto& field : TextFields()) {
        bytes.fill(0);
        const std::string longest(field.width - 1, 'x');
        ASSERT_TRUE(field.set(block, longest)) << field.name;
        EXPECT_EQ(bytes[field.offset], 'x') << field.name;
        EXPECT_EQ(bytes[field.offset + field.width - 2], 'x') << field.name;
        EXPECT_EQ(bytes[field.offset + field.width - 1], 0) << field.name;
        EXPECT_EQ(field.get(block), longest) << field.name;

        EXPECT_FALSE(field.set(block, std::string(field.width, 'y'))) << field.name;
        // Giving the length keeps the zero byte inside the string, so the setter sees it.
        EXPECT_FALSE(field.set(block, std::string("a\0b", 3))) << field.name;
        EXPECT_EQ(field.get(block), longest) << field.name;

        // A shorter value clears the rest of the field.
        ASSERT_TRUE(field.set(block, "ab")) << field.name;
        EXPECT_EQ(At(field.offset, field.width), [&] {
            std::vector<std::uint8_t> expected(field.width, 0);
            expected[0] = 'a';
            expected[1] = 'b';
            return expected;
        }()) << field.name;
        // Nothing remains of the longer value, and nothing was written elsewhere.
        EXPECT_TRUE(AllZeroExcept({{field.offset, 2}})) << field.name;
    }
}

// A field filled to its width without a zero reads as exactly width characters. User name 0 stops
// at 16 even though 'B' follows at once.
TEST_F(ProtocolConfigFields, FieldWithoutZeroByteReadsOnlyItsWidth) {
    Put(56, std::vector<std::uint8_t>(16, 'A'));  // user name 0, no terminator
    Put(72, {'B', 0});                            // user name 1 follows at once
    EXPECT_EQ(block.Accounts().UserName(0), std::string(16, 'A'));
    std::fill(bytes.begin() + 1040, bytes.begin() + 1072, 'D');  // FTP directory, last field
    EXPECT_EQ(block.Ftp().Directory(), std::string(32, 'D'));
}

// Indexes past the last (10 users, 5 alarm addresses, 2 peripherals) are refused and write
// nothing.
TEST_F(ProtocolConfigFields, IndexOutOfRangeIsRefused) {
    auto accounts = block.Accounts();
    EXPECT_FALSE(accounts.SetUserName(10, "x"));
    EXPECT_FALSE(accounts.SetPassword(10, "x"));
    EXPECT_FALSE(accounts.SetLevel(10, 600));
    EXPECT_FALSE(accounts.SetLifeTime(10, 1));
    EXPECT_FALSE(block.Mail().SetAlarmAddress(5, "x"));
    EXPECT_FALSE(block.Peripherals().SetDeviceId(2, 1));
    EXPECT_FALSE(block.Peripherals().SetDeviceModel(2, 1));
    EXPECT_FALSE(block.Peripherals().SetBaudRate(2, 9600));
    EXPECT_TRUE(AllZeroExcept({}));

    // With every byte 0x41, reads at those indexes still give empty text or zero, so they do not
    // reach neighbouring data.
    bytes.fill(0x41);
    EXPECT_EQ(accounts.UserName(10), "");
    EXPECT_EQ(accounts.Level(10), 0);
    EXPECT_EQ(accounts.LifeTime(10), 0u);
    EXPECT_EQ(block.Mail().AlarmAddress(5), "");
    EXPECT_EQ(block.Peripherals().BaudRate(2), 0u);
}

}  // namespace
}  // namespace travik::protocol
