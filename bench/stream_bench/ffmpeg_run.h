// The nearest equal work done by ffmpeg: the same JPEG bytes, back to back
// over 127.0.0.1 as fast as it takes them, decoded on one thread and scaled
// to the drawn size in blue-green-red pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "one_core_limit.h"

namespace travik::bench {

struct FfmpegSettings {
    std::string program = "ffmpeg";
    int outWidth = 0;
    int outHeight = 0;
    double seconds = 5;
    int cpu = -1;               // ffmpeg's processor
    int feederCpu = -1;         // the processor of the thread that serves the pictures
    std::string workDirectory;  // for its progress and error output
};

struct FfmpegResult {
    Throughput throughput;  // frames ffmpeg reported, from its connection to its end
    std::uint64_t framesSent = 0;
    std::string command;
    std::string error;
};

FfmpegResult RunFfmpeg(const std::vector<std::vector<std::uint8_t>>& jpegs,
                       const FfmpegSettings& settings);

}  // namespace travik::bench
