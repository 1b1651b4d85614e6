#include "record_folder.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <array>

#include "capture/file_descriptor.h"
#include "capture/record_format.h"
#include "capture/record_names.h"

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
    if (size < static_cast<std::int64_t>(kRecordHeaderSize) ||
        !capture::ReadAt(fd.get(), 0, header)) {
        return s;
    }
    s.bytes = static_cast<std::uint64_t>(size);
    const auto h = capture::DecodeRecordHeader(header);
    s.recordFile = h->IsRecordFile();
    s.headerPictures = h->frameCount;
    std::array<std::uint8_t, kFrameRecordSize> record{};
    if (s.bytes >= kRecordHeaderSize + 2 * kFrameRecordSize) {
        if (capture::ReadAt(fd.get(), kRecordHeaderSize, record)) {
            if (const auto r = capture::DecodeFrameRecord(record)) {
                s.first = r->time;
            }
        }
        if (capture::ReadAt(fd.get(), s.bytes - kFrameRecordSize, record)) {
            if (const auto r = capture::DecodeFrameRecord(record)) {
                s.last = r->time;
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
    const auto key = [](const RecordFileSummary& s) {
        return std::make_pair(s.first ? capture::LocalSeconds(*s.first) : -1, s.name);
    };
    std::sort(files.begin(), files.end(),
              [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return files;
}

std::optional<std::string> NeighbourFile(const std::string& path, int direction) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const auto files = ListRecordFolder(folder);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].name != name) {
            continue;
        }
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
