// What the player's export dialog offers for the open record file: the
// pictures of a time range, the files of the folder that continue the
// recording (one alarm split into files of 6,000 pictures), and a name for
// the export.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/record_index.h"

namespace travik::player {

// Two files belong to one recording when the next begins within this long
// after the last picture of the one before.
inline constexpr std::int64_t kContinuationMs = 5000;

// The first picture at or after `ms` of local time, the last at or before
// it; clamped to the file.
std::size_t FirstPictureFrom(const capture::RecordIndex& index, std::int64_t localMs);
std::size_t LastPictureTo(const capture::RecordIndex& index, std::int64_t localMs);

// Record files of `path`'s folder that continue its recording, in order.
std::vector<std::string> ContinuingFiles(const std::string& path,
                                         const capture::RecordIndex& index);

// "FOLDER/NAME.mkv" for the whole recording, "FOLDER/NAME_HHMMSS-HHMMSS.mkv"
// for the part from `first` to `last`; `extension` with its dot.
std::string SuggestedExportPath(
    const std::string& recordPath,
    const std::optional<std::pair<capture::SystemTime, capture::SystemTime>>& part,
    const std::string& extension);

}  // namespace travik::player
