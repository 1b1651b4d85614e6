/*
 * Decodes and range-checks the four picture-adjustment bytes, and applies saturation, contrast and
 * brightness to an RGB image in place, using integer factors in 1/256 steps.
 */
#include "picture_adjust.h"

#include <algorithm>

#include "rgb_image.h"

namespace travik::sim {

std::optional<PictureAdjust> DecodePictureAdjust(ConstBytes payload) {
    if (payload.size() < 4) {
        return std::nullopt;
    }
    PictureAdjust a;
    // Byte 0 is read as a signed byte, so e.g. 246 gives -10.
    a.brightness = static_cast<std::int8_t>(payload[0]);
    a.contrast = payload[1];
    a.saturation = payload[2];
    a.fourth = payload[3];
    // Contrast needs no lower bound since it is unsigned; the fourth byte is never checked.
    if (a.brightness < -90 || a.brightness > 90 || a.contrast > 192 || a.saturation < 27 ||
        a.saturation > 227) {
        return std::nullopt;
    }
    return a;
}

void ApplyPictureAdjust(RgbImage& image, const PictureAdjust& adjust) {
    if (adjust.Neutral()) {
        return;
    }
    // Factors in 1/256: saturation 27..227 maps to 0..2, contrast 0..192 to 0..2.
    const int sat = (adjust.saturation - 27) * 256 / 100;
    const int con = adjust.contrast * 256 / 96;
    const int bri = adjust.brightness;  // NOLINT(bugprone-signed-char-misuse): signed on purpose
    std::uint8_t* p = image.data();
    const std::size_t pixels = static_cast<std::size_t>(image.width()) * image.height();
    for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        // Weights sum to 256, so grey stays in 0..255; it is taken before any channel is
        // rewritten, so all three channels use the original pixel.
        const int grey = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
        for (int c = 0; c < 3; ++c) {
            int v = grey + (((p[c] - grey) * sat) >> 8);
            // The result can leave 0..255: with contrast 192 and neutral saturation, 250 becomes
            // (122 * 512 >> 8) + 128 = 372, clamped to 255.
            v = ((v - 128) * con >> 8) + 128 + bri;
            p[c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
}

}  // namespace travik::sim
