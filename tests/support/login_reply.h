// A valid login reply (short tail) for scripted peers: user level, channel
// devices 1 and 2, firmware "1.0.4.2", life time in minutes, device type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scripted_peer.h"

namespace travik::test {

inline std::vector<std::uint8_t> LoginReplyData(int level, std::uint32_t lifeMinutes = 0xFFFFFFFF,
                                                std::uint8_t type = '2') {
    std::vector<std::uint8_t> r(15, 't');
    r.push_back(0);
    const std::string numbers = std::to_string(level) + ";1;2;0;0;";
    r.insert(r.end(), numbers.begin(), numbers.end());
    r.push_back(0);
    const std::string firmware = "1.0.4.2";
    r.insert(r.end(), firmware.begin(), firmware.end());
    r.push_back(0);
    for (int i = 0; i < 4; ++i) {
        r.push_back(static_cast<std::uint8_t>(lifeMinutes >> (8 * i)));
    }
    r.insert(r.end(), {0, 0, 0, 0, 0, 0x12, 0x34, 0, type});
    return r;
}

// The whole answer of an accepted login: status reply and data.
inline std::vector<std::uint8_t> LoginAccepted(int level, std::uint32_t lifeMinutes = 0xFFFFFFFF,
                                               std::uint8_t type = '2') {
    const auto data = LoginReplyData(level, lifeMinutes, type);
    auto bytes = StatusBytes(0, 0, static_cast<std::uint16_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

}  // namespace travik::test
