/*
 * Tests the layout of the configuration block and how one section is prepared for writing. The
 * section table tiles the block, with section 13 stored before 12, and the byte scramble undoes
 * itself when applied twice. PrepareSectionWrite scrambles the section in place and builds the
 * packet: the command header, then the checksum of the scrambled bytes, the length and the
 * unscrambled section word. It returns a span over the scrambled bytes.
 */
#include "protocol/config_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "protocol/scramble.h"

namespace travik::protocol {
namespace {

// Offsets follow storage order, so 13 sits at 1228 before 12 at 1336. Section numbers outside
// 1..14 have no span.
TEST(ProtocolConfigBlock, SectionTableWithThirteenStoredBeforeTwelve) {
    struct Row {
        int section;
        std::size_t offset, length;
    };
    const Row rows[] = {{1, 0, 36},     {2, 36, 16},    {3, 52, 384},   {4, 436, 12},
                        {5, 448, 520},  {6, 968, 104},  {7, 1072, 4},   {8, 1076, 68},
                        {9, 1144, 36},  {10, 1180, 36}, {11, 1216, 12}, {13, 1228, 108},
                        {12, 1336, 16}, {14, 1352, 8}};
    for (const auto& row : rows) {
        const auto span = SectionOf(row.section);
        ASSERT_TRUE(span.has_value()) << row.section;
        EXPECT_EQ(span->offset, row.offset) << row.section;
        EXPECT_EQ(span->length, row.length) << row.section;
    }
    for (const int bad : {0, 15, -1, 1000}) {
        EXPECT_FALSE(SectionOf(bad).has_value()) << bad;
    }
}

TEST(ProtocolConfigBlock, BlockOrderTilesTheWholeBlock) {
    std::size_t next = 0;
    // Each span must start where the previous one ended, and the last must end at
    // kConfigBlockSize, so there are no gaps or overlaps.
    for (const int section : kSectionsInBlockOrder) {
        const auto span = SectionOf(section);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->offset, next) << section;
        next = span->offset + span->length;
    }
    EXPECT_EQ(next, kConfigBlockSize);
}

// Complementing and then XORing with 0xA7 is the same as XORing with 0x58, so applying the
// scramble twice gives back every byte.
TEST(ProtocolScramble, HandValuesAndRoundTrip) {
    EXPECT_EQ(ScrambleByte(0x00), 0x58);  // ~0x00 ^ 0xA7
    EXPECT_EQ(ScrambleByte(0xFF), 0xA7);
    EXPECT_EQ(ScrambleByte(0x12), 0x4A);  // 0xED ^ 0xA7
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    auto copy = all;
    Scramble(copy);
    EXPECT_NE(copy, all);
    Scramble(copy);
    EXPECT_EQ(copy, all);
}

class ProtocolSectionWrite : public ::testing::Test {
  protected:
    std::array<std::uint8_t, kConfigBlockSize> block{};
    CommandPacket packet{};
    const std::array<std::uint8_t, 16> token = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
                                                0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0x00};
};

// The packet gets the code-7 header, the checksum, the length 4 written low first, and the
// section's first two bytes as they were before scrambling. Everything from byte 38 on is zero.
TEST_F(ProtocolSectionWrite, SectionSevenHeaderAndScrambledBytes) {
    // Section word 0x34 0x12, web port 80.
    block[1072] = 0x34;
    block[1073] = 0x12;
    block[1074] = 0x50;
    block[1075] = 0x00;
    block[1076] = 0x99;  // section 8 must not be touched
    packet.fill(0xEE);

    const auto sent = PrepareSectionWrite(block, 7, token, packet);
    ASSERT_TRUE(sent.has_value());

    // Scrambled: 34^58=6C, 12^58=4A, 50^58=08, 00^58=58; checksum words
    // 0x6C4A + 0x0858 = 0x74A2, complement 0x8B5D in network order.
    const std::vector<std::uint8_t> scrambled = {0x6C, 0x4A, 0x08, 0x58};
    EXPECT_EQ(std::vector<std::uint8_t>(sent->begin(), sent->end()), scrambled);
    EXPECT_EQ(sent->data(), block.data() + 1072);  // scrambled in place
    EXPECT_EQ(block[1076], 0x99);
    // The bytes on both sides of the section stay as they were.
    EXPECT_EQ(block[1071], 0x00);

    const std::vector<std::uint8_t> header = {
        'p',  'e',  'l',  'v',  'o',  'r',  'd',  'a',  'n',  'u',  'x',  0x00,
        0x07, 0x00, 0x00, 0x00, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
        0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0x00, 0x8B, 0x5D,  // checksum
        0x04, 0x00,                                                  // length
        0x34, 0x12,  // section word before scrambling
    };
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.begin() + 38), header);
    EXPECT_TRUE(std::all_of(packet.begin() + 38, packet.end(), [](auto b) { return b == 0; }));
}

// The span for 12 comes from the table: 16 bytes at 1336. The length 16 goes to byte 34 and the
// unscrambled word 0x000C to 36, while the block's copy is scrambled.
TEST_F(ProtocolSectionWrite, SectionTwelveIsFoundAfterThirteen) {
    block[1336] = 0x0C;
    block[1337] = 0x00;
    const auto sent = PrepareSectionWrite(block, 12, token, packet);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->data(), block.data() + 1336);
    EXPECT_EQ(sent->size(), 16u);
    EXPECT_EQ(packet[34], 16);
    EXPECT_EQ(packet[35], 0);
    EXPECT_EQ(packet[36], 0x0C);
    EXPECT_EQ(packet[37], 0x00);
    EXPECT_EQ(block[1336], 0x0C ^ 0x58);
    EXPECT_EQ(block[1228], 0x00);  // section 13 left alone
}

// An unknown section returns no value and touches neither buffer.
TEST_F(ProtocolSectionWrite, UnknownSectionLeavesEverythingAlone) {
    block.fill(0x11);
    packet.fill(0x22);
    EXPECT_FALSE(PrepareSectionWrite(block, 0, token, packet).has_value());
    EXPECT_FALSE(PrepareSectionWrite(block, 15, token, packet).has_value());
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](auto b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(packet.begin(), packet.end(), [](auto b) { return b == 0x22; }));
}

}  // namespace
}  // namespace travik::protocol
