/*
 * Answers the export dialog from a record's index: which pictures bound a local-time range, which
 * later files of the folder carry the recording on, and what to name the export. A picture whose
 * time cannot be converted counts as -1 milliseconds.
 */
#include "export_choice.h"

#include <cstdio>

#include "export_timeline.h"
#include "record_folder.h"

namespace travik::player {
namespace {

std::int64_t LocalMsOf(const capture::IndexedFrame& frame) {
    return exporting::LocalMilliseconds(frame.record.time).value_or(-1);
}

}  // namespace

std::size_t FirstPictureFrom(const capture::RecordIndex& index, std::int64_t localMs) {
    for (std::size_t i = 0; i < index.frames.size(); ++i) {
        if (LocalMsOf(index.frames[i]) >= localMs) {
            return i;
        }
    }
    // No picture at or after the time gives the last picture, so a start past the end still gives
    // a one-picture range; an empty index gives 0.
    return index.frames.empty() ? 0 : index.frames.size() - 1;
}

std::size_t LastPictureTo(const capture::RecordIndex& index, std::int64_t localMs) {
    for (std::size_t i = index.frames.size(); i-- > 0;) {
        const std::int64_t at = LocalMsOf(index.frames[i]);
        // Pictures of unknown time are skipped; if none qualifies, the answer is the first
        // picture.
        if (at >= 0 && at <= localMs) {
            return i;
        }
    }
    return 0;
}

std::vector<std::string> ContinuingFiles(const std::string& path,
                                         const capture::RecordIndex& index) {
    std::vector<std::string> chain;
    if (index.frames.empty()) {
        return chain;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto files = ListRecordFolder(folder);
    std::size_t at = 0;
    while (at < files.size() && files[at].name != name) {
        ++at;
    }
    auto end = exporting::LocalMilliseconds(index.frames.back().record.time);
    // If the file is not in the listing, `at` passes the end and nothing is added. Each next file
    // must be a record file whose first picture is no earlier than the chain's last one and at
    // most kContinuationMs later, e.g. 10:00:00.000 then 10:00:04.000 joins. A file whose last
    // time is unknown ends the chain after it.
    for (++at; at < files.size() && end; ++at) {
        const RecordFileSummary& next = files[at];
        const auto begin =
            next.first ? exporting::LocalMilliseconds(*next.first) : std::optional<std::int64_t>();
        if (!next.recordFile || !begin || *begin < *end || *begin - *end > kContinuationMs) {
            break;
        }
        chain.push_back(next.path);
        end = next.last ? exporting::LocalMilliseconds(*next.last) : std::nullopt;
    }
    return chain;
}

std::string SuggestedExportPath(
    const std::string& recordPath,
    const std::optional<std::pair<capture::SystemTime, capture::SystemTime>>& part,
    const std::string& extension) {
    std::string stem = recordPath;
    const std::size_t slash = stem.rfind('/');
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem.resize(dot);
    }
    if (part) {
        const auto& [a, b] = *part;
        char range[32];
        // Fields are taken modulo 100 to fit the buffer: 9:05:00 to 9:07:30 gives
        // "_090500-090730".
        std::snprintf(range, sizeof range, "_%02u%02u%02u-%02u%02u%02u", a.hour % 100u,
                      a.minute % 100u, a.second % 100u, b.hour % 100u, b.minute % 100u,
                      b.second % 100u);
        stem += range;
    }
    return stem + extension;
}

}  // namespace travik::player
