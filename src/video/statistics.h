// Frame-rate and data-rate figures of the status line, averaged over windows
// of at least two seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"

namespace travik::video {

inline constexpr std::uint32_t kStatisticWindowMs = 2000;

struct StreamRates {
    float frameRate = 0;  // frames per second
    std::uint32_t dataRateKbps = 0;
    std::string frameRateText;  // "FR:%.2f fps "
    std::string dataRateText;   // "DR:%lu kbps "

    // The status line: both texts without a separator.
    std::string StatusLine() const { return frameRateText + dataRateText; }
};

// Milliseconds between two tick counts, modulo 2^32 so the tick wrap is
// harmless.
inline std::uint32_t ElapsedTicks(std::uint32_t startTick, std::uint32_t nowTick) {
    return nowTick - startTick;
}

// The figures for a window of `elapsedMs`; nothing (the status line keeps its
// figures and the window goes on) while the window is shorter than two
// seconds or `elapsedMs` is negative read as a signed number. The data rate is
// ((bytes * 1000) / elapsed) * 8 / 1024 in unsigned 32-bit arithmetic, so
// bytes * 1000 wraps above 4,294,967 bytes in one window.
std::optional<StreamRates> ComputeStreamRates(std::uint32_t elapsedMs, std::int32_t frames,
                                              std::int32_t bytes);

// The secondary status field for the frame header's 16-byte status text:
// "HU:" and the text, or empty when the text is empty.
std::string StatusTextField(ConstBytes statusText);

}  // namespace travik::video
