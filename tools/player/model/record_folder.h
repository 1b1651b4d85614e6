// The record files of a folder with their times, for the player's file list
// and its next/previous file: each file is looked at only at its header, its
// first frame record and the mirrored record at its end, so that a folder of
// long recordings lists at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/record_format.h"
#include "capture/system_time.h"

namespace travik::player {

struct RecordFileSummary {
    std::string path;
    std::string name;
    bool recordFile = false;  // the header is a record header
    std::optional<capture::SystemTime> first;
    std::optional<capture::SystemTime> last;  // nothing when the end is cut
    std::optional<capture::FrameRecord> firstRecord, lastRecord;
    std::optional<std::int64_t> modifiedUtcMs;  // the file's last write
    std::uint32_t headerPictures = 0;
    std::uint64_t bytes = 0;
};

RecordFileSummary SummariseRecordFile(const std::string& path);

// ".vsr" files of `folder`, oldest first: by the moment of the first picture
// (a local time in the hour repeated when summer time ends is placed by the
// tick counts of the same run, else by the file's last write), then by name.
std::vector<RecordFileSummary> ListRecordFolder(const std::string& folder);

// The file after (+1) or before (-1) `path` in its folder's list.
std::optional<std::string> NeighbourFile(const std::string& path, int direction);

}  // namespace travik::player
