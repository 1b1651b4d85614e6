#include "capture/record_index.h"

#include "capture/window_reader.h"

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
    Scanner(int fd, RecordIndex& index, const FrameVisitor& visit, std::stop_token stop)
        : reader_(fd, index.fileSize), index_(index), visit_(visit), stop_(std::move(stop)) {}

    void Run() {
        const std::uint64_t size = index_.fileSize;
        std::uint64_t at = kRecordHeaderSize;
        while (at < size && !stop_.stop_requested()) {
            if (size - at < kFrameRecordSize) {
                index_.cutTailBytes = size - at;  // a record begun and not finished
                return;
            }
            const auto leadBytes = reader_.Get(at, kFrameRecordSize);
            if (!leadBytes) {
                index_.damaged.push_back({at, size - at});
                return;
            }
            const auto record = DecodeFrameRecord(*leadBytes);
            if (record && record->length <= kMaxRecordedPicture) {
                const std::uint64_t end = at + 2 * kFrameRecordSize + record->length;
                // The writer stopped inside this frame, unless a damaged
                // length points past the end while intact frames follow.
                if (end > size && !FindFrame(at + 1)) {
                    index_.cutTailBytes = size - at;
                    return;
                }
                if (end <= size) {
                    if (const auto frame = IntactFrame(at, *record)) {
                        index_.frames.push_back({at, *record});
                        if (visit_) {
                            visit_(index_.frames.size() - 1, index_.frames.back(),
                                   frame->subspan(kFrameRecordSize, record->length));
                        }
                        at = end;
                        continue;
                    }
                }
            }
            const std::optional<std::uint64_t> next = FindFrame(at + 1);
            const std::uint64_t resume = next.value_or(size);
            index_.damaged.push_back({at, resume - at});
            at = resume;
        }
    }

  private:
    // The whole frame at `at` when its trailing record mirrors the leading one.
    std::optional<ConstBytes> IntactFrame(std::uint64_t at, const FrameRecord& record) {
        const auto frame = reader_.Get(at, 2 * kFrameRecordSize + record.length);
        if (!frame || std::memcmp(frame->data(), frame->data() + kFrameRecordSize + record.length,
                                  kFrameRecordSize) != 0) {
            return std::nullopt;
        }
        return frame;
    }

    // Whether an intact frame begins at `at`.
    bool FrameAt(std::uint64_t at) {
        const auto lead = reader_.Get(at, kFrameRecordSize);
        if (!lead) {
            return false;
        }
        const auto record = DecodeFrameRecord(*lead);
        return record && record->length <= kMaxRecordedPicture &&
               at + 2 * kFrameRecordSize + record->length <= index_.fileSize &&
               IntactFrame(at, *record);
    }

    // The first intact frame at or after `from`: the marker sits 12 bytes
    // into a record.
    std::optional<std::uint64_t> FindFrame(std::uint64_t from) {
        std::array<std::uint8_t, 4> marker{};
        PutU32LE(marker, 0, kFrameMarker);
        std::vector<std::uint8_t> chunk(kSearchChunk);
        std::uint64_t pos = from + 12;  // where a marker would sit
        while (pos + marker.size() <= index_.fileSize && !stop_.stop_requested()) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(kSearchChunk, index_.fileSize - pos));
            const auto bytes = reader_.Get(pos, n);
            if (!bytes) {
                return std::nullopt;
            }
            // A copy: looking at candidates moves the reader's window.
            std::copy(bytes->begin(), bytes->end(), chunk.begin());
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

    WindowReader reader_;
    RecordIndex& index_;
    const FrameVisitor& visit_;
    std::stop_token stop_;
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

IndexResult IndexRecordFd(int fd, const FrameVisitor& visit, std::stop_token stop) {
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
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Scanner(fd, result.index, visit, std::move(stop)).Run();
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

IndexResult RecordFile::OpenFirst(const std::string& path, std::stop_token stop) {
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
    result = IndexRecordFd(fd_.get(), {}, std::move(stop));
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
