#include "capture/record_index.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace travik::capture {
namespace {

constexpr std::size_t kSearchChunk = 64 * 1024;

class Scanner {
  public:
    Scanner(int fd, RecordIndex& index) : fd_(fd), index_(index) {}

    void Run() {
        const std::uint64_t size = index_.fileSize;
        std::uint64_t at = kRecordHeaderSize;
        while (at < size) {
            if (size - at < kFrameRecordSize) {
                index_.cutTailBytes = size - at;  // a record begun and not finished
                return;
            }
            std::array<std::uint8_t, kFrameRecordSize> lead{};
            if (!ReadAt(fd_, at, lead)) {
                index_.damaged.push_back({at, size - at});
                return;
            }
            const auto record = DecodeFrameRecord(lead);
            if (record && record->length <= kMaxRecordedPicture) {
                const std::uint64_t end = at + 2 * kFrameRecordSize + record->length;
                // The writer stopped inside this frame, unless a damaged
                // length points past the end while intact frames follow.
                if (end > size && !FindFrame(at + 1)) {
                    index_.cutTailBytes = size - at;
                    return;
                }
                if (end <= size && TrailerMatches(at, *record, lead)) {
                    index_.frames.push_back({at, *record});
                    at = end;
                    continue;
                }
            }
            const std::optional<std::uint64_t> next = FindFrame(at + 1);
            const std::uint64_t resume = next.value_or(size);
            index_.damaged.push_back({at, resume - at});
            at = resume;
        }
    }

  private:
    bool TrailerMatches(std::uint64_t at, const FrameRecord& record, ConstBytes lead) {
        std::array<std::uint8_t, kFrameRecordSize> trail{};
        return ReadAt(fd_, at + kFrameRecordSize + record.length, trail) &&
               std::memcmp(trail.data(), lead.data(), kFrameRecordSize) == 0;
    }

    // Whether an intact frame begins at `at`.
    bool FrameAt(std::uint64_t at) {
        std::array<std::uint8_t, kFrameRecordSize> lead{};
        if (at + kFrameRecordSize > index_.fileSize || !ReadAt(fd_, at, lead)) {
            return false;
        }
        const auto record = DecodeFrameRecord(lead);
        return record && record->length <= kMaxRecordedPicture &&
               at + 2 * kFrameRecordSize + record->length <= index_.fileSize &&
               TrailerMatches(at, *record, lead);
    }

    // The first intact frame at or after `from`: the marker sits 12 bytes
    // into a record.
    std::optional<std::uint64_t> FindFrame(std::uint64_t from) {
        std::array<std::uint8_t, 4> marker{};
        PutU32LE(marker, 0, kFrameMarker);
        std::vector<std::uint8_t> chunk(kSearchChunk);
        std::uint64_t pos = from + 12;  // where a marker would sit
        while (pos + marker.size() <= index_.fileSize) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(kSearchChunk, index_.fileSize - pos));
            if (!ReadAt(fd_, pos, Bytes(chunk.data(), n))) {
                return std::nullopt;
            }
            const auto end = chunk.begin() + static_cast<std::ptrdiff_t>(n);
            for (auto it = std::search(chunk.begin(), end, marker.begin(), marker.end()); it != end;
                 it = std::search(it + 1, end, marker.begin(), marker.end())) {
                const std::uint64_t start =
                    pos + static_cast<std::uint64_t>(it - chunk.begin()) - 12;
                if (FrameAt(start)) {
                    return start;
                }
            }
            if (n < marker.size()) {
                break;
            }
            pos += n - (marker.size() - 1);  // a marker may straddle two chunks
        }
        return std::nullopt;
    }

    int fd_;
    RecordIndex& index_;
};

}  // namespace

std::uint64_t RecordIndex::GoodEnd() const {
    return frames.empty() ? kRecordHeaderSize : frames.back().End();
}

std::uint64_t RecordIndex::DamagedBytes() const {
    std::uint64_t total = 0;
    for (const auto& range : damaged) {
        total += range.length;
    }
    return total;
}

bool RecordIndex::HeaderAgrees() const {
    if (header.frameCount != frames.size()) {
        return false;
    }
    return frames.empty() || header.lastSeconds == frames.back().record.tickMs / 1000;
}

