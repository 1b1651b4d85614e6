// Record files for the export tests, written by the program's own writer
// with pictures of the simulator's test scene, and the tools that read an
// export back as a third party would (ffprobe, ffmpeg).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "capture/record_writer.h"
#include "jpeg_encoder.h"
#include "support/fakes.h"
#include "support/run_program.h"
#include "test_scene.h"

namespace travik::exporting::testing {

using Jpeg = std::vector<std::uint8_t>;

// When a picture was taken: the recorder's tick count and the local time.
struct Shot {
    std::uint32_t tick = 0;
    capture::SystemTime time;
};

inline capture::SystemTime At(int hour, int minute, int second, int ms = 0) {
    return {2026,
            3,
            2,
            10,
            static_cast<std::uint16_t>(hour),
            static_cast<std::uint16_t>(minute),
            static_cast<std::uint16_t>(second),
            static_cast<std::uint16_t>(ms)};
}

inline capture::SystemTime Later(capture::SystemTime t, std::uint32_t ms) {
    const std::uint32_t total = t.milliseconds + ms;
    t.milliseconds = static_cast<std::uint16_t>(total % 1000);
    const std::uint32_t s = t.second + total / 1000;
    t.second = static_cast<std::uint16_t>(s % 60);
    const std::uint32_t m = t.minute + s / 60;
    t.minute = static_cast<std::uint16_t>(m % 60);
    t.hour = static_cast<std::uint16_t>(t.hour + m / 60);
    return t;
}

// `count` pictures `stepMs` apart by both clocks, from `tick` and `start`;
// a pause of `gapMs` after picture `gapAfter`.
inline std::vector<Shot> Steady(int count, std::uint32_t tick, capture::SystemTime start,
                                std::uint32_t stepMs = 40, int gapAfter = -1,
                                std::uint32_t gapMs = 0) {
    std::vector<Shot> shots;
    std::uint32_t offset = 0;
    for (int i = 0; i < count; ++i) {
        shots.push_back({tick + offset, Later(start, offset)});
        offset += stepMs + (i == gapAfter ? gapMs : 0);
    }
    return shots;
}

struct Recording {
    std::string path;
    std::vector<Jpeg> pictures;  // as handed to the writer
};

// Writes the shots as a record file; every picture differs (its number is
// drawn on it).
inline Recording WriteRecording(const std::string& path, const std::vector<Shot>& shots,
                                const std::string& address = "192.168.1.10", int width = 352,
                                int height = 288, std::uint8_t resolution = 5,
                                int firstNumber = 1) {
    Recording r{path, {}};
    capture::RecordFileWriter writer(path, address);
    EXPECT_TRUE(writer.OpenNew(shots.empty() ? 0 : shots.front().tick));
    sim::RgbImage image(width, height);
    sim::JpegEncoder encoder;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        sim::SceneInfo info;
        info.frameNumber = static_cast<std::uint32_t>(firstNumber + i);
        info.caption = "PICTURE " + std::to_string(firstNumber + i);
        sim::DrawTestScene(image, info);
        Jpeg jpeg;
        EXPECT_TRUE(encoder.Encode(image, 80, "", jpeg));
        EXPECT_TRUE(writer.WriteFrame(jpeg, resolution, 1, 1, shots[i].tick, shots[i].time));
        r.pictures.push_back(jpeg);
    }
    EXPECT_TRUE(writer.Close());
    return r;
}

// Skips the test where ffmpeg's tools are not installed (scripts/setup
// installs them).
#define TRAVIK_NEED_FFMPEG()                                                 \
    do {                                                                     \
        if (!test::HaveProgram("ffprobe") || !test::HaveProgram("ffmpeg")) { \
            GTEST_SKIP() << "ffprobe and ffmpeg are not installed";          \
        }                                                                    \
    } while (false)

// Lines of ffprobe's CSV output for one stream's packets, e.g. "pts,duration".
inline std::vector<std::string> ProbeLines(const std::string& file, const std::string& stream,
                                           const std::string& entries) {
    const test::ProgramOutput probe =
        test::RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                          entries, "-of", "csv=p=0", file});
    EXPECT_EQ(probe.status, 0) << "ffprobe failed on " << file;
    std::vector<std::string> lines;
    std::stringstream text(probe.out);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace travik::exporting::testing
