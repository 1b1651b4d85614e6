#include "alarm_tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/bytes.h"

namespace travik::alarm_wav {
namespace {

// Peaks 3 dB below full scale: loud without clipping.
constexpr double kPeak = 0.7 * 32767.0;
// A weak third harmonic makes the tone cut through small speakers; at this level it adds
// no zero crossings, so each tone keeps its pitch.
constexpr double kThirdHarmonic = 0.25;

// Largest value of sin(x) + h sin(3x) = (1 + 3h) s - 4h s^3 with s = sin(x), so that the
// mix peaks at kPeak.
double MixPeak() {
    const double h = kThirdHarmonic;
    const double s = std::min(1.0, std::sqrt((1.0 + 3.0 * h) / (12.0 * h)));
    return (1.0 + 3.0 * h) * s - 4.0 * h * s * s * s;
}

double Envelope(std::uint32_t i, std::uint32_t length, std::uint32_t edge) {
    const std::uint32_t fromEdge = std::min(i, length - 1 - i);
    if (fromEdge >= edge) {
        return 1.0;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / edge);
}

}  // namespace

std::vector<std::int16_t> AlarmToneSamples() {
    const std::uint32_t toneLength = kSampleRate * kToneMs / 1000;
    const std::uint32_t edge = kSampleRate * kEdgeMs / 1000;
    const double mixPeak = MixPeak();
    std::vector<std::int16_t> samples;
    samples.reserve(toneLength * kToneCount);
    for (std::uint32_t tone = 0; tone < kToneCount; ++tone) {
        const double hz = tone % 2 == 0 ? kHighHz : kLowHz;
        for (std::uint32_t i = 0; i < toneLength; ++i) {
            const double phase = 2.0 * std::numbers::pi * hz * i / kSampleRate;
            const double wave =
                (std::sin(phase) + kThirdHarmonic * std::sin(3.0 * phase)) / mixPeak;
            samples.push_back(static_cast<std::int16_t>(
                std::lround(kPeak * Envelope(i, toneLength, edge) * wave)));
        }
    }
    return samples;
}

std::vector<std::uint8_t> EncodeWave(std::span<const std::int16_t> samples,
                                     std::uint32_t sampleRate) {
    constexpr std::size_t kHeader = 44;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out(kHeader + dataBytes);
    const Bytes b(out);
    const auto tag = [&b](std::size_t at, const char(&text)[5]) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<std::uint8_t>(text[i]);
        }
    };
    tag(0, "RIFF");
    PutU32LE(b, 4, static_cast<std::uint32_t>(out.size() - 8));
    tag(8, "WAVE");
    tag(12, "fmt ");
    PutU32LE(b, 16, 16);
    PutU16LE(b, 20, 1);  // PCM
    PutU16LE(b, 22, 1);  // mono
    PutU32LE(b, 24, sampleRate);
    PutU32LE(b, 28, sampleRate * 2);
    PutU16LE(b, 32, 2);
    PutU16LE(b, 34, 16);
    tag(36, "data");
    PutU32LE(b, 40, dataBytes);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        PutU16LE(b, kHeader + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    return out;
}

}  // namespace travik::alarm_wav
