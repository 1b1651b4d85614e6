// The 32-byte header in front of every picture of the stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace travik::sim {

inline constexpr std::size_t kFrameHeaderSize = 32;
inline constexpr std::size_t kStatusTextSize = 16;

// Flags byte: bit 0 is the R.E.T.R. function, bits 1 and 4 together an alarm.
inline constexpr std::uint8_t kFlagRetr = 0x01;
inline constexpr std::uint8_t kFlagAlarm = 0x12;

using FrameHeader = std::array<std::uint8_t, kFrameHeaderSize>;
using StatusText = std::array<std::uint8_t, kStatusTextSize>;

struct FrameHeaderFields {
    std::uint16_t jpegLength = 0;
    std::uint16_t height = 0;
    std::uint16_t width = 0;
    StatusText statusText{};
    std::uint8_t flags = 0;
    std::uint8_t alarmDetail = 0;
    std::uint8_t channel = 1;
    std::uint8_t qualityLetter = 'U';
};

FrameHeader BuildFrameHeader(const FrameHeaderFields& fields);

// "F" and the frame number in ten decimal digits, " CH" and the channel
// digit, zero-padded: "F0000000042 CH1". Tests read the number back from
// header bytes 13..22.
StatusText FrameStatusText(std::uint32_t frameNumber, std::uint8_t channel);

// 'U', 'K', '2' for quality 1 (high), 2, 3 (low); 'U' for anything else.
std::uint8_t QualityLetter(int quality);

}  // namespace travik::sim
