#include "protocol/icmp.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace travik::protocol {
namespace {

std::vector<std::uint8_t> Tail() {
    std::vector<std::uint8_t> tail;
    for (int b = 0x20; b <= 0x3F; ++b) {
        tail.push_back(static_cast<std::uint8_t>(b));
    }
    return tail;
}

TEST(ProtocolIcmp, EchoRequestForAKnownTick) {
    std::array<std::uint8_t, kEchoRequestSize> packet;
    packet.fill(0xEE);
    BuildEchoRequest(packet, 1, 1, 0x12345678);

    // LSB-first words: 0x0008 + 0x0001 + 0x0001 + 0x7800 + 0x3456 + 0x2012
    // + pairs (0x21,0x22)..(0x3D,0x3E) = 185025 + odd 0x3F = 0x39F72;
    // folded 0x9F75, complemented 0x608A, stored 8A 60.
    std::vector<std::uint8_t> expected = {0x08, 0x00, 0x8A, 0x60, 0x01, 0x00, 0x01,
                                          0x00, 0x00, 0x78, 0x56, 0x34, 0x12};
    const auto tail = Tail();
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.end()), expected);
}

TEST(ProtocolIcmp, FieldsAreLeastSignificantByteFirstAndTheSumVerifies) {
    std::array<std::uint8_t, kEchoRequestSize> packet{};
    BuildEchoRequest(packet, 0xABCD, 0x0102, 0xA1B2C3D4);
    EXPECT_EQ(packet[4], 0xCD);
    EXPECT_EQ(packet[5], 0xAB);
    EXPECT_EQ(packet[6], 0x02);
    EXPECT_EQ(packet[7], 0x01);
    EXPECT_EQ(packet[9], 0xD4);
    EXPECT_EQ(packet[12], 0xA1);
    // A receiver sums the whole packet (big-endian words, odd byte high) and
    // must get 0xFFFF.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < packet.size(); i += 2) {
        sum += packet[i] << 8 | packet[i + 1];
    }
    sum += packet[44] << 8;
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum = (sum >> 16) + (sum & 0xFFFF);
    EXPECT_EQ(sum, 0xFFFFu);
}

}  // namespace
}  // namespace travik::protocol
