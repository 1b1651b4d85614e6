/*
 * Converts between the picture dialog's slider positions (0..kSliderMaximum) and the device's
 * brightness, contrast and saturation values, and reads and sends them. Forward conversion reuses
 * the set command's payload builder, so slider-to-value mapping lives in one place. The reverse
 * direction searches all 101 positions of each slider separately for the one whose value is
 * nearest. ReadPictureAdjust and SendPictureAdjust wrap the read and set commands and show a
 * message on each failure.
 */
#include "config/picture_adjust.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/messages.h"
#include "protocol/command_packet.h"
#include "protocol/command_transaction.h"
#include "resources/string_ids.h"

namespace travik::config {
namespace {

// The conversion itself lives with the command's payload; one slider at a time.
PictureValues Convert(int b, int c, int s) {
    // The payload's first byte is brightness as a signed byte, so it is cast through int8_t to
    // keep negative values negative.
    const auto bytes = protocol::PictureAdjustPayload(b, c, s);
    return {static_cast<std::int8_t>(bytes[0]), bytes[1], bytes[2]};
}

// The position 0..100 whose value is nearest to `value` (the lower on a tie).
template <typename ValueAt>
int Nearest(int value, ValueAt valueAt) {
    // Starts from position 0 and replaces the best only on a strictly smaller distance, so on a
    // tie the lower position wins: with values 10 at p=3 and 14 at p=4, a value of 12 gives 3.
    int best = 0;
    int bestDistance = std::abs(valueAt(0) - value);
    for (int p = 1; p <= kSliderMaximum; ++p) {
        const int distance = std::abs(valueAt(p) - value);
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

PictureValues ValuesFromPositions(const SliderPositions& p) {
    return Convert(p.brightness, p.contrast, p.saturation);
}

SliderPositions PositionsFromValues(const PictureValues& v) {
    // Each slider is searched with the other two at 0, which relies on each payload byte depending
    // only on its own slider.
    return {Nearest(v.brightness, [](int p) { return Convert(p, 0, 0).brightness; }),
            Nearest(v.contrast, [](int p) { return Convert(0, p, 0).contrast; }),
            Nearest(v.saturation, [](int p) { return Convert(0, 0, p).saturation; })};
}

SliderPositions FactoryPositions() {
    return PositionsFromValues(kFactoryPictureValues);
}

std::optional<PictureValues> ParsePictureReply(ConstBytes reply) {
    // Bytes beyond the third are ignored.
    if (reply.size() < 3) {
        return std::nullopt;
    }
    return PictureValues{static_cast<std::int8_t>(reply[0]), reply[1], reply[2]};
}

std::optional<SliderPositions> ReadPictureAdjust() {
    std::array<std::uint8_t, protocol::kPayloadSize> reply{};
    std::uint16_t length = 0;
    if (!protocol::SendSimpleCommand(protocol::CommandCode::kReadPictureAdjust, {}, reply,
                                     &length)) {
        ShowMessage(msg::kGetDeviceSettingFailed);
        return std::nullopt;
    }
    // An empty reply gets its own message before parsing would report it as a plain failure.
    if (length == 0) {
        ShowMessage(msg::kDataZeroSize);
        return std::nullopt;
    }
    // Only the `length` bytes the command reported are parsed, not the whole buffer.
    const auto values = ParsePictureReply(std::span(reply).first(length));
    if (!values) {
        ShowMessage(msg::kGetDeviceSettingFailed);
        return std::nullopt;
    }
    return PositionsFromValues(*values);
}

bool SendPictureAdjust(const SliderPositions& p) {
    const auto payload = protocol::PictureAdjustPayload(p.brightness, p.contrast, p.saturation);
    if (!protocol::SendSimpleCommand(protocol::CommandCode::kSetPictureAdjust, payload)) {
        ShowMessage(msg::kSetVideoQualityFailed);
        return false;
    }
    return true;
}

}  // namespace travik::config
