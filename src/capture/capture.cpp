/*
 * Joins the capture features to the window: button presses, window messages and the hooks the
 * presentation calls for each picture. It owns the manual recording, the alarm recording that
 * shares it, the flusher both hand their flushes to, the alarm sound and an optional alarm log
 * given to the alarm recording. State lives in flags of the global kernel object
 * (f_ManualRecording, f_AlarmRecording, b_AlarmRecordState), and captureLock_ keeps alarm messages
 * and snapshots apart. Work done off the window thread reports through Notify, which posts
 * kMsgCaptureNotice to the main window when there is one; OnWindowMessage then shows the message.
 */
#include "capture/capture.h"

#include "capture/player_launch.h"
#include "capture/record_button.h"
#include "capture/snapshot.h"
#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "platform/sync.h"
#include "resources/string_ids.h"

namespace travik::capture {
namespace {

// lParam values of kMsgAlarmOver, read by OnAlarmMessage.
constexpr std::uint32_t kManualStoppedParameter = 0;
constexpr std::uint32_t kAlarmDisplayOffParameter = 1;
constexpr std::uint32_t kAlarmOverParameter = 2;
// lParam of kMsgAlarmSound that stops the sound; any other value starts it.
constexpr std::uint32_t kSoundStopParameter = 2;

AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

// A length beyond the show buffer gives empty bytes, so no caller reads past it.
ConstBytes ShownPicture() {
    AppKernelObject& k = Kernel();
    const std::uint32_t length = k.dw_JPEGImageBufferLength;
    return length <= kShowImageBufferSize ? ConstBytes(k.lpb_ShowImageBuffer.get(), length)
                                          : ConstBytes();
}

}  // namespace

Capture::Capture(CaptureOptions options)
    : options_(std::move(options)),
      manual_(options_.diskSpace, &flusher_, [this](std::uint32_t message) { Notify(message); }),
      alarm_(
          manual_, options_.diskSpace, [this](std::uint32_t message) { Notify(message); },
          &flusher_),
      sound_(options_.audioOutput) {
    // An empty path leaves log_ null and the alarm recording without a log.
    if (!options_.alarmLogPath.empty()) {
        AlarmLog::Options log;
        log.path = options_.alarmLogPath;
        log.report = [this](std::uint32_t message) { Notify(message); };
        log_ = std::make_unique<AlarmLog>(std::move(log));
        alarm_.SetLog(log_.get());
    }
}

Capture::~Capture() = default;

void Capture::OnSnapshotButton() {
    AppKernelObject& k = Kernel();
    // Only sets the request flag; TakeSnapshot clears it once it has run.
    if (k.f_ImageStreamOpen) {
        k.f_SnapshotRequest = 1;
    } else {
        ShowMessage(msg::kNotConnected);
    }
}

void Capture::OnRecordButton() {
    AppKernelObject& k = Kernel();
    // An alarm recording takes precedence: the press asks the alarm record thread to stop, and the
    // button is reset here only when the stream is closed or the gateway is shown.
    if (k.f_AlarmRecording) {
        // The alarm record thread ends the alarm recording with the next picture.
        k.b_AlarmRecordState = kAlarmStopAsked;
        if (!k.f_ImageStreamOpen || k.f_GatewayShown) {
            ShowMessage(msg::kNotConnected);
            SetRecordButton(false);
        }
        return;
    }
    if (!k.f_ImageStreamOpen) {
        ShowMessage(msg::kNotConnected);
        SetRecordButton(false);
        return;
    }
    // Stop returns the message to show, 0 for none.
    if (k.f_ManualRecording) {
        const std::uint32_t message = manual_.Stop();
        k.f_ManualRecording = 0;
        SetRecordButton(false);
        if (message != 0) {
            ShowMessage(message);
        }
        return;
    }
    switch (manual_.Start()) {
        case ManualRecording::StartResult::kStarted:
            k.f_ManualRecording = 1;
            SetRecordButton(true);
            break;
        case ManualRecording::StartResult::kTooLittleSpace:
            ShowMessage(msg::kDiskSpaceLow);
            SetRecordButton(false);
            break;
        case ManualRecording::StartResult::kCreateFailed:
            SetRecordButton(false);
            ShowMessage(msg::kCreateRecordFileFailed);
            break;
    }
}

bool Capture::ManualRecording() const {
    return Kernel().f_ManualRecording != 0;
}

bool Capture::OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) {
    switch (id) {
        case kMsgAlarmSound:
            // lParam 2 stops the sound; anything else starts it and shows a message when loading
            // fails.
            if (lParam == kSoundStopParameter) {
                sound_.Stop();
            } else if (!StartSound()) {
                ShowMessage(msg::kLoadAlarmSoundFailed);
            }
            return true;
        case kMsgAlarmRecordStarted:
            SetRecordButton(true);
            return true;
        case kMsgAlarmOver:
            // An "alarm over" names its recording: a late one leaves a newer
            // recording running.
            if (lParam == kAlarmOverParameter && wParam != 0 &&
                wParam != Kernel().dw_AlarmRecordSerial.load()) {
                return true;
            }
            OnAlarmMessage(lParam);
            return true;
        case kMsgCaptureNotice:
            ShowMessage(lParam);
            return true;
        default:
            return false;
    }
}

