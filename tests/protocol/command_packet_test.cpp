/*
 * Tests command packet building and reply parsing without a network. It covers the 32-byte header
 * of keyword, little-endian code and session token, and the fixed layout and refusal rule of the
 * status reply. It also checks how login refusals map to result codes, which commands have their
 * reply checksum checked, and how the payload from byte 32 on is filled. The header writer and the
 * payload writers are checked to leave each other's bytes alone.
 */
#include "protocol/command_packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/checksum.h"

namespace travik::protocol {
namespace {

// A 16-byte token whose last byte is zero. The header copies all 16 bytes as given.
std::array<std::uint8_t, 16> Token() {
    return {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
            0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x00};
}

TEST(ProtocolCommandHeader, OverwritesBytes0To31AndKeepsThePayload) {
    CommandPacket packet;
    packet.fill(0xEE);  // whatever the caller left there
    const auto token = Token();
    CompleteHeader(packet, 7, token);

    // Twelve keyword bytes including the zero, four code bytes and sixteen token bytes make
    // exactly 32.
    const std::vector<std::uint8_t> header = {
        'p',  'e',  'l',  'v',  'o',  'r',  'd',  'a',  'n', 'u', 'x', 0x00,  // keyword
        0x07, 0x00, 0x00, 0x00,                                               // code
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,                       // token
        0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.begin() + 32), header);
    EXPECT_TRUE(std::all_of(packet.begin() + 32, packet.end(), [](auto b) { return b == 0xEE; }));
}

TEST(ProtocolCommandHeader, CodeIsLittleEndian) {
    CommandPacket packet{};
    // 0x0A0B0C0D makes every byte distinct, so a byte-order mistake shows as a wrong value
    // somewhere in bytes 12 to 15.
    CompleteHeader(packet, 0x0A0B0C0D, Token());
    EXPECT_EQ(packet[12], 0x0D);
    EXPECT_EQ(packet[13], 0x0C);
    EXPECT_EQ(packet[14], 0x0B);
    EXPECT_EQ(packet[15], 0x0A);
}

// Builds a reply from the 8-byte keyword, including its zero, followed by the tail. In the tests,
// a status tail is status, checksum and length, two bytes each.
std::vector<std::uint8_t> Reply(std::vector<std::uint8_t> tail,
                                std::vector<std::uint8_t> keyword = {'Q', 'X', 'C', '5', '1', '9',
                                                                     'S', 0x00}) {
    keyword.insert(keyword.end(), tail.begin(), tail.end());
    return keyword;
}

TEST(ProtocolStatusReply, ParsesTheFields) {
    // status 0x1234, checksum of "abc" in network order (0x3B9D), length 3
    const auto reply = Reply({0x34, 0x12, 0x3B, 0x9D, 0x03, 0x00});
    const auto parsed = ParseStatusReply(reply);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->keywordOk);
    EXPECT_EQ(parsed->status, 0x1234);
    EXPECT_EQ(parsed->length, 3);
    const std::uint8_t data[] = {'a', 'b', 'c'};
    // Read low byte first, 0x3B 0x9D gives 0x9D3B. That is what ComputeCheckSum returns for "abc",
    // so the parsed field compares directly with it.
    EXPECT_EQ(parsed->checksum, ComputeCheckSum(data));
    EXPECT_FALSE(parsed->Refused());
}

TEST(ProtocolStatusReply, KeywordMustEndWithItsZeroByte) {
    // A wrong byte in the keyword, whether the zero or a letter, still gives a parsed reply, only
    // flagged. Only a wrong size gives no value.
    const auto unterminated = Reply({0, 0, 0, 0, 0, 0}, {'Q', 'X', 'C', '5', '1', '9', 'S', 'X'});
    const auto wrongText = Reply({0, 0, 0, 0, 0, 0}, {'Q', 'X', 'C', '5', '1', '8', 'S', 0});
    ASSERT_TRUE(ParseStatusReply(unterminated).has_value());
    EXPECT_FALSE(ParseStatusReply(unterminated)->keywordOk);
    EXPECT_FALSE(ParseStatusReply(wrongText)->keywordOk);
}

// Refused follows the status's top bit: 0x7FFF passes, while 0x8000 and 0xFFFD are refusals.
TEST(ProtocolStatusReply, RefusalStartsAt0x8000) {
    EXPECT_FALSE(ParseStatusReply(Reply({0xFF, 0x7F, 0, 0, 0, 0}))->Refused());
    EXPECT_TRUE(ParseStatusReply(Reply({0x00, 0x80, 0, 0, 0, 0}))->Refused());
    EXPECT_TRUE(ParseStatusReply(Reply({0xFD, 0xFF, 0, 0, 0, 0}))->Refused());
}

