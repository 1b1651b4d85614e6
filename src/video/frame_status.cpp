/*
 * Applies one frame header's status bytes to the shared kernel record. A per-frame Evaluation
 * picks an alarm branch by user level, the selected channel's device and the device type, then
 * always updates channel, quality and picture size. Alarm recording, alarm sound and R.E.T.R.
 * changes come from comparing the header with kernel flags and posting messages to the main
 * window, which is read once per frame. The sound-stop delay and frame counter live in the
 * caller's FrameStatusState so they carry from frame to frame.
 */
#include "video/frame_status.h"

#include <ctime>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/ports.h"

namespace travik::video {
namespace {

constexpr std::uint32_t kSoundStopParameter = 2;
constexpr std::uint32_t kAlarmOverParameter = 2;
// After the alarm clears, the stop is posted on the fourth alarm-free frame: the delay counts 3 to
// 2, 2 to 1, 1 to 0, and only then posts.
constexpr std::uint32_t kSoundStopDelayFrames = 3;
// 8 of every 16 frames look at the clock.
constexpr std::uint32_t kTriggerCheckFrameBit = 0x08;

class Evaluation {
  public:
    Evaluation(const FrameHeader& header, FrameStatusState& state, const LocalTimeSource& localTime)
        : k_(*g_lpAppKernelObject),
          window_(k_.lpMainWindow.load()),
          h_(header),
          state_(state),
          localTime_(localTime) {}

    void Run() {
        // Channel 1 reads slot 0; any other selected channel reads slot 1.
        const std::size_t slot = k_.b_SelectedChannel.load() == 1 ? 0 : 1;
        const std::uint8_t device = k_.b_ChannelDevice[slot].load();
        const bool level0 = k_.w_UserLevel.load() == 0;
        const std::uint8_t type = k_.b_DeviceType.load();
        // Only user level 0 takes a branch, and the device test comes first, so a generic device
        // type on device 15 takes the alarm-channel branch.
        if (level0 && device == kAlarmChannelDevice) {
            BranchAlarmChannel(type);
        } else if (level0 && type == kDeviceTypeGeneric) {
            BranchGeneric();
        } else if (level0 && AlarmStateOnlyModel(type)) {
            UpdateAlarmState();
        }

        if (k_.f_ChannelAlarmAction[slot].load() != 0 && h_.RetrOn()) {
            Post(kMsgChannelAlarmAction, 0);
        }
        // These three run on every frame, whatever the user level or branch.
        UpdateChannel();
        UpdateQuality();
        UpdatePictureSize();
    }

  private:
    static bool AlarmStateOnlyModel(std::uint8_t type) {
        switch (type) {
            case 'q':
            case 'r':
            case 's':
            case 'v':
            case 'w':
            case 0x8A:
                return true;
            default:
                return false;
        }
    }

    void Post(std::uint32_t id, std::uint32_t lParam) {
        if (window_ != nullptr) {
            window_->PostWindowMessage(id, 0, lParam);
        }
    }

    // The wanted state: the recording that is running now is over.
    void PostAlarmOver() {
        if (window_ != nullptr) {
            window_->PostWindowMessage(kMsgAlarmOver, k_.dw_AlarmRecordSerial.load(),
                                       kAlarmOverParameter);
        }
    }

    void UpdateAlarmState() {
        // An alarm needs both bits 1 and 4 (0x12); 0x02 alone is not one.
        if (h_.Alarm()) {
            k_.f_AlarmSignal = 1;
            k_.f_AlarmDisplay = 1;
            // Detail is published only when it changes, and clearing the last detail when the
            // alarm ends makes the same detail publish again on the next alarm.
            if (h_.alarmDetail != k_.b_LastAlarmDetail.load()) {
                k_.b_AlarmDetail = h_.alarmDetail;
                k_.b_LastAlarmDetail = h_.alarmDetail;
            }
        } else {
            k_.f_AlarmSignal = 0;
            k_.b_LastAlarmDetail = 0;
        }
    }

    void StartAlarmRecording() {
        // Never 0: a post with 0 names no recording.
        const std::uint32_t serial = k_.dw_AlarmRecordSerial.load() + 1;
        k_.dw_AlarmRecordSerial = serial != 0 ? serial : 1;
        k_.b_AlarmRecordState = k_.b_AlarmRecordState.load() == 4 ? 1 : 0;
        k_.f_AlarmRecording = 1;
        Post(kMsgAlarmRecordStarted, 0);
    }

