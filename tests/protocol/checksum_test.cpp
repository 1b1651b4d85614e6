#include "protocol/checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace travik::protocol {
namespace {

struct ChecksumCase {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint16_t expected;
};

TEST(ProtocolChecksum, MatchesHandComputedValues) {
    const ChecksumCase cases[] = {
        {"abc", {'a', 'b', 'c'}, 0x9D3B},
        {"empty", {}, 0xFFFF},
        // RFC 1071 section 3 example: sum 0xDDF2, checksum 0x220D.
        {"rfc1071", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x0D22},
        // Carry folded back: 0xFFFF + 0xFFFF = 0x1FFFE -> 0xFFFF -> 0.
        {"carry", {0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},
        // Odd byte is the high byte: 0x0100 -> ~ 0xFEFF -> swapped.
        {"odd", {0x01}, 0xFFFE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeCheckSum(c.data), c.expected) << c.name;
    }
}

TEST(ProtocolChecksum, LongInputDoesNotOverflowTheSum) {
    // 100000 words of 0xFFFF: the one's-complement sum stays 0xFFFF, so the
    // checksum is 0. A 32-bit sum without folding would wrap and give 0x0100.
    const std::vector<std::uint8_t> data(200000, 0xFF);
    EXPECT_EQ(ComputeCheckSum(data), 0x0000);
}

}  // namespace
}  // namespace travik::protocol
