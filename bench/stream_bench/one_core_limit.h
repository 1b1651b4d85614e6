// The limit of one core for the pipeline's work: decoding the pictures with
// the same decoder and doubling their lines with the SIMD doubler, nothing
// else, on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

namespace travik::bench {

struct Throughput {
    bool ok = false;
    std::uint64_t frames = 0;
    double seconds = 0;     // wall time
    double cpuSeconds = 0;  // CPU time of the work
    double Fps() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
    double CpuMsPerFrame() const { return frames > 0 ? cpuSeconds * 1e3 / frames : 0; }
};

// Decodes the pictures in turn for `seconds`; doubles each one when the
// window would (704-wide field pictures).
Throughput MeasureOneCoreLimit(const std::vector<std::vector<std::uint8_t>>& jpegs, double seconds);

}  // namespace travik::bench
