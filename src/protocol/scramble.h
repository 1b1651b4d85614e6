// Configuration bytes travel scrambled with one fixed mask; the same
// operation scrambles and unscrambles.
#pragma once

#include <cstdint>

#include "core/bytes.h"

namespace travik::protocol {

// (NOT b) XOR 0xA7 one way, NOT (b XOR 0xA7) the other: both are b XOR 0x58.
constexpr std::uint8_t ScrambleByte(std::uint8_t b) {
    return static_cast<std::uint8_t>(~b ^ 0xA7);
}

// Scrambles (or unscrambles) `data` in place.
void Scramble(Bytes data);

}  // namespace travik::protocol
