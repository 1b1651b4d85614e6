#include "video/hot_point.h"

#include <algorithm>
#include <cstddef>

namespace travik::video {
namespace {

void FillSpan(std::uint8_t* pixels, int width, int height, std::uint32_t colour, int row,
              int firstColumn, int lastColumn) {
    if (row < 0 || row >= height) {
        return;
    }
    const int from = std::max(firstColumn, 0);
    const int to = std::min(lastColumn, width - 1);
    for (int column = from; column <= to; ++column) {
        std::uint8_t* p = pixels + (static_cast<std::size_t>(row) * width + column) * 3;
        p[0] = static_cast<std::uint8_t>(colour);
        p[1] = static_cast<std::uint8_t>(colour >> 8);
        p[2] = static_cast<std::uint8_t>(colour >> 16);
    }
}

}  // namespace

void DrawHotPointMarker(std::uint8_t* pixels, int width, int height, std::uint32_t colour, int x,
                        int y) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    for (int row = y - 1; row <= y + 1; ++row) {
        FillSpan(pixels, width, height, colour, row, x - 8, x + 7);
    }
    for (int row = y - 8; row <= y + 7; ++row) {
        FillSpan(pixels, width, height, colour, row, x - 1, x + 1);
    }
}

bool MarkHotPoint(HotPoint& hotPoint, std::uint8_t* pixels, int width, int height) {
    if (hotPoint.mode != kHotPointMarking || hotPoint.markFrames == 0) {
        return false;
    }
    DrawHotPointMarker(pixels, width, height, kHotPointColour, hotPoint.x, hotPoint.y);
    --hotPoint.markFrames;
    return true;
}

}  // namespace travik::video
