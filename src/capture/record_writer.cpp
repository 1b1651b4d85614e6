#include "capture/record_writer.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "capture/record_index.h"
#include "platform/clock.h"

namespace travik::capture {
namespace {

FrameWrittenObserver g_frameWritten = nullptr;
void* g_frameWrittenContext = nullptr;

}  // namespace

void SetFrameWrittenObserver(FrameWrittenObserver observer, void* context) {
    g_frameWrittenContext = context;
    g_frameWritten = observer;
}

RecordFileWriter::RecordFileWriter(std::string path, std::string serverAddress)
    : path_(std::move(path)), serverAddress_(std::move(serverAddress)) {}

RecordFileWriter::~RecordFileWriter() {
    Close();
}

bool RecordFileWriter::OpenNew(std::uint32_t startMs, Create mode) {
    Close();
    error_ = 0;
    const int flags =
        O_RDWR | O_CREAT | O_CLOEXEC | (mode == Create::kExclusive ? O_EXCL : O_TRUNC);
    fd_ = FileDescriptor(::open(path_.c_str(), flags, 0644));
    if (!fd_.valid()) {
        error_ = errno;
        return false;
    }
    header_ = RecordHeader{};
    header_.startSeconds = header_.lastSeconds = startMs / 1000;
    std::array<std::uint8_t, kRecordHeaderSize> bytes{};
    EncodeRecordHeader(header_, bytes);
    if (!WriteAt(fd_.get(), 0, bytes)) {
        error_ = errno;
        fd_.Close();
        return false;
    }
    frames_ = 0;
    end_ = kRecordHeaderSize;
    // The address reaches the file with the first rewrite of the header.
    header_.serverAddress = PackServerAddress(serverAddress_);
    return true;
}

bool RecordFileWriter::OpenAppend() {
    Close();
    error_ = 0;
    fd_ = FileDescriptor(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd_.valid()) {
        if (errno != ENOENT) {
            error_ = errno;
            return false;
        }
        return OpenNew(platform::GetTickCount(), Create::kExclusive);
    }
    const IndexResult scan = IndexRecordFd(fd_.get());
    if (!scan.ok()) {
        error_ = scan.error == IndexError::kNotRecordFile ? EINVAL : scan.sysError;
        fd_.Close();
        return false;
    }
    header_ = scan.index.header;
    frames_ = static_cast<std::uint32_t>(scan.index.frames.size());
    end_ = scan.index.GoodEnd();
    // New pictures follow the last complete one: an unfinished picture of a
    // writer that was killed would otherwise hide every picture after it.
    if (end_ != scan.index.fileSize && ::ftruncate(fd_.get(), static_cast<off_t>(end_)) != 0) {
        error_ = errno;
        fd_.Close();
        return false;
    }
    header_.frameCount = frames_;
    if (!scan.index.frames.empty()) {
        header_.lastSeconds = scan.index.frames.back().record.tickMs / 1000;
    }
    return true;
}

bool RecordFileWriter::WriteFrame(ConstBytes picture, std::uint8_t resolution, std::uint8_t quality,
                                  std::uint8_t channel, std::uint32_t tickMs,
                                  const SystemTime& localTime) {
    if (!fd_.valid() || error_ != 0) {
        return false;
    }
    if (picture.size() > kMaxRecordedPicture) {
        return false;  // no reader would take it; the file stays sound
    }
    FrameRecord record;
    record.index = frames_;
    record.tickMs = tickMs;
    record.length = static_cast<std::uint32_t>(picture.size());
    record.resolution = resolution;
    record.quality = quality;
    record.channel = channel;
    record.time = localTime;
    std::array<std::uint8_t, kFrameRecordSize> bytes{};
    EncodeFrameRecord(record, bytes);

    // Record, picture, record in one call; a short write carries on.
    iovec parts[3] = {{bytes.data(), bytes.size()},
                      {const_cast<std::uint8_t*>(picture.data()), picture.size()},
                      {bytes.data(), bytes.size()}};
    const std::uint64_t total = 2 * kFrameRecordSize + picture.size();
    std::uint64_t written = 0;
    while (written < total) {
        const ssize_t n = ::pwritev(fd_.get(), parts, 3, static_cast<off_t>(end_ + written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail(n == 0 ? ENOSPC : errno);
            return false;
        }
        written += static_cast<std::uint64_t>(n);
        // Drop what went out from the front of the three parts.
        std::size_t skip = static_cast<std::size_t>(n);
        for (auto& part : parts) {
            const std::size_t take = std::min(skip, part.iov_len);
            part.iov_base = static_cast<std::uint8_t*>(part.iov_base) + take;
            part.iov_len -= take;
            skip -= take;
        }
    }
    end_ += total;
    ++frames_;
    header_.frameCount = frames_;
    header_.lastSeconds = tickMs / 1000;
    if (frames_ % kHeaderRewriteInterval == 0 && !RewriteHeader()) {
        Fail(errno);
        return false;
    }
    if (g_frameWritten != nullptr) {
        g_frameWritten(g_frameWrittenContext, path_, record.index, picture);
    }
    return true;
}

bool RecordFileWriter::WriteFrameNow(ConstBytes picture, std::uint8_t resolution,
                                     std::uint8_t quality, std::uint8_t channel) {
    return WriteFrame(picture, resolution, quality, channel, platform::GetTickCount(),
                      LocalTimeNow());
}

bool RecordFileWriter::RewriteHeader() {
    std::array<std::uint8_t, kRecordHeaderSize> bytes{};
    EncodeRecordHeader(header_, bytes);
    return WriteAt(fd_.get(), 0, bytes);
}

void RecordFileWriter::Fail(int error) {
    error_ = error != 0 ? error : EIO;
    // Best effort: on a dead disk these fail too, and the reader then finds
    // the complete pictures by their records.
    if (::ftruncate(fd_.get(), static_cast<off_t>(end_)) == 0) {
        RewriteHeader();
    }
}

bool RecordFileWriter::Close() {
    if (!fd_.valid()) {
        return error_ == 0;
    }
    const bool headerOk = error_ != 0 || RewriteHeader();
    const int closeError = fd_.Close();
    if (error_ == 0 && (!headerOk || closeError != 0)) {
        error_ = closeError != 0 ? closeError : EIO;
    }
    return error_ == 0;
}

}  // namespace travik::capture
