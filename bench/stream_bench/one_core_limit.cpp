/*
 * Measures how many pictures the calling thread can decode in a given wall time, cycling through
 * the supplied JPEGs and line-doubling each one whose draw plan asks for it. The loop always runs
 * at least once. A frame is counted only after its decode and any doubling succeed. The first
 * failure returns with ok still false. Wall time comes from the steady clock and CPU time from
 * this thread's CPU clock, so both cover the same loop.
 */
#include "one_core_limit.h"

#include <chrono>
#include <memory>

#include "process_stats.h"
#include "video/double_lines.h"
#include "video/draw.h"
#include "video/picture.h"

namespace travik::bench {

Throughput MeasureOneCoreLimit(const std::vector<std::vector<std::uint8_t>>& jpegs,
                               double seconds) {
    Throughput result;
    if (jpegs.empty()) {
        return result;
    }
    video::Picture picture;
    std::vector<std::uint8_t> bitmap;
    using Clock = std::chrono::steady_clock;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    std::size_t next = 0;
    auto now = start;
    do {
        const auto& jpeg = jpegs[next];
        // Round robin over the inputs: with three pictures the index runs 0, 1, 2, 0, 1, and so
        // on.
        next = next + 1 < jpegs.size() ? next + 1 : 0;
        if (!picture.Decode(jpeg)) {
            return result;
        }
        const auto plan = video::PlanDraw(picture.Width(), picture.Height());
        if (plan && plan->doubleLines) {
            // Three bytes per pixel of the planned size; 704 x 576 needs 1,216,512 bytes.
            bitmap.resize(static_cast<std::size_t>(plan->width) * plan->height * 3);
        }
        // Only a return of 1 from DoubleLinesSimd counts as success; any other value ends the run.
        if (plan && plan->doubleLines &&
            video::DoubleLinesSimd(picture.Pixels(), bitmap.data(), picture.Width(),
                                   picture.Height(), plan->width, plan->height) != 1) {
            return result;
        }
        ++result.frames;
        now = Clock::now();
    } while (now < until);
    // Measured to the end of the last frame, so it can exceed the requested time by up to one
    // frame.
    result.seconds = std::chrono::duration<double>(now - start).count();
    result.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    result.ok = true;
    return result;
}

}  // namespace travik::bench
