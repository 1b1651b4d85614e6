/*
 * Lists a folder's ".vsr" files with summaries read only from fixed offsets: the header, the frame
 * record right after it, and the frame record at the very end. ListRecordFolder places each file
 * in UTC with exporting::PlaceSources from those records and the file's write time. It sorts files
 * without a placed moment first, then orders by moment and finally by name. NeighbourFile lists
 * the folder again on each call and steps within that order.
 */
#include "record_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>

#include "capture/file_descriptor.h"
#include "capture/record_format.h"
#include "capture/record_names.h"
#include "export_timeline.h"

namespace travik::player {

using capture::kFrameRecordSize;
using capture::kRecordHeaderSize;

RecordFileSummary SummariseRecordFile(const std::string& path) {
    RecordFileSummary s;
    s.path = path;
    s.name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    capture::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const std::int64_t size = fd.valid() ? capture::FileSize(fd.get()) : -1;
    std::array<std::uint8_t, kRecordHeaderSize> header{};
    // A file that cannot be opened, is shorter than a header, or cannot be read keeps only its
    // path and name, with bytes 0 and recordFile false.
    if (size < static_cast<std::int64_t>(kRecordHeaderSize) ||
        !capture::ReadAt(fd.get(), 0, header)) {
        return s;
    }
    s.bytes = static_cast<std::uint64_t>(size);
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0) {
        // Seconds and nanoseconds are combined into milliseconds, e.g. 12 s and 345,678,901 ns
        // give 12,345 ms.
        s.modifiedUtcMs =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    }
    const auto h = capture::DecodeRecordHeader(header);
    s.recordFile = h->IsRecordFile();
    s.headerPictures = h->frameCount;
    std::array<std::uint8_t, kFrameRecordSize> record{};
    // The file must hold a header and two frame records: the first picture's and the one mirrored
    // at the end.
    if (s.bytes >= kRecordHeaderSize + 2 * kFrameRecordSize) {
        if (capture::ReadAt(fd.get(), kRecordHeaderSize, record)) {
            if (const auto r = capture::DecodeFrameRecord(record)) {
                s.first = r->time;
                s.firstRecord = *r;
            }
        }
        // A cut file's last bytes do not decode as a frame record, so `last` stays empty.
        if (capture::ReadAt(fd.get(), s.bytes - kFrameRecordSize, record)) {
            if (const auto r = capture::DecodeFrameRecord(record)) {
                s.last = r->time;
                s.lastRecord = *r;
            }
        }
    }
    return s;
}

std::vector<RecordFileSummary> ListRecordFolder(const std::string& folder) {
    std::vector<RecordFileSummary> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vsr") == 0) {
            files.push_back(SummariseRecordFile(capture::InFolder(folder, name)));
        }
    }
    ::closedir(dir);
    // Local times repeat when summer time ends: files are placed in UTC the
    // way the export places them.
    std::vector<exporting::SourceClock> clocks;
    std::vector<std::size_t> clocked;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].firstRecord) {
            // When the end record is missing, the first record also stands in as the last.
            clocks.push_back({*files[i].firstRecord,
                              files[i].lastRecord.value_or(*files[i].firstRecord),
                              files[i].modifiedUtcMs});
            clocked.push_back(i);
        }
    }
    // places[k] belongs to clocks[k]; clocked[k] maps it back to its entry in `files`.
    const auto places = exporting::PlaceSources(clocks);
    std::vector<std::optional<std::int64_t>> moment(files.size());
    for (std::size_t k = 0; k < clocked.size(); ++k) {
        if (places[k].known) {
            moment[clocked[k]] = places[k].firstUtcMs;
        }
    }
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // A file with no placed moment sorts as the smallest time, ahead of every dated file, and
        // by name among the others like it.
        const std::int64_t ma = moment[a].value_or(std::numeric_limits<std::int64_t>::min());
        const std::int64_t mb = moment[b].value_or(std::numeric_limits<std::int64_t>::min());
        return ma != mb ? ma < mb : files[a].name < files[b].name;
    });
    std::vector<RecordFileSummary> sorted;
    sorted.reserve(files.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(files[i]));
    }
    files = std::move(sorted);
    return files;
}

std::optional<std::string> NeighbourFile(const std::string& path, int direction) {
    const std::size_t slash = path.rfind('/');
    // The folder keeps its trailing slash; a bare name means the current directory.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const auto files = ListRecordFolder(folder);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].name != name) {
            continue;
        }
        // At either end of the list, and for a name not found in it, there is no neighbour.
        if (direction > 0 && i + 1 < files.size()) {
            return files[i + 1].path;
        }
        if (direction < 0 && i > 0) {
            return files[i - 1].path;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace travik::player
