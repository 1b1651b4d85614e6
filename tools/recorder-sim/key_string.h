// The payload of command 11: a key or camera-control byte string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik::sim {

struct KeyString {
    std::vector<std::uint8_t> bytes;
    std::uint8_t repeat = 0;
    std::uint8_t interval = 0;
};

// Length byte N, N bytes, repeat count, repeat interval. Nothing for N = 0 or
// an N whose string would not fit the 64-byte payload with its two trailing
// bytes.
std::optional<KeyString> DecodeKeyPayload(ConstBytes payload);

// "FF C0 01 3C 57 7F x1/50": the bytes in hex, the repeat count and the
// interval in decimal.
std::string KeyText(const KeyString& key);

}  // namespace travik::sim
