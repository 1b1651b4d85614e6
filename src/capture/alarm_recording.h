// The alarm recording: Alarm_Record_Thread sees every picture before it is
// shown, keeps the last ten in the pre-alarm ring (lpb_RecordBuffer) and,
// while an alarm lasts, writes them to an alarm record file that begins with
// the pictures just before the alarm.
//
// States (b_AlarmRecordState): 0 no file, the next alarm opens one; 1 file
// open, every picture written; 3 stop asked by the record button; 4 alarm
// over, one more picture then close; 5 opening failed, nothing until the
// alarm ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "capture/alarm_log.h"
#include "capture/disk_space.h"
#include "capture/manual_recording.h"
#include "capture/record_writer.h"

namespace travik::capture {

inline constexpr std::size_t kPreAlarmSlots = 10;
inline constexpr std::size_t kPreAlarmSlotSize = 102'400;

enum AlarmRecordState : std::uint8_t {
    kAlarmIdle = 0,
    kAlarmWriting = 1,
    kAlarmStopAsked = 3,
    kAlarmEnding = 4,
    kAlarmFailed = 5,
};

class AlarmRecording {
  public:
    // `notify` shows a message to the user without blocking the caller.
    // With `flusher` (outlives the recording) write-back and the flush of a
    // closing file run on its thread: this thread keeps the picture
    // hand-shake with the presentation going meanwhile.
    AlarmRecording(ManualRecording& manual, DiskSpaceSource space,
                   std::function<void(std::uint32_t message)> notify,
                   RecordFlusher* flusher = nullptr);
    // Closes the file and waits for the flushes handed over.
    ~AlarmRecording();
    AlarmRecording(const AlarmRecording&) = delete;
    AlarmRecording& operator=(const AlarmRecording&) = delete;

    // Each file's share of an alarm goes into `log` (nullptr: none). Set
    // before the thread starts.
    void SetLog(AlarmLog* log) { log_ = log; }

    // Empty ring, state 0: every start of the thread.
    void Reset();
    // Steps 2 to 5 for the picture in the show buffer (alarm record thread).
    void OnPicture(ConstBytes picture);
    // Closes the alarm file (any thread).
    void DeleteWriter();
    // The alarm file being written, empty when none (tests, diagnostics).
    std::string FileName() const;

    // Alarm_Record_Thread: one pass per offered picture until
    // h_StopAlarmRecordEvent.
    std::uint32_t Run();

  private:
    struct Slot {
        bool filled = false;
        std::uint32_t length = 0;
        std::uint32_t tickMs = 0;
        std::uint8_t resolution = 0;
        std::uint8_t quality = 0;
        std::uint8_t channel = 0;
        SystemTime time;
    };

    void Start(std::size_t current, ConstBytes picture);
    void WriteLocked(std::size_t slot, ConstBytes picture);
    bool OpenLocked(std::uint32_t startMs);
    // Closes the alarm file; a close that fails is shown (4018, 4068).
    void CloseLocked();
    void Fail(std::uint32_t message);
    // The log's row for the pictures of the alarm from the next one written.
    void BeginLogLocked(std::size_t slot);
    void EndLogLocked();
    // An alarm that no recording follows (alarm recording off, or a model
    // that only reports alarms) gets a row without a file.
    void LogUnrecordedAlarm(std::size_t slot);
    void EndUnrecordedAlarm();
    void SetButtonIdleUnlessManual();
    ConstBytes SlotBytes(std::size_t slot) const;

    ManualRecording& manual_;
    DiskSpaceSource space_;
    std::function<void(std::uint32_t)> notify_;
    RecordFlusher* const flusher_;

    // Thread-private: only the alarm record thread touches these.
    std::array<Slot, kPreAlarmSlots> slots_{};
    std::size_t writeIndex_ = 0;
    std::uint8_t postAlarmCount_ = 0;
    bool failureShown_ = false;
    AlarmLog::Key unrecordedKey_ = 0;

    mutable std::mutex lock_;
    std::unique_ptr<RecordFileWriter> writer_;  // guarded by lock_
    AlarmLog* log_ = nullptr;
    AlarmLog::Key logKey_ = 0;     // the row of the open file, 0 none; guarded by lock_
    std::uint32_t logSerial_ = 0;  // the alarm that row belongs to; guarded by lock_
};

}  // namespace travik::capture
