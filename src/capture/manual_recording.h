// The manual recording: started and stopped by the record button (window
// thread), fed by the presentation with every shown picture (message
// thread), closed by the re-login and the disconnect. The writer is guarded
// by one lock; nothing blocks on the window while holding it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "capture/disk_space.h"
#include "capture/record_writer.h"

namespace travik::capture {

class ManualRecording {
  public:
    explicit ManualRecording(DiskSpaceSource space) : space_(std::move(space)) {}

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
    // Opens `name`, or when another writer holds it the next numbered name
    // that is free; remembers the name opened.
    bool OpenLocked(const std::string& name, const RecordResumePoint* resume = nullptr);
    // Closes the writer; 0 or the message for a close that failed.
    std::uint32_t CloseLocked();
    AppendResult StopLocked(std::uint32_t message, AppendResult result, std::uint32_t& stopMessage);
    // A name for the next file that is not the one just filled.
    std::string NextNameLocked() const;

    DiskSpaceSource space_;
    mutable std::mutex lock_;
    enum class State { kIdle, kRecording, kSuspended };
    // Guarded by lock_.
    State state_ = State::kIdle;
    std::unique_ptr<RecordFileWriter> writer_;
    std::string fileName_;  // the last file opened
    // Where the suspended recording's file ended when it was closed cleanly.
    std::optional<RecordResumePoint> resume_;
};

}  // namespace travik::capture
