/*
 * Converts IPv4 and hardware addresses between byte arrays and text. The parsers refuse anything
 * not in the printed form, apart from letter case and leading zeros.
 */
#include "protocol/address_text.h"

#include <cstdio>

namespace travik::protocol {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Lets callers test one sign for any non-hex character.
    return -1;
}

}  // namespace

std::string DottedText(const Ipv4Address& address) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
    return text;
}

std::string DottedFromNumber(std::uint32_t number) {
    return DottedText({static_cast<std::uint8_t>(number >> 24),
                       static_cast<std::uint8_t>(number >> 16),
                       static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)});
}

std::optional<Ipv4Address> ParseDottedAddress(std::string_view text) {
    Ipv4Address address{};
    std::size_t at = 0;
    for (std::size_t octet = 0; octet < address.size(); ++octet) {
        if (octet > 0) {
            if (at >= text.size() || text[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        int value = 0;
        std::size_t digits = 0;
        // The three-digit cap makes "1234.0.0.1" fail at the missing dot, and "010" reads as 10.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255) {
            return std::nullopt;
        }
        address[octet] = static_cast<std::uint8_t>(value);
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return address;
}

std::string MacText(const MacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::optional<MacAddress> ParseMacText(std::string_view text) {
    MacAddress mac{};
    // Six pairs plus five colons: exactly 17 characters.
    if (text.size() != mac.size() * 3 - 1) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const std::size_t at = i * 3;
        // The colon sits just before each pair after the first.
        if (i > 0 && text[at - 1] != ':') {
            return std::nullopt;
        }
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The high digit is shifted up four bits: "a0" gives 160.
        mac[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return mac;
}

}  // namespace travik::protocol
