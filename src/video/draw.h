// What the presentation does with a decoded picture before the window draws
// it: line doubling of field-sized pictures, the hot-point marker, and the
// target rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "video/hot_point.h"
#include "video/picture.h"

namespace travik::video {

struct DrawPlan {
    bool doubleLines = false;  // double into the bitmap buffer first
    int width = 0;             // drawn size
    int height = 0;
};

// The drawn size for a decoded size; nothing for sizes that are not drawn.
std::optional<DrawPlan> PlanDraw(int width, int height);

struct Rect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// Doubles (into `bitmapBuffer`, SIMD when `simd`) and marks the last decoded
// picture and fills `out`. A size that is not drawn succeeds with out.pixels
// null. False, with nothing drawn, when the doubler refuses the picture or the
// bitmap buffer is too small.
bool PreparePicture(Picture& picture, std::uint8_t* bitmapBuffer, std::size_t bitmapSize, bool simd,
                    HotPoint& hotPoint, Rect target, bool stretch, PresentedPicture& out);

// The same into the window's own 32-bit buffer (see rgb32.h) of
// `capacity` pixels: field pictures are doubled and converted in one pass,
// others converted; the marker is painted into the buffer. The result has
// `rgb32` set and points into `rows`. The pixels equal those of
// PreparePicture converted. False, with nothing drawn, when the doubler
// refuses the picture or the buffer is too small.
bool PreparePictureRgb32(Picture& picture, std::uint32_t* rows, std::size_t capacity, bool simd,
                         HotPoint& hotPoint, Rect target, bool stretch, PresentedPicture& out);

}  // namespace travik::video
