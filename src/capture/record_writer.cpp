#include "capture/record_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include "capture/record_index.h"
#include "platform/clock.h"

namespace travik::capture {
namespace {

FrameWrittenObserver g_frameWritten = nullptr;
void* g_frameWrittenContext = nullptr;
std::atomic<RecordFlushFunction> g_flush{nullptr};
std::atomic<RecordWriteBackFunction> g_writeBack{nullptr};

// Makes a new file's name durable: without it a power cut can lose the
// whole file although its data reached the disk.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());  // best effort: some file systems refuse it for folders
    }
}

}  // namespace

void SetFrameWrittenObserver(FrameWrittenObserver observer, void* context) {
    g_frameWrittenContext = context;
    g_frameWritten = observer;
}

void SetRecordFlushFunction(RecordFlushFunction flush) {
    g_flush = flush;
}

void SetRecordWriteBackFunction(RecordWriteBackFunction writeBack) {
    g_writeBack = writeBack;
}

int FlushRecordFile(int fd) {
    const RecordFlushFunction flush = g_flush.load();
    return flush != nullptr ? flush(fd) : ::fdatasync(fd);
}

int StartRecordWriteBack(int fd, off_t from, off_t length) {
    const RecordWriteBackFunction writeBack = g_writeBack.load();
    return writeBack != nullptr ? writeBack(fd, from, length)
                                : ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
}

RecordFileWriter::RecordFileWriter(std::string path, std::string serverAddress)
    : path_(std::move(path)), serverAddress_(std::move(serverAddress)) {}

RecordFileWriter::~RecordFileWriter() {
    Close();
}

bool RecordFileWriter::OpenLocked(int flags) {
    fd_ = FileDescriptor(::open(path_.c_str(), flags | O_CLOEXEC, 0600));
    if (!fd_.valid()) {
        error_ = errno;
        return false;
    }
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EINTR ? EWOULDBLOCK : errno;
        fd_.Close();
        return false;
    }
    return true;
}

bool RecordFileWriter::OpenNew(std::uint32_t startMs, Create mode) {
    Close();
    error_ = 0;
    damagedFound_ = 0;
    // Emptied only once the lock is held: another writer's file stays whole.
    if (!OpenLocked(O_RDWR | O_CREAT | (mode == Create::kExclusive ? O_EXCL : 0))) {
        return false;
    }
    header_ = RecordHeader{};
    header_.startSeconds = header_.lastSeconds = startMs / 1000;
    std::array<std::uint8_t, kRecordHeaderSize> bytes{};
    EncodeRecordHeader(header_, bytes);
    if ((mode == Create::kReplace && ::ftruncate(fd_.get(), 0) != 0) ||
        !WriteAt(fd_.get(), 0, bytes)) {
        error_ = errno != 0 ? errno : EIO;
        fd_.Close();
        return false;
    }
    SyncFolderOf(path_);
    frames_ = 0;
    end_ = kRecordHeaderSize;
    writtenBack_ = 0;
    writeBackTick_ = platform::GetTickCount();
    // The address reaches the file with the first rewrite of the header.
    header_.serverAddress = PackServerAddress(serverAddress_);
    return true;
}

bool RecordFileWriter::OpenAppend(const RecordResumePoint* resume) {
    Close();
    error_ = 0;
    damagedFound_ = 0;
    if (!OpenLocked(O_RDWR)) {
        if (error_ != ENOENT) {
            return false;
        }
        return OpenNew(platform::GetTickCount(), Create::kExclusive);
    }
    writtenBack_ = 0;
    writeBackTick_ = platform::GetTickCount();
    if (resume != nullptr && resume->end >= kRecordHeaderSize &&
        FileSize(fd_.get()) == static_cast<std::int64_t>(resume->end)) {
        // Unchanged since this file's last writer closed it: its header on
        // disk is the one that writer left.
        std::array<std::uint8_t, kRecordHeaderSize> expected{}, found{};
        EncodeRecordHeader(resume->header, expected);
        if (ReadAt(fd_.get(), 0, found) && found == expected) {
            header_ = resume->header;
            frames_ = resume->frames;
            end_ = resume->end;
            return true;
        }
    }
    const IndexResult scan = IndexRecordFd(fd_.get());
    if (!scan.ok()) {
        error_ = scan.error == IndexError::kNotRecordFile ? EINVAL : scan.sysError;
        fd_.Close();
        return false;
    }
    header_ = scan.index.header;
    frames_ = static_cast<std::uint32_t>(scan.index.frames.size());
    damagedFound_ = scan.index.DamagedBytes();
    // New pictures follow the file's end with only an unfinished picture of
    // a writer that was killed cut off (it would hide every picture after
    // it); damaged stretches stay for a recovery by hand.
    end_ = scan.index.KeptEnd();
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
    StartWriteBack();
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

void RecordFileWriter::StartWriteBack() {
    const std::uint32_t now = platform::GetTickCount();
    if (now - writeBackTick_ < kWriteBackIntervalMs) {
        return;
    }
    writeBackTick_ = now;
    // Only started: the disk works while the pictures go on; Close waits.
    // The header is rewritten in place and goes along.
    const std::uint64_t from = std::max<std::uint64_t>(writtenBack_, kRecordHeaderSize);
    const off_t length = static_cast<off_t>(end_ > from ? end_ - from : 0);
    if (flusher_ == nullptr) {
        StartRecordWriteBack(fd_.get(), 0, kRecordHeaderSize);
        if (length > 0) {
            StartRecordWriteBack(fd_.get(), static_cast<off_t>(from), length);
        }
        writtenBack_ = end_;
        return;
    }
    // The flusher gets a descriptor of its own: this one may close first.
    FileDescriptor copy(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (copy.valid() && flusher_->StartWriteBack(std::move(copy), kRecordHeaderSize,
                                                 static_cast<off_t>(from), length)) {
        writtenBack_ = end_;
    }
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
    int error = 0;
    if (error_ == 0 && !RewriteHeader()) {
        error = errno != 0 ? errno : EIO;
    }
    // Also after a failure: what was written stays as much as it can.
    if (FlushRecordFile(fd_.get()) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    const int closeError = fd_.Close();
    if (error == 0) {
        error = closeError;
    }
    if (error_ == 0 && error != 0) {
        error_ = error;
    }
    return error_ == 0;
}

bool RecordFileWriter::HandOverClose(RecordFlusher& flusher, RecordFlusher::CloseFailed failed) {
    if (!fd_.valid()) {
        return error_ == 0;
    }
    if (error_ == 0 && !RewriteHeader()) {
        error_ = errno != 0 ? errno : EIO;
    }
    // Flushed also after a failure (what was written stays as much as it
    // can), but reported only for a file that was sound: the failure that
    // stopped it has been shown already.
    flusher.Close(std::move(fd_), path_, error_ == 0 ? std::move(failed) : nullptr);
    return error_ == 0;
}

}  // namespace travik::capture
