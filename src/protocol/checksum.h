// The 16-bit checksum that guards reply data, configuration sections and
// firmware chunks (and, being the same one's-complement sum, the ICMP probe).
#pragma once

#include <cstdint>

#include "core/bytes.h"

namespace travik::protocol {

// RFC 1071 checksum of `data` with its two bytes exchanged: stored
// little-endian, the value puts the checksum on the wire in network order.
// "abc" gives 0x9D3B, no bytes give 0xFFFF.
std::uint16_t ComputeCheckSum(ConstBytes data);

}  // namespace travik::protocol
