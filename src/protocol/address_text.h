// IPv4 and hardware addresses as bytes and as the texts the program shows and
// reads back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travik::protocol {

using Ipv4Address = std::array<std::uint8_t, 4>;  // first octet first
using MacAddress = std::array<std::uint8_t, 6>;

// "%d.%d.%d.%d" of the four bytes in order.
std::string DottedText(const Ipv4Address& address);

// "%d.%d.%d.%d" of a number whose most significant octet comes first.
std::string DottedFromNumber(std::uint32_t number);

// Exactly four decimal numbers 0..255 of one to three digits, dot separated.
std::optional<Ipv4Address> ParseDottedAddress(std::string_view text);

// "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x" (17 characters).
std::string MacText(const MacAddress& mac);

// The reverse of MacText: six pairs of hexadecimal digits (either case)
// separated by ':'; anything else is refused.
std::optional<MacAddress> ParseMacText(std::string_view text);

}  // namespace travik::protocol
