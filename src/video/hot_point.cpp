/*
 * Paints the hot-point cross into 24-bit or 32-bit rows. One template path clips a horizontal and
 * a vertical bar to the picture, and the two SetPixel overloads decide how a 0xRRGGBB colour is
 * stored. MarkHotPoint draws only while marking is on and counts down the frames left.
 */
#include "video/hot_point.h"

#include <algorithm>
#include <cstddef>

namespace travik::video {
namespace {

void SetPixel(std::uint8_t* pixels, std::size_t index, std::uint32_t colour) {
    std::uint8_t* p = pixels + index * 3;
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
}

void SetPixel(std::uint32_t* pixels, std::size_t index, std::uint32_t colour) {
    // The top byte of colour is dropped and alpha forced to 0xFF.
    pixels[index] = 0xFF000000u | (colour & 0xFFFFFFu);
}

template <typename Pixel>
void FillSpan(Pixel* pixels, int width, int height, std::uint32_t colour, int row, int firstColumn,
              int lastColumn) {
    if (row < 0 || row >= height) {
        return;
    }
    // Both ends are clipped; a span wholly outside leaves from above to, so nothing is painted.
    const int from = std::max(firstColumn, 0);
    const int to = std::min(lastColumn, width - 1);
    for (int column = from; column <= to; ++column) {
        SetPixel(pixels, static_cast<std::size_t>(row) * width + column, colour);
    }
}

template <typename Pixel>
void DrawCross(Pixel* pixels, int width, int height, std::uint32_t colour, int x, int y) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // With x = 50 the bar covers columns 42..57, eight left and seven right of centre; the 3x3
    // centre is painted by both bars.
    for (int row = y - 1; row <= y + 1; ++row) {
        FillSpan(pixels, width, height, colour, row, x - 8, x + 7);
    }
    for (int row = y - 8; row <= y + 7; ++row) {
        FillSpan(pixels, width, height, colour, row, x - 1, x + 1);
    }
}

template <typename Pixel>
bool Mark(HotPoint& hotPoint, Pixel* pixels, int width, int height) {
    if (hotPoint.mode != kHotPointMarking || hotPoint.markFrames == 0) {
        return false;
    }
    DrawCross(pixels, width, height, kHotPointColour, hotPoint.x, hotPoint.y);
    // With markFrames 3, three frames are marked, then false is returned until it is set again.
    --hotPoint.markFrames;
    return true;
}

}  // namespace

void DrawHotPointMarker(std::uint8_t* pixels, int width, int height, std::uint32_t colour, int x,
                        int y) {
    DrawCross(pixels, width, height, colour, x, y);
}

void DrawHotPointMarker(std::uint32_t* pixels, int width, int height, std::uint32_t colour, int x,
                        int y) {
    DrawCross(pixels, width, height, colour, x, y);
}

bool MarkHotPoint(HotPoint& hotPoint, std::uint8_t* pixels, int width, int height) {
    return Mark(hotPoint, pixels, width, height);
}

bool MarkHotPoint(HotPoint& hotPoint, std::uint32_t* pixels, int width, int height) {
    return Mark(hotPoint, pixels, width, height);
}

}  // namespace travik::video
