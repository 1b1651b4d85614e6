// The login record a client sends with command 0 and the reply the recorder
// builds for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik::sim {

inline constexpr std::size_t kLoginReplyMax = 64;
inline constexpr std::size_t kTokenSize = 15;
inline constexpr std::size_t kLongTailSize = 28;
inline constexpr std::size_t kShortTailSize = 21;
inline constexpr std::size_t kVersionTextSize = 7;  // "1.0.4.1"

using Token = std::array<std::uint8_t, kTokenSize>;

struct LoginRecord {
    std::string version;
    std::string user;
    std::string password;
    long channel = 0;
    long quality = 0;
    long resolution = 0;
};

// "%s;%s;%s;%d;%d;%d" from the 64-byte payload (text up to its first zero).
// The password is what lies between the user name and the three trailing
// numbers, so it may hold ';'. Nothing for fewer than six fields or a
// trailing field that is not a decimal number.
std::optional<LoginRecord> ParseLoginRecord(ConstBytes payload);

struct LoginReplyFields {
    Token token{};
    int userLevel = 0;
    int channel1Device = 0;
    int channel2Device = 0;
    int further1 = 0;
    int further2 = 0;
    std::string firmwareVersion;  // its first 7 characters travel
    std::uint32_t lifeTimeMinutes = 0xFFFFFFFF;
    std::uint8_t mac1 = 0;
    std::uint8_t mac2 = 0;
    std::uint8_t deviceType = '2';
    bool longTail = true;  // the "TYPE" tail that also carries the standard
    std::uint8_t videoStandard = 'N';
};

// Token (15 bytes and a zero), the "%d;%d;%d;%d;%d;" text from byte 16 with
// a zero after it, then the tail whose fields sit where a client counts them
// back from the reply's end. Nothing when the reply would exceed 64 bytes,
// or when a short-tail reply would hold "TYPE" by accident.
std::optional<std::vector<std::uint8_t>> BuildLoginReply(const LoginReplyFields& fields);

}  // namespace travik::sim