    void BranchAlarmChannel(std::uint8_t type) {
        UpdateAlarmState();
        const std::uint32_t retr = k_.f_RETREnable.load();
        // Posts only on a mismatch with 0 or 1; any other f_RETREnable value never posts.
        if ((h_.RetrOn() && retr == 0) || (!h_.RetrOn() && retr == 1)) {
            // The recorder's state, not "toggle": two posts handled together
            // must not end opposite to it.
            if (window_ != nullptr) {
                window_->PostWindowMessage(kMsgRetrStateChanged, h_.RetrOn() ? 1 : 0, 0);
            }
        }
        // Everything after this (recording, sound and the trigger time) applies to the MPEG-2 DVR
        // type only.
        if (type != kDeviceTypeMpeg2Dvr) {
            return;
        }
        const bool alarm = k_.f_AlarmSignal.load() != 0;
        const bool retrOn = k_.f_RETREnable.load() != 0;
        if (alarm && retrOn) {
            Post(kMsgAlarmPictureSettings, 0);
        }
        // Starting needs b_AlarmRecordEnable exactly 1, while the over message is posted again on
        // each alarm-free frame as long as f_AlarmRecording stays nonzero.
        if (alarm && k_.f_AlarmRecording.load() == 0 && k_.b_AlarmRecordEnable.load() == 1) {
            StartAlarmRecording();
        } else if (k_.f_AlarmRecording.load() != 0 && !alarm) {
            PostAlarmOver();
        }
        if (alarm && k_.f_AlarmAudioPlaying.load() == 0 && k_.b_AlarmAudioEnable.load() == 1 &&
            k_.f_AlarmSoundThreadRunning.load() == 0 && retrOn) {
            k_.f_AlarmAudioPlaying = 1;
            Post(kMsgAlarmSound, 0);
            state_.soundStopDelay = kSoundStopDelayFrames;
        } else if (k_.f_AlarmAudioPlaying.load() != 0 && !alarm) {
            // Counts down one per alarm-free frame, then posts the stop on every later frame while
            // f_AlarmAudioPlaying stays nonzero.
            if (state_.soundStopDelay == 0) {
                Post(kMsgAlarmSound, kSoundStopParameter);
            } else {
                --state_.soundStopDelay;
            }
        }
        const std::uint8_t day = k_.b_TriggerCloseDay.load();
        // Day 2 never reads the clock, and the bit lets frames 8..15 of every 16 look, so a
        // matching minute can be posted on many frames.
        if (day != 2 && (state_.frameCounter & kTriggerCheckFrameBit) != 0 &&
            k_.f_RETREnable.load() == 1) {
            // An empty localTime_ falls back to the system clock.
            const LocalTimeFields now = localTime_ ? localTime_() : SystemLocalTime();
            if (TriggerCloseTimeMatches(day, k_.b_TriggerCloseHour.load(),
                                        k_.b_TriggerCloseMinute.load(), now)) {
                Post(kMsgTriggerCloseTime, 0);
            }
        }
    }

    void BranchGeneric() {
        UpdateAlarmState();
        if (k_.f_AlarmSignal.load() != 0 && k_.f_AlarmRecording.load() == 0 &&
            k_.b_ModelAlarmRecordEnable.load() == 1) {
            StartAlarmRecording();
        } else if (k_.f_AlarmRecording.load() != 0 && k_.f_AlarmSignal.load() == 0) {
            // Ends with the alarm, as on the other models: these recorders
            // send R.E.T.R. off while an alarm lasts, and ending on that
            // split one alarm into dozens of files.
            PostAlarmOver();
        }
    }

    void UpdateChannel() {
        const std::uint8_t channel = h_.channel;
        // b_CurrentChannel is only updated for channels 1 and 2, so a header with channel 0 drops
        // every such frame, not just the first.
        if (channel == k_.b_CurrentChannel.load()) {
            return;
        }
        if (channel == 1 || channel == 2) {
            if (window_ != nullptr) {
                window_->SetButtonState(WindowButton::ChannelSelect, channel);
            }
            k_.b_SelectedChannel = channel;
            if (window_ != nullptr) {
                window_->RefreshLayout();
            }
            k_.b_CurrentChannel = channel;
        } else if (channel == 0) {
            // Only ever set here; nothing in this file clears it.
            state_.dropPicture = true;
        }
    }

    void UpdateQuality() {
        const auto quality = QualityFromCode(h_.quality);
        // Unknown codes are ignored, and an unchanged quality changes nothing.
        if (!quality || *quality == k_.b_ImageQuality.load()) {
            return;
        }
        k_.b_ImageQuality = *quality;
        k_.b_ImageQualitySetting = *quality;
        if (window_ != nullptr) {
            // Buttons count from 0: quality 3 (code '2') selects button 2.
            window_->SetButtonState(WindowButton::Quality, *quality - 1);
        }
    }

    void UpdatePictureSize() {
        // An unknown width keeps the previous code and standard; 352x288 sets code 5 and standard
        // 2.
        if (const auto size = PictureSizeFor(h_.width, h_.height)) {
            k_.b_ResolutionCode = size->resolutionCode;
            k_.b_VideoStandard = size->videoStandard;
        }
        const std::uint8_t code = k_.b_ResolutionCode.load();
        if (code == k_.b_LastResolutionCode.load()) {
            return;
        }
        // Recorded before the lookup, so a code with no window switch is looked up once, not on
        // every frame.
        k_.b_LastResolutionCode = code;
        const auto change = WindowSwitchFor(code);
        if (!change) {
            return;
        }
        k_.b_WindowResolution = change->windowResolution;
        g_Globals.imageResolution = change->windowResolution;
        k_.w_WindowMode = change->windowMode;
        if (window_ != nullptr) {
            window_->SetButtonState(WindowButton::Resolution, change->resolutionButton);
            window_->RefreshLayout();
        }
    }

    AppKernelObject& k_;
    // Loaded once at construction: every post of one frame goes to the same window, or to none
    // when it is null.
    WindowPort* window_;
    const FrameHeader& h_;
    FrameStatusState& state_;
    const LocalTimeSource& localTime_;
};

}  // namespace

LocalTimeFields SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's tm instead of shared static storage.
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min, local.tm_wday};
}

void EvaluateFrameStatus(const FrameHeader& header, FrameStatusState& state,
                         const LocalTimeSource& localTime) {
    // Without a kernel object nothing is evaluated and `state` is left as it was.
    if (g_lpAppKernelObject == nullptr) {
        return;
    }
    Evaluation(header, state, localTime).Run();
}

}  // namespace travik::video
