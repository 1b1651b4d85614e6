// The whole check of a record file: the index (every frame record and its
// mirror), then every picture's JPEG markers, the frame numbers and the
// local times. What vsrtool's verify reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/record_index.h"

namespace travik::capture {

struct FrameProblem {
    std::size_t frame = 0;  // position in the index
    std::uint64_t offset = 0;
    std::string what;
};

struct VerifyReport {
    IndexResult scan;
    std::vector<FrameProblem> problems;
    std::uint64_t bytesRead = 0;
    bool Sound() const { return scan.ok() && scan.index.Sound() && problems.empty(); }
};

// Reads the whole file once more after indexing it.
VerifyReport VerifyRecordFile(const std::string& path);

// A pause in the recording: consecutive pictures further apart than
// `thresholdMs` by their tick counts.
struct TimeGap {
    std::size_t afterFrame = 0;
    std::uint32_t milliseconds = 0;
};
std::vector<TimeGap> FindTimeGaps(const RecordIndex& index, std::uint32_t thresholdMs);

// "2003-11-25 02:57:17.345".
std::string FormatLocalTime(const SystemTime& time);

}  // namespace travik::capture
