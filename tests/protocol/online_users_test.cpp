/*
 * Tests decoding of the online-user table, a run of fixed 56-byte entries. At most ten entries are
 * read, and a trailing partial entry is skipped. Only entries whose valid flag is 1 are listed.
 * Resolution and quality codes map to a text and a message number. The address becomes dotted
 * text, the name takes up to 16 bytes, and the level is read little-endian. Entry fills the bytes
 * the decoder should skip with junk, so reading them would show.
 */
#include "protocol/online_users.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace travik::protocol {
namespace {

// One 56-byte entry: resolution, quality, channel, valid flag at 0..3,
// address at 16, name at 36, level (LE) at 52.
std::vector<std::uint8_t> Entry(std::uint8_t resolution, std::uint8_t quality, std::uint8_t channel,
                                std::uint8_t valid, std::initializer_list<std::uint8_t> address,
                                const std::string& name, std::uint8_t levelLow,
                                std::uint8_t levelHigh) {
    std::vector<std::uint8_t> entry(56, 0x5A);  // bytes the client ignores hold junk
    entry[0] = resolution;
    entry[1] = quality;
    entry[2] = channel;
    entry[3] = valid;
    std::copy(address.begin(), address.end(), entry.begin() + 16);
    // The name area is zeroed before the copy, so shorter names end in a zero. A 16-character name
    // leaves no terminator.
    std::fill(entry.begin() + 36, entry.begin() + 52, 0);
    std::copy(name.begin(), name.end(), entry.begin() + 36);
    // Level is low byte first: 0xF4, 0x01 gives 0x01F4 = 500, and 0x58, 0x02 gives 0x0258 = 600.
    entry[52] = levelLow;
    entry[53] = levelHigh;
    return entry;
}

std::vector<std::uint8_t> Table(const std::vector<std::vector<std::uint8_t>>& entries) {
    std::vector<std::uint8_t> table;
    for (const auto& e : entries) {
        table.insert(table.end(), e.begin(), e.end());
    }
    return table;
}

std::vector<std::vector<std::uint8_t>> TwoValidAmongTen() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (int i = 0; i < 10; ++i) {
        // Invalid flags 0, 2 and 0xFF around full-looking entries.
        const std::uint8_t flag = i % 3 == 0 ? 0 : (i % 3 == 1 ? 2 : 0xFF);
        entries.push_back(Entry(1, 1, 1, flag, {1, 2, 3, 4}, "ghost", 0x58, 0x02));
    }
    // Resolution 1, quality 2 and channel 2 give "D1", 3007 and "CH 2".
    entries[2] = Entry(1, 2, 2, 1, {192, 168, 0, 5}, "alice", 0xF4, 0x01);
    // Unknown codes, and a name that fills its 16 bytes without a zero.
    entries[7] = Entry(7, 9, 0, 1, {10, 1, 2, 3}, "ABCDEFGHIJKLMNOP", 0x58, 0x02);
    return entries;
}

TEST(ProtocolOnlineUsers, ListsOnlyValidEntries) {
    const auto table = Table(TwoValidAmongTen());
    ASSERT_EQ(table.size(), 560u);
    const auto users = DecodeOnlineUsers(table);
    ASSERT_EQ(users.size(), 2u);

    EXPECT_EQ(users[0].resolution, "D1");
    EXPECT_EQ(users[0].qualityText, 3007);
    EXPECT_EQ(users[0].channel, "CH 2");
    EXPECT_EQ(users[0].address, "192.168.0.5");
    EXPECT_EQ(users[0].name, "alice");
    EXPECT_EQ(users[0].level, 500);

    // Entry 7's unknown codes 7 and 9 fall back to "CIF" and 3006, and its channel 0 shows as "CH
    // 1".
    EXPECT_EQ(users[1].resolution, "CIF");
    EXPECT_EQ(users[1].qualityText, 3006);
    EXPECT_EQ(users[1].channel, "CH 1");
    EXPECT_EQ(users[1].address, "10.1.2.3");
    EXPECT_EQ(users[1].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(users[1].level, 600);
}

TEST(ProtocolOnlineUsers, CodeTexts) {
    struct Case {
        std::uint8_t resolution, quality;
        const char* resolutionText;
        int qualityText;
    };
    // Codes 1 to 3 have their own texts. Codes 0 and 4 fall back to "CIF" and 3006, the same as
    // resolution 2 and quality 1.
    const Case cases[] = {{1, 1, "D1", 3006},
                          {2, 2, "CIF", 3007},
                          {3, 3, "QCIF", 3008},
                          {0, 0, "CIF", 3006},
                          {4, 4, "CIF", 3006}};
    for (const auto& c : cases) {
        const auto users =
            DecodeOnlineUsers(Entry(c.resolution, c.quality, 1, 1, {0, 0, 0, 0}, "u", 0, 0));
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0].resolution, c.resolutionText) << int{c.resolution};
        EXPECT_EQ(users[0].qualityText, c.qualityText) << int{c.quality};
    }
}

TEST(ProtocolOnlineUsers, ShortInputReadsOnlyWholeEntries) {
    auto table = Table(TwoValidAmongTen());
    // 3 × 56 + 10 = 178 bytes: three whole entries and a partial fourth, of which only alice is
    // valid.
    table.resize(3 * 56 + 10);  // entries 0..2 and a piece of entry 3
    const auto users = DecodeOnlineUsers(table);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "alice");

    // 2 × 56 + 55 = 167 bytes leave entry 2 one byte short, so it is skipped and nothing valid
    // remains.
    table.resize(2 * 56 + 55);  // entry 2 lacks its last byte
    EXPECT_TRUE(DecodeOnlineUsers(table).empty());
    EXPECT_TRUE(DecodeOnlineUsers({}).empty());
}

TEST(ProtocolOnlineUsers, BytesPastTenEntriesAreIgnored) {
    auto entries = TwoValidAmongTen();
    // An eleventh entry, valid and complete, that the ten-entry limit must drop.
    entries.push_back(Entry(1, 1, 1, 1, {9, 9, 9, 9}, "eleventh", 0, 0));
    const auto users = DecodeOnlineUsers(Table(entries));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].address, "10.1.2.3");
}

}  // namespace
}  // namespace travik::protocol