// The reply must be exactly 14 bytes. Thirteen, fifteen or none give no value.
TEST(ProtocolStatusReply, RefusesAnyOtherSize) {
    auto reply = Reply({0, 0, 0, 0, 0, 0});
    reply.pop_back();
    EXPECT_FALSE(ParseStatusReply(reply).has_value());
    reply.push_back(0);
    reply.push_back(0);
    EXPECT_FALSE(ParseStatusReply(reply).has_value());
    EXPECT_FALSE(ParseStatusReply({}).has_value());
}

// For code 0, statuses 0xFFFE, 0xFFFD and 0xFFFC give 101, 102 and 103, and any other refusal
// gives 100.
TEST(ProtocolLoginResult, RefusalCodes) {
    EXPECT_EQ(LoginResultForRefusal(0, 0xFFFE), 101);
    EXPECT_EQ(LoginResultForRefusal(0, 0xFFFD), 102);
    EXPECT_EQ(LoginResultForRefusal(0, 0xFFFC), 103);
    EXPECT_EQ(LoginResultForRefusal(0, 0xFFFF), 100);
    EXPECT_EQ(LoginResultForRefusal(0, 0x8000), 100);
    // Only the login maps the special statuses.
    EXPECT_EQ(LoginResultForRefusal(8, 0xFFFD), 100);
}

TEST(ProtocolCommandCodes, OnlyReadsOfConfigUsersAndPictureCarryAChecksum) {
    // Of codes 0 to 12, only 6, 10 and 12 have the reply checksum checked.
    for (std::uint32_t code = 0; code <= 12; ++code) {
        EXPECT_EQ(ReplyChecksumChecked(code), code == 6 || code == 10 || code == 12) << code;
    }
}

// The number is written as decimal text at byte 32 and the rest of the payload is zeroed, so the
// zeros that follow end the text.
TEST(ProtocolPayload, TextIsWrittenIntoAZeroedPayloadWithoutTerminator) {
    CommandPacket packet;
    packet.fill(0xEE);
    PutNumberPayload(packet, 2);
    EXPECT_EQ(packet[32], '2');
    EXPECT_TRUE(std::all_of(packet.begin() + 33, packet.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(packet[31], 0xEE);  // the header is not the payload's business

    // Writing -17 after 2 leaves byte 35 zero, since the whole payload is cleared on each write.
    PutNumberPayload(packet, -17);
    EXPECT_EQ(std::string(packet.begin() + 32, packet.begin() + 35), "-17");
    EXPECT_EQ(packet[35], 0);
}

// 64 bytes fill the payload from 32 to the end of the 96-byte packet, with no room for a zero. A
// 65-byte text is refused and the packet stays as it was.
TEST(ProtocolPayload, SixtyFourBytesFillThePayloadAndMoreAreRefused) {
    CommandPacket packet{};
    const std::string full(64, 'k');
    ASSERT_TRUE(PutTextPayload(packet, full));
    EXPECT_EQ(std::string(packet.begin() + 32, packet.end()), full);

    const CommandPacket before = packet;
    EXPECT_FALSE(PutTextPayload(packet, std::string(65, 'z')));
    EXPECT_EQ(packet, before);
}

TEST(ProtocolPayload, PictureAdjustFromSliderPositions) {
    struct Case {
        int b, c, s;
        std::array<std::uint8_t, 4> bytes;
    };
    // The rows fit these rules: brightness b*180/100 - 90 as a signed byte, contrast c*192/100,
    // saturation 27 + 2*s, and a fourth byte of that saturation byte times 90/127, all truncated
    // after clamping inputs to 0..100. At 33 this gives 59-90 = -31 (0xE1), 63, 93, and 93*90/127
    // = 65.
    const Case cases[] = {
        {0, 0, 0, {0xA6, 0x00, 0x1B, 0x13}},        // -90, 0, 27, 2430/127 = 19
        {100, 100, 100, {0x5A, 0xC0, 0xE3, 0xA0}},  // 90, 192, 227, 20430/127 = 160
        {50, 50, 50, {0x00, 0x60, 0x7F, 0x5A}},     // 0, 96, 127, 90
        {33, 33, 33, {0xE1, 0x3F, 0x5D, 0x41}},     // 59-90 = -31, 63, 93, 65
        {1, 1, 1, {0xA7, 0x01, 0x1D, 0x14}},        // -89, 1, 29, 20
        {-5, 150, 200, {0xA6, 0xC0, 0xE3, 0xA0}},   // clamped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureAdjustPayload(c.b, c.c, c.s), c.bytes) << c.b << ' ' << c.c << ' ' << c.s;
    }
}

}  // namespace
}  // namespace travik::protocol
