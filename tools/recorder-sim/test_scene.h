// The moving test picture: channel, clock, frame number and the last key
// string, large enough to read at a glance, over a pattern that moves with
// every frame so that a frozen stream is obvious.
#pragma once

#include <cstdint>
#include <string>

#include "rgb_image.h"

namespace travik::sim {

struct SceneInfo {
    std::uint8_t channel = 1;
    std::uint32_t frameNumber = 0;  // also drives the motion
    std::string clock;              // empty: not shown
    std::string keyText;            // empty: "-"
    std::string caption;            // e.g. the size and quality
    bool alarm = false;
    bool retr = false;
};

void DrawTestScene(RgbImage& image, const SceneInfo& info);

// "HH:MM:SS.mmm" of the local time.
std::string ClockText();

}  // namespace travik::sim
