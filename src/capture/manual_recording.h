// The manual recording: started and stopped by the record button (window
// thread), fed by the presentation with every shown picture (message
// thread), closed by the re-login and the disconnect. The writer is guarded
// by one lock; nothing blocks on the window while holding it.
//
// With a flusher, write-back and the flush of every file that closes run on
// the flusher's thread: the presentation only hands them over. A flush that
// fails there is shown once: while the recording goes on (a file changed at
// its picture limit) the next picture stops it with that message, as a
// failing write would; otherwise `notify` shows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "capture/disk_space.h"
#include "capture/record_writer.h"

namespace travik::capture {

class ManualRecording {
  public:
    using Notify = std::function<void(std::uint32_t message)>;
    // `flusher` (may be null: everything on the caller's thread) outlives
    // the recording; `notify` shows a message without blocking the caller.
    // A file holds at most `framesPerFile` pictures.
    explicit ManualRecording(DiskSpaceSource space, RecordFlusher* flusher = nullptr,
                             Notify notify = {},
                             std::uint32_t framesPerFile = kFramesPerRecordFile);
    // Closes the file and waits for the flushes handed over.
    ~ManualRecording();
    ManualRecording(const ManualRecording&) = delete;
    ManualRecording& operator=(const ManualRecording&) = delete;

    enum class StartResult { kStarted, kTooLittleSpace, kCreateFailed };
    // A new file named after the local time now, on "Record Path" (window
    // thread). A file of that name is continued; one that another writer
    // holds gives way to the next numbered name.
    StartResult Start();
    // The re-login's resumed recording: a new file without the space check
    // (the caller made it). Re-login thread.
    bool OpenNew();
    // Ends the recording and closes its file (any thread). 0, or the message
    // for the user when the file could not be closed (4018, 4068 disk full):
    // its last pictures may not have reached the disk.
    std::uint32_t Stop();
    // Closes the file but keeps the recording: the next picture continues the
    // same file (a stream that broke, a disconnect), without reading it again
    // while nobody changed it. Any thread. Returns as Stop does.
    std::uint32_t Suspend();
    bool HasWriter() const;
    std::string FileName() const;

    enum class AppendResult {
        kWritten,
        kNotRecording,
        kStopped,           // recording ended; the picture is still shown
        kStoppedSkipFrame,  // the next file could not be opened: the picture is not presented
    };
    // One presented picture (message thread). On a stop, `stopMessage` holds
    // the message for the user (4068 too little space, 4018 a failing file).
    AppendResult Append(ConstBytes picture, std::uint8_t resolution, std::uint8_t quality,
                        std::uint8_t channel, std::uint32_t& stopMessage);

  private:
    enum class State { kIdle, kRecording, kSuspended };
    // Opens `name`, or when another writer holds it the next numbered name
    // that is free; remembers the name opened.
    bool OpenLocked(const std::string& name, const RecordResumePoint* resume = nullptr);
    // Closes the writer (hands it to the flusher when there is one); 0 or
    // the message for a close that failed here. `report`: a flush failing
    // later is shown (else a message for this stop is shown already).
    std::uint32_t CloseLocked(bool report);
    // The flusher's report of a failed flush (flusher thread).
    void OnFlushFailed(int error);
    // Ends the recording (lock_ held); returns the message of a flush that
    // failed and was not shown yet, else `message`.
    std::uint32_t EndLocked(State next, std::uint32_t message);
    AppendResult StopLocked(std::uint32_t message, AppendResult result, std::uint32_t& stopMessage);
    // A name for the next file: one that does not exist yet.
    std::string NextNameLocked() const;

    DiskSpaceSource space_;
    RecordFlusher* const flusher_;
    const Notify notify_;
    const std::uint32_t framesPerFile_;
    mutable std::mutex lock_;
    // Guarded by lock_.
    State state_ = State::kIdle;
    std::unique_ptr<RecordFileWriter> writer_;
    std::string fileName_;  // the last file opened
    // Where the suspended recording's file ended when it was closed cleanly.
    std::optional<RecordResumePoint> resume_;
    // Read by the flusher without lock_ (it must not wait for a presentation
    // that waits for it): whether pictures go on into files, and the message
    // of a flush failure not shown yet.
    std::atomic<bool> recording_{false};
    std::atomic<std::uint32_t> failedFlush_{0};
};

}  // namespace travik::capture
