// The picture adjustment of commands 5 and 12 and its effect on pictures.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.h"

namespace travik::sim {

class RgbImage;

struct PictureAdjust {
    std::int8_t brightness = 0;     // -90..90, added to every colour value
    std::uint8_t contrast = 96;     // 0..192; 96 leaves contrast alone
    std::uint8_t saturation = 127;  // 27..227; 127 leaves colours alone
    std::uint8_t fourth = 90;       // kept as sent, unused

    bool Neutral() const { return brightness == 0 && contrast == 96 && saturation == 127; }
    friend bool operator==(const PictureAdjust&, const PictureAdjust&) = default;
};

// Payload bytes 0..3 of command 5; nothing when a value is out of its range.
std::optional<PictureAdjust> DecodePictureAdjust(ConstBytes payload);

// Saturation about the grey value, then contrast about mid-grey, then
// brightness.
void ApplyPictureAdjust(RgbImage& image, const PictureAdjust& adjust);

}  // namespace travik::sim
