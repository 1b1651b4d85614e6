// Record files for the player tests, written by the program's own writer
// with pictures of the simulator's test scene.
#pragma once

#include <string>
#include <vector>

#include "capture/record_writer.h"
#include "jpeg_encoder.h"
#include "test_scene.h"

namespace travik::player::testing {

struct Sample {
    int frames = 25;
    int width = 704;
    int height = 288;
    std::uint8_t resolution = 6;
    std::uint32_t stepMs = 40;
    std::uint32_t firstTick = 3'600'000;
    int gapAfter = -1;  // a pause of 5 s after this picture
    capture::SystemTime start{2026, 12, 0, 13, 4, 5, 6, 0};
};

inline capture::SystemTime Later(capture::SystemTime t, std::uint32_t ms) {
    std::uint32_t total = t.milliseconds + ms;
    t.milliseconds = total % 1000;
    std::uint32_t s = t.second + total / 1000;
    t.second = s % 60;
    std::uint32_t m = t.minute + s / 60;
    t.minute = m % 60;
    t.hour = static_cast<std::uint16_t>(t.hour + m / 60);
    return t;
}

// Writes the sample; the pictures show their number.
inline bool WriteSample(const std::string& path, const Sample& s) {
    capture::RecordFileWriter writer(path, "192.168.1.10");
    if (!writer.OpenNew(s.firstTick)) {
        return false;
    }
    sim::RgbImage image(s.width, s.height);
    sim::JpegEncoder encoder;
    std::vector<std::uint8_t> jpeg;
    std::uint32_t tick = s.firstTick;
    for (int i = 0; i < s.frames; ++i) {
        sim::SceneInfo info;
        info.frameNumber = static_cast<std::uint32_t>(i);
        info.caption = "PICTURE " + std::to_string(i + 1);
        sim::DrawTestScene(image, info);
        if (!encoder.Encode(image, 80, "", jpeg) ||
            !writer.WriteFrame(jpeg, s.resolution, 1, 1, tick,
                               Later(s.start, tick - s.firstTick))) {
            return false;
        }
        tick += s.stepMs + (i == s.gapAfter ? 5000 : 0);
    }
    return writer.Close();
}

}  // namespace travik::player::testing
