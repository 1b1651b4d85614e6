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
#include <string>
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

// The moments (UTC milliseconds) a local time can stand for: one, two in the
// hour repeated when summer time ends (earlier first), none for a time that
// is not a date. A time in the hour skipped when summer time begins gets the
// one the system's clock rules give it.
std::vector<std::int64_t> UtcCandidates(const capture::SystemTime& time);

// What is known of one record file for putting files in recorded order.
struct SourceClock {
    capture::FrameRecord first, last;           // its first and last picture taken
    std::optional<std::int64_t> modifiedUtcMs;  // the file's modification time
};

// Where a record file lies in time. A first picture in a repeated hour is
// placed by the tick counts of a file of the same run whose time is
// unambiguous, else by the file's modification time (its last write).
struct SourcePlace {
    bool known = false;      // false: the local time is not a date
    bool ambiguous = false;  // the local time fell in a repeated hour
    std::int64_t firstUtcMs = 0, lastUtcMs = 0;
};
std::vector<SourcePlace> PlaceSources(std::span<const SourceClock> files);

// The UTC offset of a picture taken at local time `time` and UTC `utcMs`,
// to the quarter hour: "+01:00", "-03:30".
std::string UtcOffsetText(const capture::SystemTime& time, std::int64_t utcMs);

}  // namespace travik::exporting
