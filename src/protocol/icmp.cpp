#include "protocol/icmp.h"

#include "core/bytes.h"
#include "protocol/checksum.h"

namespace travik::protocol {

void BuildEchoRequest(std::span<std::uint8_t, kEchoRequestSize> packet, std::uint16_t identifier,
                      std::uint16_t sequence, std::uint32_t tick) {
    packet[0] = 8;
    packet[1] = 0;
    PutU16LE(packet, 2, 0);
    PutU16LE(packet, 4, identifier);
    PutU16LE(packet, 6, sequence);
    packet[8] = 0;
    PutU32LE(packet, 9, tick);
    for (std::size_t i = 0; i < 32; ++i) {
        packet[13 + i] = static_cast<std::uint8_t>(0x20 + i);
    }
    // The one's-complement sum is byte-order independent: summing LSB-first
    // words gives the byte-swapped big-endian sum, which is exactly
    // ComputeCheckSum's value, so storing it LSB first is right on the wire.
    PutU16LE(packet, 2, ComputeCheckSum(packet));
}

}  // namespace travik::protocol
