// Writes one record file: the header, then for every picture the frame
// record, the JPEG and the record again; the header on disk is brought up to
// date after every 10th picture and when the writer closes. A failing write
// stops the writer: the file is cut back to its last complete picture with a
// header that matches it, and every later write is refused.
//
// The file is created private (0600) and held with an exclusive flock while
// it is open, so that a second writer (another instance sharing the folder)
// or a recovery never works on a file being recorded. Write-back to the disk
// is started every few seconds without waiting for it; closing waits for it
// (fdatasync), so that a close that succeeds means the pictures are on disk.
// With a RecordFlusher both happen on the flusher's thread instead of the
// writer's (HandOverClose), so that a slow disk never holds up the pictures.
//
// One writer is used by one thread at a time (its owner locks around it).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "capture/file_descriptor.h"
#include "capture/record_flusher.h"
#include "capture/record_format.h"

namespace travik::capture {

// Sees every picture a writer has reported written: its file, its number in
// the file and its bytes (diagnostics; the fault soak checks afterwards that
// each one is in its file). Any writer thread calls it; set it before the
// first writer runs, or clear it with nullptr once none runs.
using FrameWrittenObserver = void (*)(void* context, const std::string& path, std::uint32_t index,
                                      ConstBytes picture);
void SetFrameWrittenObserver(FrameWrittenObserver observer, void* context);

// How a writer flushes a file to the disk when it closes: fdatasync unless a
// test puts a failing one in its place (nullptr restores fdatasync). Returns
// 0 or -1 with errno set.
using RecordFlushFunction = int (*)(int fd);
void SetRecordFlushFunction(RecordFlushFunction flush);
// How write-back of a range is started: sync_file_range unless a test puts
// another in its place (nullptr restores it).
using RecordWriteBackFunction = int (*)(int fd, off_t from, off_t length);
void SetRecordWriteBackFunction(RecordWriteBackFunction writeBack);
// The two as the writers and the flusher call them.
int FlushRecordFile(int fd);
int StartRecordWriteBack(int fd, off_t from, off_t length);

// Started write-back: at most once per this many milliseconds of recording.
inline constexpr std::uint32_t kWriteBackIntervalMs = 2000;

// Where a closed writer left its file, so that the same file can be continued
// without indexing it again while it has not changed meanwhile.
struct RecordResumePoint {
    RecordHeader header;
    std::uint32_t frames = 0;
    std::uint64_t end = 0;
};

class RecordFileWriter {
  public:
    // Remembers the path; nothing is opened. `serverAddress` is the dotted
    // address that goes into the header.
    RecordFileWriter(std::string path, std::string serverAddress);
    // Rewrites the header and closes the file.
    ~RecordFileWriter();
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;

    enum class Create {
        kReplace,    // an existing file of that name is emptied
        kExclusive,  // an existing file of that name makes the open fail (EEXIST)
    };
    // A new file whose start and last time are startMs / 1000. A file held
    // by another writer is left as it is and the open fails (EWOULDBLOCK).
    bool OpenNew(std::uint32_t startMs, Create mode = Create::kReplace);
    // Continues an existing record file after its end (an unfinished picture
    // at its end is cut off; damage and pictures are never cut); creates the
    // file as OpenNew does, with the current tick count, when there is none.
    // Fails for a file that is not a record file, and with EWOULDBLOCK for
    // one another writer holds. With `resume` from this file's last writer
    // and the file's size and header unchanged since, it is not indexed again.
    bool OpenAppend(const RecordResumePoint* resume = nullptr);

    bool WriteFrame(ConstBytes picture, std::uint8_t resolution, std::uint8_t quality,
                    std::uint8_t channel, std::uint32_t tickMs, const SystemTime& localTime);
    // The same with the current tick count and local time.
    bool WriteFrameNow(ConstBytes picture, std::uint8_t resolution, std::uint8_t quality,
                       std::uint8_t channel);

    // Rewrites the header, flushes the file to the disk and closes; false
    // when any of that failed (error() says why). Idempotent.
    bool Close();
    // Started write-back goes to `flusher` (which outlives the writer);
    // nullptr starts it on the writer's thread.
    void SetFlusher(RecordFlusher* flusher) { flusher_ = flusher; }
    // Rewrites the header and hands the file to `flusher`, which flushes and
    // closes it. False when the writer had failed already or the header
    // could not be written (error() says why; the caller shows it). Only a
    // file that was sound until here reports its flush failing to `failed`,
    // so that each failure is shown once. The file counts as closed here.
    bool HandOverClose(RecordFlusher& flusher, RecordFlusher::CloseFailed failed);
    // Where this writer's file ends now (valid after Close too).
    RecordResumePoint resumePoint() const { return {header_, frames_, end_}; }
    // The damage the append found in the file it continues (not cut off).
    std::uint64_t damagedBytesFound() const { return damagedFound_; }

    const std::string& path() const { return path_; }
    std::uint32_t frameCount() const { return frames_; }
    bool isOpen() const { return fd_.valid(); }
    // The errno of the failure that stopped the writer, 0 while it is sound.
    int error() const { return error_; }

  private:
    bool RewriteHeader();
    // Cuts the file back to its last complete frame and stops the writer.
    void Fail(int error);
    // Opens `path_` with `flags` and takes the writer's lock; false with
    // error_ set (EWOULDBLOCK: another writer has it).
    bool OpenLocked(int flags);
    void StartWriteBack();

    std::string path_;
    std::string serverAddress_;
    FileDescriptor fd_;
    RecordHeader header_;
    std::uint32_t frames_ = 0;
    std::uint64_t end_ = 0;  // end of the last complete frame
    int error_ = 0;
    std::uint64_t damagedFound_ = 0;
    std::uint64_t writtenBack_ = 0;  // write-back was started up to here
    std::uint32_t writeBackTick_ = 0;
    RecordFlusher* flusher_ = nullptr;
};

}  // namespace travik::capture
