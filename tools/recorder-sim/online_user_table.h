// The recorder's side of command 10: ten 56-byte entries describing the
// users connected now.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/address_text.h"
#include "protocol/online_users.h"

namespace travik::sim {

using OnlineUserTable = std::array<std::uint8_t, protocol::kOnlineUserTableSize>;

struct OnlineUserEntry {
    std::uint8_t resolution = 2;  // 1 "D1", 2 "CIF", 3 "QCIF"
    std::uint8_t quality = 1;     // 1 high .. 3 low
    std::uint8_t channel = 1;
    protocol::Ipv4Address address{};
    std::string name;  // cut to 15 characters
    std::uint16_t level = 0;
};

// The first ten users as valid entries; the remaining entries all zero.
OnlineUserTable EncodeOnlineUsers(std::span<const OnlineUserEntry> users);

}  // namespace travik::sim