void Capture::OnAlarmMessage(std::uint32_t parameter) {
    AppKernelObject& k = Kernel();
    std::uint32_t message = 0;
    {
        std::lock_guard guard(captureLock_);
        // While the image stream is closed, every alarm message is dropped.
        if (!k.f_ImageStreamOpen) {
            return;
        }
        switch (parameter) {
            case kAlarmOverParameter:
                // Not failed: state 4 lets the alarm record thread write one more picture and
                // close. Failed: the writer is closed here and the state returns to 0, with the
                // button turned off unless a manual recording runs.
                if (k.b_AlarmRecordState != kAlarmFailed) {
                    k.b_AlarmRecordState = kAlarmEnding;
                    k.f_AlarmRecording = 0;
                } else {
                    alarm_.DeleteWriter();
                    k.b_AlarmRecordState = kAlarmIdle;
                    k.f_AlarmRecording = 0;
                    if (!k.f_ManualRecording) {
                        SetRecordButton(false);
                    }
                }
                sound_.Stop();
                break;
            case kManualStoppedParameter:
                // Posted by StopRecordingFromPresentation: the stored reason is taken once and
                // cleared, defaulting to low disk space.
                k.f_ManualRecording = 0;
                sound_.Stop();
                message = manualStopMessage_.exchange(0);
                message = message != 0 ? message : msg::kDiskSpaceLow;
                SetRecordButton(false);
                break;
            case kAlarmDisplayOffParameter:
                k.f_AlarmDisplay = 0;
                break;
            default:
                break;
        }
    }
    // Shown after the lock is released.
    if (message != 0) {
        ShowMessage(message);
    }
}

void Capture::OnLeftClick() {
    AppKernelObject& k = Kernel();
    // Stops only while the sound plays or its thread runs.
    if (k.f_AlarmAudioPlaying || k.f_AlarmSoundThreadRunning) {
        sound_.Stop();
    }
}

void Capture::OnDisconnect() {
    AppKernelObject& k = Kernel();
    // The manual recording is suspended and f_ResumeRecording is set; f_ManualRecording stays set.
    if (k.f_ManualRecording) {
        if (const std::uint32_t message = manual_.Suspend(); message != 0) {
            Notify(message);
        }
        SetRecordButton(false);
        k.f_ResumeRecording = 1;
    }
    if (k.f_AlarmRecording) {
        alarm_.DeleteWriter();
        k.b_AlarmRecordState = kAlarmIdle;
        k.f_AlarmRecording = 0;
        // Signals the sound thread's stop event directly; f_AlarmSoundThreadRunning and
        // f_AlarmAudioPlaying are left as they are.
        platform::SetEvent(k.h_AlarmSoundStopEvent);
        SetRecordButton(false);
    }
}

bool Capture::PlayLastRecord() {
    AppKernelObject& k = Kernel();
    // A player program given in the options overrides the default beside the module.
    const std::string program = options_.playerProgram.empty() ? PlayerProgram(k.s_ModuleDirectory)
                                                               : options_.playerProgram;
    if (!StartPlayer(program, NewestRecordFile(k.s_RecordPath.Get()))) {
        ShowMessage(msg::kStartPlayerFailed);
        return false;
    }
    return true;
}

