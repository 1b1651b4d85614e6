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
            if (size - at >= kFrameRecordSize) {
                const auto leadBytes = reader_.Get(at, kFrameRecordSize);
                if (!leadBytes) {
                    index_.damaged.push_back({at, size - at});
                    return;
                }
                const auto record = DecodeFrameRecord(*leadBytes);
                if (record && record->length <= kMaxRecordedPicture &&
                    at + 2 * kFrameRecordSize + record->length <= size) {
                    if (const auto frame = IntactFrame(at, *record)) {
                        index_.frames.push_back({at, *record});
                        if (visit_) {
                            visit_(index_.frames.size() - 1, index_.frames.back(),
                                   frame->subspan(kFrameRecordSize, record->length));
                        }
                        at += 2 * kFrameRecordSize + record->length;
                        continue;
                    }
                }
            }
            at = Repair(at);
        }
    }

  private:
    // The stretch from `at` up to the next intact frame (or the end) holds no
    // frame whose two records agree. Pictures in it whose one record is
    // spoilt are rebuilt from the other copy: walking backwards from the
    // intact frame by the trailing records, forwards by the leading ones.
    // What is left is damage, or at the end of the file the unfinished
    // picture of a writer that stopped. Returns where the walk goes on.
    std::uint64_t Repair(std::uint64_t at) {
        const std::uint64_t size = index_.fileSize;
        const std::uint64_t limit = FindFrame(at + 1).value_or(size);
        if (stop_.stop_requested()) {
            return size;  // the search was cut short: no walk back from a false end
        }

        std::vector<IndexedFrame> backwards;
        std::uint64_t end = limit;
        while (end - at >= 2 * kFrameRecordSize) {
            const auto trail = reader_.Get(end - kFrameRecordSize, kFrameRecordSize);
            const auto record = trail ? DecodeFrameRecord(*trail) : std::nullopt;
            if (!record || record->length > kMaxRecordedPicture ||
                record->length > end - at - 2 * kFrameRecordSize) {
                break;
            }
            const std::uint64_t start = end - 2 * kFrameRecordSize - record->length;
            if (!PictureAt(start, *record)) {
                break;
            }
            backwards.push_back({start, *record});
            end = start;
        }

        std::uint64_t pos = at;
        while (end - pos >= 2 * kFrameRecordSize) {
            const auto lead = reader_.Get(pos, kFrameRecordSize);
            const auto record = lead ? DecodeFrameRecord(*lead) : std::nullopt;
            if (!record || record->length > kMaxRecordedPicture ||
                record->length > end - pos - 2 * kFrameRecordSize || !PictureAt(pos, *record)) {
                break;
            }
            const auto trail =
                reader_.Get(pos + kFrameRecordSize + record->length, kFrameRecordSize);
            const auto trailRecord = trail ? DecodeFrameRecord(*trail) : std::nullopt;
            const std::uint32_t length = record->length;
            if (trailRecord && trailRecord->length == length) {
                TakeBetterCopy(pos, record, *trailRecord);
            } else {
                Rebuilt({pos, *record}, pos + kFrameRecordSize + length);
            }
            pos += 2 * kFrameRecordSize + length;
        }

        if (pos < end) {
            if (limit == size && backwards.empty() && Unfinished(pos)) {
                index_.cutTailBytes = size - pos;
            } else {
                index_.damaged.push_back({pos, end - pos});
            }
        }
        for (std::size_t k = backwards.size(); k-- > 0;) {
            const IndexedFrame& frame = backwards[k];
            const auto lead = reader_.Get(frame.offset, kFrameRecordSize);
            const auto leadRecord = lead ? DecodeFrameRecord(*lead) : std::nullopt;
            TakeBetterCopy(frame.offset, leadRecord, frame.record);
        }
        return limit;
    }

    // Takes the frame at `offset` whose trailing record is readable (and
    // its picture whole); `lead` is its leading record when that is readable
    // too. Of two readable copies that differ, the one that fits its place
    // better is taken, the trailing one on a tie. Only what lies before the
    // frame decides, so that a frame is read the same whichever way the
    // walk reached it.
    void TakeBetterCopy(std::uint64_t offset, const std::optional<FrameRecord>& lead,
                        const FrameRecord& trail) {
        if (lead && lead->length == trail.length && Fits(*lead) > Fits(trail)) {
            Rebuilt({offset, *lead}, offset + kFrameRecordSize + lead->length);
        } else {
            Rebuilt({offset, trail}, offset);
        }
    }

    // How well a frame record fits the next place in the index: its frame
    // number, and its tick count not before the previous frame's (modulo
    // 2^32).
    int Fits(const FrameRecord& r) const {
        int score = r.index == index_.frames.size() ? 1 : 0;
        if (!index_.frames.empty() &&
            static_cast<std::int32_t>(r.tickMs - index_.frames.back().record.tickMs) >= 0) {
            ++score;
        }
        return score;
    }

    // Whether the bytes at `pos` begin a picture the writer did not finish:
    // too short for a record, or a readable record whose picture runs past
    // the end of the file.
    bool Unfinished(std::uint64_t pos) {
        const std::uint64_t size = index_.fileSize;
        if (size - pos < kFrameRecordSize) {
            return true;
        }
        const auto lead = reader_.Get(pos, kFrameRecordSize);
        const auto record = lead ? DecodeFrameRecord(*lead) : std::nullopt;
        return record && record->length <= kMaxRecordedPicture &&
               pos + 2 * kFrameRecordSize + record->length > size;
    }

    // Whether the frame at `start` described by `record` holds a JPEG
    // picture: its start-of-image marker first, its end-of-image marker last
    // (zero padding allowed), so that a stray record length is not believed.
    bool PictureAt(std::uint64_t start, const FrameRecord& record) {
        if (record.length < 4) {
            return false;
        }
        const auto picture = reader_.Get(start + kFrameRecordSize, record.length);
        if (!picture || (*picture)[0] != 0xFF || (*picture)[1] != 0xD8) {
            return false;
        }
        std::size_t last = picture->size();
        while (last > 4 && (*picture)[last - 1] == 0x00) {
            --last;
        }
        return (*picture)[last - 2] == 0xFF && (*picture)[last - 1] == 0xD9;
    }

    // Takes a frame rebuilt from one of its records; `spoilt` is where the
    // other one lies.
    void Rebuilt(const IndexedFrame& frame, std::uint64_t spoilt) {
        index_.frames.push_back(frame);
        index_.repaired.push_back({spoilt, kFrameRecordSize});
        if (visit_) {
            if (const auto bytes = reader_.Get(frame.PictureOffset(), frame.record.length)) {
                visit_(index_.frames.size() - 1, index_.frames.back(), *bytes);
            }
        }
    }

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

std::uint64_t RecordIndex::KeptEnd() const {
    return fileSize - cutTailBytes;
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
