// The default alarm sound: a two-tone (high, low) signal that loops without a click, and
// its RIFF/WAVE encoding. Pure functions, so that the build writes the same bytes every
// time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace travik::alarm_wav {

inline constexpr std::uint32_t kSampleRate = 16000;
inline constexpr std::uint32_t kToneMs = 250;   // each tone, high then low
inline constexpr std::uint32_t kToneCount = 8;  // 2 seconds in all
inline constexpr double kHighHz = 1000.0;
inline constexpr double kLowHz = 750.0;
inline constexpr std::uint32_t kEdgeMs = 8;  // fade in and out of every tone

// Mono 16-bit samples of the whole sound. Each tone starts and ends at silence, so the
// player's seamless repeat doesn't click.
std::vector<std::int16_t> AlarmToneSamples();

// A canonical 44-byte header ("RIFF", "fmt " of 16 bytes, PCM, "data") and the samples.
std::vector<std::uint8_t> EncodeWave(std::span<const std::int16_t> samples,
                                     std::uint32_t sampleRate);

}  // namespace travik::alarm_wav
