// When each exported picture is shown, in milliseconds from the first one,
// worked out from the frame records: the recorder's tick counts where they
// agree with the pictures' local times (they are precise to the
// millisecond), the local times where the tick counts can't be compared (a
// restart between two files), so that a pause in the recording stays a
// pause of the same length in the video.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "capture/record_format.h"

namespace travik::exporting {

struct ExportPicture {
    capture::FrameRecord record;
    bool firstOfFile = false;  // the first picture taken from a later source file
};

struct ExportGap {
    std::size_t afterPicture = 0;  // position in the export
    std::int64_t milliseconds = 0;
};

struct ExportTimeline {
    // Strictly increasing, the first 0.
    std::vector<std::int64_t> ptsMs;
    // Until the next picture; the last picture gets one frame interval.
    std::vector<std::int64_t> durationMs;
    // The usual time between pictures: the median step.
    std::int64_t frameIntervalMs = 0;
    // Steps longer than two frame intervals.
    std::vector<ExportGap> gaps;
};

// Ticks and local times further apart than this disagree.
inline constexpr std::int64_t kClockAgreementMs = 1000;
// A step nothing can be said about (both clocks went backwards).
inline constexpr std::int64_t kUnknownStepMs = 40;

// A local time in milliseconds on the system's clock; nothing for a time
// that is not a date.
std::optional<std::int64_t> LocalMilliseconds(const capture::SystemTime& time);

// Milliseconds from `before` to `after`; at least 1.
std::int64_t PictureStep(const ExportPicture& before, const ExportPicture& after);

ExportTimeline PlanTimeline(std::span<const ExportPicture> pictures);

}  // namespace travik::exporting
