// The online-user table of command 10: ten entries of 56 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik::protocol {

inline constexpr std::size_t kOnlineUserEntrySize = 56;
inline constexpr std::size_t kOnlineUserEntries = 10;
inline constexpr std::size_t kOnlineUserTableSize = kOnlineUserEntrySize * kOnlineUserEntries;

// String-table numbers of the quality texts "HIGH", "MIDDLE", "LOW".
inline constexpr int kQualityHighText = 3006;
inline constexpr int kQualityMiddleText = 3007;
inline constexpr int kQualityLowText = 3008;

struct OnlineUser {
    std::string resolution;  // "D1", "CIF", "QCIF"
    int qualityText = kQualityHighText;
    std::string channel;  // "CH 1", "CH 2"
    std::string address;  // "%d.%d.%d.%d"
    std::string name;
    std::uint16_t level = 0;
};

// The valid entries (flag 1) in table order. Only whole entries are read,
// and at most ten: bytes past the table are ignored.
std::vector<OnlineUser> DecodeOnlineUsers(ConstBytes table);

}  // namespace travik::protocol
