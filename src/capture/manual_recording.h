// The manual recording: started and stopped by the record button (window
// thread), fed by the presentation with every shown picture (message
// thread), closed by the re-login and the disconnect. The writer is guarded
// by one lock; nothing blocks on the window while holding it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "capture/disk_space.h"
#include "capture/record_writer.h"

namespace travik::capture {

class ManualRecording {
  public:
    explicit ManualRecording(DiskSpaceSource space) : space_(std::move(space)) {}

    enum class StartResult { kStarted, kTooLittleSpace, kCreateFailed };
    // A new file named after the local time now, on "Record Path" (window
    // thread). A file of that name is continued.
    StartResult Start();
    // The re-login's resumed recording: a new file without the space check
    // (the caller made it). Re-login thread.
    bool OpenNew();
    // Ends the recording and closes its file (any thread).
    void Stop();
    // Closes the file but keeps the recording: the next picture continues the
    // same file (a stream that broke, a disconnect). Any thread.
    void Suspend();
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
    bool OpenLocked(const std::string& name);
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
};

}  // namespace travik::capture
