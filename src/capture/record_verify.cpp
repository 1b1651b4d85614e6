/*
 * Checks a record file in one read. The file is opened read-only and IndexRecordFd walks its
 * frames, calling back with each picture. The callback adds a problem for bad JPEG markers, a
 * frame number that differs from its position, or a local time outside plain ranges. FindTimeGaps
 * and FormatLocalTime work on an index or time already read.
 */
#include "capture/record_verify.h"

#include <fcntl.h>

#include <cstdio>

#include "capture/file_descriptor.h"
#include "capture/jpeg_markers.h"

namespace travik::capture {
namespace {

bool PlausibleTime(const SystemTime& t) {
    // Only ranges are checked, not the calendar: day 31 passes in any month.
    return t.year >= 1970 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
           t.dayOfWeek <= 6 && t.hour <= 23 && t.minute <= 59 && t.second <= 59 &&
           t.milliseconds <= 999;
}

}  // namespace

VerifyReport VerifyRecordFile(const std::string& path) {
    VerifyReport report;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        report.scan.error = IndexError::kCannotOpen;
        report.scan.sysError = errno;
        return report;
    }
    // One pass: the pictures are checked as the index walks past them.
    report.scan =
        IndexRecordFd(fd.get(), [&](std::size_t i, const IndexedFrame& frame, ConstBytes picture) {
            // Each problem keeps the frame's position in the index and its file offset, so a
            // report can point into the file.
            const auto problem = [&](std::string what) {
                report.problems.push_back({i, frame.offset, std::move(what)});
            };
            report.bytesRead += picture.size();
            if (std::string jpeg = CheckJpegMarkers(picture); !jpeg.empty()) {
                problem("JPEG: " + jpeg);
            }
            // A frame at position 5 numbered 7 gives "frame number 7 where 5 was due".
            if (frame.record.index != i) {
                problem("frame number " + std::to_string(frame.record.index) + " where " +
                        std::to_string(i) + " was due");
            }
            if (!PlausibleTime(frame.record.time)) {
                problem("local time is not a date");
            }
        });
    return report;
}

std::vector<TimeGap> FindTimeGaps(const RecordIndex& index, std::uint32_t thresholdMs) {
    std::vector<TimeGap> gaps;
    for (std::size_t i = 1; i < index.frames.size(); ++i) {
        // Tick counts wrap after 49.7 days: the difference is taken modulo 2^32.
        const std::uint32_t delta =
            index.frames[i].record.tickMs - index.frames[i - 1].record.tickMs;
        // After a wrap, ticks 4294967000 then 500 give a delta of 796. A tick that went back, 1000
        // then 900, gives 4294967196, which is negative as int32, so it is not a gap.
        if (delta > thresholdMs && static_cast<std::int32_t>(delta) > 0) {
            gaps.push_back({i - 1, delta});
        }
    }
    return gaps;
}

std::string FormatLocalTime(const SystemTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.milliseconds % 1000u);
    return text;
}

}  // namespace travik::capture
