// 24-bit blue-green-red rows as the 32-bit pixels a window paints without a
// conversion of its own (0xFFRRGGBB, the byte order of Qt's RGB32 on this
// platform's little-endian processors).
#pragma once

#include <cstdint>

namespace travik::video {

// One row of `width` pixels. Reads exactly width * 3 bytes and writes exactly
// `width` pixels.
void ConvertRowToRgb32(const std::uint8_t* bgr, std::uint32_t* out, int width);

}  // namespace travik::video
