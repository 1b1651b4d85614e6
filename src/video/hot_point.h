// The PTZ hot-point marker: a red cross painted into the next few frames.
#pragma once

#include <cstdint>

namespace travik::video {

inline constexpr std::uint8_t kHotPointMarking = 2;         // mode: marking on
inline constexpr std::uint32_t kHotPointColour = 0xFF0000;  // stored as 0x00, 0x00, 0xFF

// A copy of the shared record's hot-point group for one frame.
struct HotPoint {
    std::uint8_t mode = 1;
    std::uint16_t x = 50;
    std::uint16_t y = 50;
    std::uint16_t markFrames = 0;  // frames that still carry the marker
};

// Paints a cross of half-length 8, three pixels thick, around (x, y) into
// top-down rows of width x 3 bytes: columns x-8..x+7 on rows y-1..y+1 and rows
// y-8..y+7 on columns x-1..x+1. `colour` is 0xRRGGBB, stored blue first. Parts
// outside the picture are left out.
void DrawHotPointMarker(std::uint8_t* pixels, int width, int height, std::uint32_t colour, int x,
                        int y);

// The same cross in 32-bit rows of `width` pixels (0xFFRRGGBB, see rgb32.h).
void DrawHotPointMarker(std::uint32_t* pixels, int width, int height, std::uint32_t colour, int x,
                        int y);

// Marks the picture when marking is on and frames remain, and counts the
// frame off. True when the marker was painted.
bool MarkHotPoint(HotPoint& hotPoint, std::uint8_t* pixels, int width, int height);
bool MarkHotPoint(HotPoint& hotPoint, std::uint32_t* pixels, int width, int height);

}  // namespace travik::video
