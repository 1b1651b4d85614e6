#include "export_timeline.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "capture/system_time.h"

namespace travik::exporting {
namespace {

constexpr std::int64_t kBackwards = std::int64_t{1} << 31;

}  // namespace

std::optional<std::int64_t> LocalMilliseconds(const capture::SystemTime& t) {
    const std::int64_t seconds = capture::LocalSeconds(t);
    if (seconds < 0 || t.milliseconds > 999) {
        return std::nullopt;
    }
    return seconds * 1000 + t.milliseconds;
}

std::int64_t PictureStep(const ExportPicture& before, const ExportPicture& after) {
    // The tick count wraps after 49.7 days: unsigned arithmetic carries over.
    const std::int64_t tick =
        static_cast<std::uint32_t>(after.record.tickMs - before.record.tickMs);
    const auto from = LocalMilliseconds(before.record.time),
               to = LocalMilliseconds(after.record.time);
    const std::optional<std::int64_t> local =
        from && to ? std::optional<std::int64_t>(*to - *from) : std::nullopt;
    std::int64_t step = kUnknownStepMs;
    if (local && std::abs(tick - *local) <= kClockAgreementMs) {
        step = tick;
    } else if (!after.firstOfFile && tick < kBackwards) {
        step = tick;  // one run of the recorder: the local clock was set or changed to summer time
    } else if (local && *local >= 0) {
        step = *local;  // the ticks of different runs can't be compared
    } else if (tick < kBackwards) {
        step = tick;
    }
    return std::max<std::int64_t>(step, 1);
}

ExportTimeline PlanTimeline(std::span<const ExportPicture> pictures) {
    ExportTimeline line;
    if (pictures.empty()) {
        return line;
    }
    std::vector<std::int64_t> steps;
    steps.reserve(pictures.size());
    line.ptsMs.reserve(pictures.size());
    line.ptsMs.push_back(0);
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        steps.push_back(PictureStep(pictures[i - 1], pictures[i]));
        line.ptsMs.push_back(line.ptsMs.back() + steps.back());
    }
    line.durationMs = steps;
    if (steps.empty()) {
        line.frameIntervalMs = kUnknownStepMs;
    } else {
        std::vector<std::int64_t> sorted = steps;
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        line.frameIntervalMs = *middle;
    }
    line.durationMs.push_back(line.frameIntervalMs);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] > 2 * line.frameIntervalMs) {
            line.gaps.push_back({i, steps[i]});
        }
    }
    return line;
}

}  // namespace travik::exporting