IndexResult IndexRecordFd(int fd) {
    IndexResult result;
    const std::int64_t size = FileSize(fd);
    if (size < 0) {
        result.error = IndexError::kCannotOpen;
        result.sysError = errno;
        return result;
    }
    result.index.fileSize = static_cast<std::uint64_t>(size);
    std::array<std::uint8_t, kRecordHeaderSize> bytes{};
    if (result.index.fileSize < kRecordHeaderSize || !ReadAt(fd, 0, bytes)) {
        result.error = result.index.fileSize < kRecordHeaderSize || errno == 0
                           ? IndexError::kNotRecordFile
                           : IndexError::kCannotOpen;
        result.sysError = errno;
        return result;
    }
    result.index.header = *DecodeRecordHeader(bytes);
    if (!result.index.header.IsRecordFile()) {
        result.error = IndexError::kNotRecordFile;
        return result;
    }
    // The records lie a picture apart all through the file: read one by one
    // from a cold disk they cost a seek each, while the whole file streams
    // into the page cache at the disk's pace when asked for at once (and
    // costs next to nothing when it is there already).
    ::readahead(fd, 0, static_cast<std::size_t>(result.index.fileSize));
    Scanner(fd, result.index).Run();
    return result;
}

IndexResult RecordFile::Open(const std::string& path) {
    path_ = path;
    index_ = RecordIndex{};
    fd_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.valid()) {
        IndexResult result;
        result.error = IndexError::kCannotOpen;
        result.sysError = errno;
        return result;
    }
    IndexResult result = IndexRecordFd(fd_.get());
    if (result.ok()) {
        index_ = result.index;
    } else {
        fd_.Close();
    }
    return result;
}

IndexResult RecordFile::OpenFirst(const std::string& path) {
    path_ = path;
    index_ = RecordIndex{};
    fd_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    IndexResult result;
    if (!fd_.valid()) {
        result.error = IndexError::kCannotOpen;
        result.sysError = errno;
        return result;
    }
    const std::int64_t size = FileSize(fd_.get());
    std::array<std::uint8_t, kRecordHeaderSize> header{};
    std::array<std::uint8_t, kFrameRecordSize> lead{}, trail{};
    if (size >= static_cast<std::int64_t>(kRecordHeaderSize + 2 * kFrameRecordSize) &&
        ReadAt(fd_.get(), 0, header) && DecodeRecordHeader(header)->IsRecordFile() &&
        ReadAt(fd_.get(), kRecordHeaderSize, lead)) {
        const auto record = DecodeFrameRecord(lead);
        const std::uint64_t end =
            record ? kRecordHeaderSize + 2 * kFrameRecordSize + record->length : 0;
        if (record && record->length <= kMaxRecordedPicture &&
            end <= static_cast<std::uint64_t>(size) &&
            ReadAt(fd_.get(), end - kFrameRecordSize, trail) && trail == lead) {
            result.index.header = *DecodeRecordHeader(header);
            result.index.fileSize = static_cast<std::uint64_t>(size);
            result.index.frames.push_back({kRecordHeaderSize, *record});
            index_ = result.index;
            return result;
        }
    }
    result = IndexRecordFd(fd_.get());
    if (result.ok()) {
        index_ = result.index;
    } else {
        fd_.Close();
    }
    return result;
}

FileDescriptor RecordFile::Duplicate() const {
    return FileDescriptor(fd_.valid() ? ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0) : -1);
}

bool RecordFile::ReadPicture(std::size_t i, std::vector<std::uint8_t>& out) const {
    if (!fd_.valid() || i >= index_.frames.size()) {
        return false;
    }
    const IndexedFrame& frame = index_.frames[i];
    out.resize(frame.record.length);
    return ReadAt(fd_.get(), frame.PictureOffset(), out);
}

std::string DescribeIndexError(const IndexResult& result) {
    switch (result.error) {
        case IndexError::kNone:
            return "";
        case IndexError::kCannotOpen:
            return std::string("the file can't be read: ") + std::strerror(result.sysError);
        case IndexError::kNotRecordFile:
            return "this is not a record file, or its header is damaged";
    }
    return "";
}

}  // namespace travik::capture
