/*
 * Turns one statistics window's frame and byte counts into the status line's frame-rate and
 * data-rate figures and their texts, and builds the "HU:" field from a header's status text.
 */
#include "video/statistics.h"

#include <cstdio>

namespace travik::video {

std::optional<StreamRates> ComputeStreamRates(std::uint32_t elapsedMs, std::int32_t frames,
                                              std::int32_t bytes) {
    if (static_cast<std::int32_t>(elapsedMs) < 0 || elapsedMs < kStatisticWindowMs) {
        return std::nullopt;
    }
    StreamRates rates;
    rates.frameRate = static_cast<float>(static_cast<double>(frames) * 1000.0 / elapsedMs);
    // Example: 500,000 bytes over 2000 ms give 500,000,000 / 2000 = 250,000 bytes per second, then
    // 250,000 * 8 / 1024 = 1953 kbps.
    const std::uint32_t perSecond = static_cast<std::uint32_t>(bytes) * 1000u / elapsedMs;
    rates.dataRateKbps = perSecond * 8u / 1024u;

    char text[64];
    // One buffer serves both texts in turn.
    std::snprintf(text, sizeof text, "FR:%.2f fps ", static_cast<double>(rates.frameRate));
    rates.frameRateText = text;
    std::snprintf(text, sizeof text, "DR:%lu kbps ",
                  static_cast<unsigned long>(rates.dataRateKbps));
    rates.dataRateText = text;
    return rates;
}

std::string StatusTextField(ConstBytes statusText) {
    const std::string text = GetFixedText(statusText, 0, statusText.size());
    return text.empty() ? std::string() : "HU:" + text;
}

}  // namespace travik::video
