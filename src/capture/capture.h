// The capture side of the viewer: snapshots, the manual and the alarm
// recording, the alarm sound and the record player's start. The window calls
// the operations below for its buttons, clicks and posted messages; the
// pipeline gets the presentation hooks, the sound hooks and the alarm record
// thread's body; the re-login and the pipeline reset reach the recordings
// through RecordingPort.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "capture/alarm_recording.h"
#include "capture/alarm_sound.h"
#include "capture/disk_space.h"
#include "capture/manual_recording.h"
#include "capture/record_flusher.h"
#include "core/ports.h"
#include "video/presentation.h"

namespace travik::capture {

// Posted to the main window by the capture side, parameter 2 a message
// number: the window shows that message (OnWindowMessage does it). Workers
// post it instead of waiting for a message box.
inline constexpr std::uint32_t kMsgCaptureNotice = 0x40E;

struct CaptureOptions {
    DiskSpaceSource diskSpace;       // empty: the file system's free space
    AudioOutputFactory audioOutput;  // empty: ALSA
    std::string playerProgram;       // empty: "TravikPlayer" beside the program
    std::string alarmLogPath;        // empty: no alarm log
};

class Capture : public RecordingPort {
  public:
    explicit Capture(CaptureOptions options = {});
    ~Capture() override;

    // ---- the window (window thread) ----
    // Snapshot button (1049): the next presented picture is saved; 4085 when
    // no stream is open.
    void OnSnapshotButton();
    // Record button (1047): stops an alarm recording, else starts or stops
    // the manual recording.
    void OnRecordButton();
    // Whether a manual recording runs (any thread).
    bool ManualRecording() const;
    // The window's posted messages 0x402, 0x403, 0x406 and kMsgCaptureNotice;
    // false for any other id.
    bool OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam);
    // A left click in the window: stops the alarm sound while it plays.
    void OnLeftClick();
    // The recording part of DISCONNECT: a manual recording resumes after the
    // next login, an alarm recording ends.
    void OnDisconnect();
    // Starts the record player on the newest record file; 4098 when it can't.
    bool PlayLastRecord();

    // ---- the pipeline ----
    // For the presenter (message thread): snapshot and manual recording steps.
    video::CaptureHooks PresentationHooks();
    // Mailbox codes 4 and 5 (message thread).
    video::AlarmSoundHooks SoundHooks();
    // Alarm_Record_Thread.
    std::uint32_t AlarmRecordThread() { return alarm_.Run(); }

    // ---- RecordingPort (message, re-login and supervision threads) ----
    void DeleteManualWriter() override;
    bool OpenNewManualWriter() override;
    void DeleteAlarmWriter() override;

    // Returns once every flush handed over so far is done (tests).
    void WaitForFlushes() { flusher_.Drain(); }

    // The files being written (tests, diagnostics).
    std::string ManualFileName() const { return manual_.FileName(); }
    std::string AlarmFileName() const { return alarm_.FileName(); }
    // The alarm log, nullptr when none was asked for.
    AlarmLog* alarmLog() const { return log_.get(); }

  private:
    bool TakeSnapshot(video::Picture& decoded);
    bool AppendManualRecording();
    void OnAlarmMessage(std::uint32_t parameter);
    void StopRecordingFromPresentation(std::uint32_t message);
    void Notify(std::uint32_t message);
    bool StartSound();

    CaptureOptions options_;
    // Flushes the recordings' files off the presentation and alarm threads;
    // outlives both recordings.
    RecordFlusher flusher_;
    // Outlives the alarm recording that writes to it.
    std::unique_ptr<AlarmLog> log_;
    capture::ManualRecording manual_;
    AlarmRecording alarm_;
    AlarmSound sound_;
    // The window's capture lock: a snapshot and message 0x406 one at a time.
    std::mutex captureLock_;
    // The message of the last stop of the manual recording by the
    // presentation, shown by the window's 0x406 handler.
    std::atomic<std::uint32_t> manualStopMessage_{0};
};

}  // namespace travik::capture
