// The alarm sound file: a RIFF wave file with a "fmt " chunk and a "data"
// chunk, other chunks (LIST, fact, ...) stepped over. Only uncompressed
// samples are taken, as the audio output plays them as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik::capture {

struct WaveFormat {
    std::uint16_t formatTag = 0;  // 1 integer PCM, 3 IEEE float, 0xFFFE extensible
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

struct WaveSound {
    WaveFormat format;
    // Whole sample frames only; empty when the file has no "data" chunk
    // (nothing plays).
    std::vector<std::uint8_t> samples;
};

// Nothing for a file that is not a usable wave file: not RIFF/WAVE, no
// format chunk before the data, a format chunk shorter than 16 bytes, or a
// format the output can't play. A "data" size past the end of the file
// takes the samples that are there.
std::optional<WaveSound> ParseWave(ConstBytes file);

// LoadWave: the file at `path`, else "alarm.wav" in `moduleDirectory`.
std::optional<WaveSound> LoadWave(const std::string& path, const std::string& moduleDirectory);

// The largest sound file read.
inline constexpr std::uint64_t kMaxWaveFileSize = 64u << 20;

}  // namespace travik::capture