// The hooks hold this, so the presentation must not call them after Capture is destroyed.
video::CaptureHooks Capture::PresentationHooks() {
    video::CaptureHooks hooks;
    hooks.takeSnapshot = [this](video::Picture& decoded) { return TakeSnapshot(decoded); };
    hooks.appendManualRecording = [this] { return AppendManualRecording(); };
    return hooks;
}

video::AlarmSoundHooks Capture::SoundHooks() {
    return {[this] { return StartSound(); }, [this] { sound_.Stop(); }};
}

bool Capture::StartSound() {
    if (!sound_.Start()) {
        return false;
    }
    // The log records the sound only when it started.
    if (log_) {
        log_->SoundPlayed();
    }
    return true;
}

bool Capture::TakeSnapshot(video::Picture& decoded) {
    AppKernelObject& k = Kernel();
    SnapshotResult result = SnapshotResult::kCreateFailed;
    {
        std::lock_guard guard(captureLock_);
        const std::string folder = k.s_SnapshotPath.Get();
        // An empty snapshot folder saves nothing, and the result stays kCreateFailed, so the
        // create-failed message is shown.
        if (!folder.empty()) {
            const SnapshotInput in{ShownPicture(),     &decoded,
                                   k.b_ResolutionCode, k.lpb_BitmapBuffer.get(),
                                   kBitmapBufferSize,  k.f_MMXAvailable != 0};
            result = SaveSnapshot(in, FreeSnapshotName(folder));
        }
        // Cleared whatever the result, so one request gives one attempt.
        k.f_SnapshotRequest = 0;
    }
    switch (result) {
        case SnapshotResult::kSaved:
        // kNotSaved counts as handled; kDoubleFailed returns false without a message.
        case SnapshotResult::kNotSaved:
            return true;
        case SnapshotResult::kCreateFailed:
            Notify(msg::kCreateSnapshotFileFailed);
            return false;
        case SnapshotResult::kDoubleFailed:
            return false;
    }
    return false;
}

bool Capture::AppendManualRecording() {
    AppKernelObject& k = Kernel();
    std::uint32_t message = 0;
    // Returns false only for kStoppedSkipFrame; every other result returns true.
    switch (manual_.Append(ShownPicture(), k.b_ResolutionCode, k.b_ImageQualitySetting,
                           k.b_SelectedChannel, message)) {
        case ManualRecording::AppendResult::kWritten:
        case ManualRecording::AppendResult::kNotRecording:
            return true;
        case ManualRecording::AppendResult::kStopped:
            StopRecordingFromPresentation(message);
            return true;
        case ManualRecording::AppendResult::kStoppedSkipFrame:
            StopRecordingFromPresentation(message);
            return false;
    }
    return true;
}

void Capture::StopRecordingFromPresentation(std::uint32_t message) {
    AppKernelObject& k = Kernel();
    // The flag drops at once; the window thread shows the stored reason and resets the button when
    // the posted message arrives. With no window, nothing is posted and the reason stays stored.
    k.f_ManualRecording = 0;
    manualStopMessage_ = message;
    if (WindowPort* window = k.lpMainWindow.load()) {
        window->PostWindowMessage(kMsgAlarmOver, 0, kManualStoppedParameter);
    }
}

void Capture::Notify(std::uint32_t message) {
    if (WindowPort* window = Kernel().lpMainWindow.load()) {
        window->PostWindowMessage(kMsgCaptureNotice, 0, message);
    } else {
        // Without a main window the message is shown on the calling thread.
        ShowMessage(message);
    }
}

void Capture::DeleteManualWriter() {
    // Suspends the manual recording; a failed close is reported through Notify.
    if (const std::uint32_t message = manual_.Suspend(); message != 0) {
        Notify(message);
    }
}

bool Capture::OpenNewManualWriter() {
    return manual_.OpenNew();
}

void Capture::DeleteAlarmWriter() {
    alarm_.DeleteWriter();
}

}  // namespace travik::capture
