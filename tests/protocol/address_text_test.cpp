/*
 * Tests the text forms of recorder addresses. It classifies a string as a host name or a dotted
 * address, formats a 32-bit number or four bytes as dotted text, parses dotted IPv4 text strictly,
 * and converts MAC text in both directions. Each table loop prints the input in quotes, so an
 * empty string or a trailing space is visible in a failure.
 */
#include "protocol/address_text.h"

#include <gtest/gtest.h>

#include "protocol/server_address.h"

namespace travik::protocol {
namespace {

TEST(ProtocolServerAddress, JudgeIsServerNameOrIPAddress) {
    struct Case {
        const char* text;
        int kind;
    };
    // The cases show that kind 2 covers text made only of digits and dots, however malformed, even
    // empty or with a trailing dot. Any other character, such as a letter, hyphen or space, gives
    // kind 1.
    const Case cases[] = {
        {"192.168.1.1", 2}, {"1.2.3.4.", 2},     {"1..2.3.4.5", 2}, {"", 2},         {"80", 2},
        {"recorder", 1},    {"192.168.1.1a", 1}, {"my-host", 1},    {"1.2.3.4 ", 1}, {"-1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JudgeIsServerNameOrIPAddress(c.text), c.kind) << '"' << c.text << '"';
    }
}

TEST(ProtocolAddressText, DottedTexts) {
    EXPECT_EQ(DottedFromNumber(0xC0A80101), "192.168.1.1");
    EXPECT_EQ(DottedFromNumber(0x0A000102), "10.0.1.2");
    EXPECT_EQ(DottedFromNumber(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(DottedFromNumber(0), "0.0.0.0");
    EXPECT_EQ(DottedText({10, 0, 1, 2}), "10.0.1.2");
}

TEST(ProtocolAddressText, ParseDottedAddress) {
    EXPECT_EQ(ParseDottedAddress("192.168.1.20"), (Ipv4Address{192, 168, 1, 20}));
    EXPECT_EQ(ParseDottedAddress("0.0.0.0"), (Ipv4Address{0, 0, 0, 0}));
    EXPECT_EQ(ParseDottedAddress("255.255.255.255"), (Ipv4Address{255, 255, 255, 255}));
    // The parser is strict. It needs exactly four parts, each a number up to 255 with at most
    // three digits, with no empty part and no surrounding space.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.", "1.2.3.256", "1..2.3", "1.2.3.4 ", "a.b.c.d",
                            "1.2.3.0004", ".1.2.3"}) {
        EXPECT_FALSE(ParseDottedAddress(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(ProtocolAddressText, MacTextBothWays) {
    const MacAddress mac = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xFF};
    EXPECT_EQ(MacText(mac), "00:1a:2b:c3:d4:ff");
    EXPECT_EQ(ParseMacText("00:1a:2b:c3:d4:ff"), mac);
    EXPECT_EQ(ParseMacText("00:1A:2B:C3:D4:FF"), mac);
    // Parsing accepts either letter case but needs six two-digit groups split by colons.
    // Formatting writes lowercase.
    for (const char* bad :
         {"", "00:1a:2b:c3:d4", "00:1a:2b:c3:d4:ff:", "00:1a:2b:c3:d4:fg", "00-1a-2b-c3-d4-ff",
          "001a2bc3d4ff", " 0:1a:2b:c3:d4:ff", "00:1a:2b:c3:d4:f"}) {
        EXPECT_FALSE(ParseMacText(bad).has_value()) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace travik::protocol
