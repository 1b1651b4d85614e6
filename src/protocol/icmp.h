// The 45-byte ICMP echo request of the gateway probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace travik::protocol {

inline constexpr std::size_t kEchoRequestSize = 45;
// The longest answer datagram the probe reads.
inline constexpr std::size_t kEchoAnswerCapacity = 321;

// Type 8, code 0, identifier and sequence LE, a zero byte, the tick count LE,
// the bytes 0x20..0x3F, and the Internet checksum over all 45 bytes stored
// LSB first.
void BuildEchoRequest(std::span<std::uint8_t, kEchoRequestSize> packet, std::uint16_t identifier,
                      std::uint16_t sequence, std::uint32_t tick);

}  // namespace travik::protocol
