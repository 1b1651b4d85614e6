#include "video/presentation.h"

#include <array>
#include <optional>

#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "core/ports.h"
#include "core/supervision.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/trace.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "video/mailbox.h"
#include "video/statistics.h"

namespace travik::video {
namespace {

using platform::kInfinite;

constexpr std::uint32_t kStatisticsWindowMs = 2000;
constexpr std::uint32_t kResetAnswerWaitMs = 3000;

WindowPort* Window() {
    return g_lpAppKernelObject->lpMainWindow.load();
}

// Gives the show buffer back to the assembler however SQShowImage ends: the
// presentation is over, so the next picture may be written. Done here
// rather than by the show thread after a finish signal, which would wake
// that thread once more per picture for nothing else. The handle is the one
// of the pipeline this presentation belongs to: a reset meanwhile re-creates
// the semaphore, and the new assembler must not get a unit for a buffer it
// still fills.
class ShowBufferBackOnExit {
  public:
    ShowBufferBackOnExit() : semaphore_(g_lpAppKernelObject->h_JPEGImageBufferSemaphore.load()) {}
    ~ShowBufferBackOnExit() { platform::ReleaseSemaphore(semaphore_, 1); }
    ShowBufferBackOnExit(const ShowBufferBackOnExit&) = delete;
    ShowBufferBackOnExit& operator=(const ShowBufferBackOnExit&) = delete;

  private:
    const Handle semaphore_;
};

// Mailbox code 1: reset the pipeline and start a new re-login.
void HandleReLogin() {
    AppKernelObject& k = *g_lpAppKernelObject;
    const bool answered = RequestPipelineReset(kResetAnswerWaitMs);
    WindowPort* window = Window();
    if (answered && window) {
        window->SetButtonState(WindowButton::Connect, 1);
    }
    if (window) {
        window->SetSecondaryStatusText("");
    }
    if (k.f_ManualRecording) {
        if (RecordingPort* recording = k.lpRecording.load(); recording && answered) {
            recording->DeleteManualWriter();
        }
        if (window) {
            const std::string words = resources::LoadString(msg::kRecordWords);
            window->SetButtonState(WindowButton::Record, 0,
                                   words.substr(0, words.find_first_of(" \n")));
        }
        k.f_ResumeRecording = 1;
    }
    ReLoginPort* relogin = k.lpReLogin.load();
    if (relogin == nullptr || !relogin->StartAfterLostConnection()) {
        TRACE("PalladDlgMessageThread : ReLogin_Thread can't be created\n");
    }
}

}  // namespace

Rect LayoutPictureRect(std::uint16_t windowMode) {
    // left, top, right, bottom of the picture rectangle per layout.
    static constexpr std::array<std::array<int, 4>, 4> kPicture = {{
        {8, 84, 712, 564},
        {8, 84, 360, 324},
        {8, 84, 712, 660},
        {8, 84, 360, 372},
    }};
    const auto& r = kPicture[windowMode < kPicture.size() ? windowMode : 0];
    return {r[0], r[1], r[2] - r[0], r[3] - r[1]};
}

Presenter::Presenter(CaptureHooks capture)
    : capture_(std::move(capture)),
      target_([] { return LayoutPictureRect(g_lpAppKernelObject->w_WindowMode); }) {}

void Presenter::SQShowImage() {
    AppKernelObject& k = *g_lpAppKernelObject;
    ShowBufferBackOnExit back;
    const std::uint32_t length = k.dw_JPEGImageBufferLength;
    const ConstBytes jpeg = length > kShowImageBufferSize
                                ? ConstBytes()
                                : ConstBytes(k.lpb_ShowImageBuffer.get(), length);
    const bool decoded = length <= kShowImageBufferSize && picture_.Decode(jpeg);
    if (observer_) {
        observer_(jpeg, decoded ? &picture_ : nullptr);
    }
    if (!decoded) {
        return;
    }
    // A failed snapshot costs the display of this picture, never its place
    // in the manual recording.
    const bool snapshotFailed =
        k.f_SnapshotRequest && capture_.takeSnapshot && !capture_.takeSnapshot(picture_);

    HotPoint hotPoint{k.b_HotPointMode, k.w_HotPointX, k.w_HotPointY, k.w_HotPointMarkFrames};
    const std::uint16_t framesBefore = hotPoint.markFrames;
    PresentedPicture prepared{};
    if (!snapshotFailed && Prepare(hotPoint, prepared)) {
        if (hotPoint.markFrames != framesBefore) {
            // The window may have set a new count meanwhile; only ours is taken down.
            std::uint16_t expected = framesBefore;
            k.w_HotPointMarkFrames.compare_exchange_strong(expected, hotPoint.markFrames);
        }
        if (prepared.pixels != nullptr) {
            if (WindowPort* window = Window()) {
                window->PresentPicture(prepared);
            }
        }
    }
    if (k.f_ManualRecording && capture_.appendManualRecording &&
        !capture_.appendManualRecording()) {
        return;
    }
    if (snapshotFailed) {
        return;
    }
    UpdateStatistics();
}

bool Presenter::Prepare(HotPoint& hotPoint, PresentedPicture& prepared) {
    AppKernelObject& k = *g_lpAppKernelObject;
    const bool simd = k.f_MMXAvailable != 0;
    // Straight into the memory the window paints from when it offers it: no
    // picture in between and no copy on the way.
    WindowPort* window = Window();
    if (const std::optional<DrawPlan> plan = PlanDraw(picture_.Width(), picture_.Height());
        plan && window != nullptr) {
        if (std::uint32_t* rows = window->PictureBuffer(plan->width, plan->height)) {
            return PreparePictureRgb32(picture_, rows,
                                       static_cast<std::size_t>(plan->width) * plan->height, simd,
                                       hotPoint, target_(), true, prepared);
        }
    }
    return PreparePicture(picture_, k.lpb_BitmapBuffer.get(), kBitmapBufferSize, simd, hotPoint,
                          target_(), true, prepared);
}

void Presenter::UpdateStatistics() {
    AppKernelObject& k = *g_lpAppKernelObject;
    const std::uint32_t now = platform::GetTickCount();
    const std::uint32_t elapsed = now - k.dw_StatisticStartTick;
    if (static_cast<std::int32_t>(elapsed) < 0 || elapsed < kStatisticsWindowMs) {
        return;
    }
    // Taken and cleared in one step each: what the receiver adds meanwhile
    // counts in the next window.
    k.dw_StatisticStartTick.exchange(now);
    const std::int32_t bytes = k.l_ReceivedByteCount.exchange(0);
    const std::int32_t shown = k.l_ShownFrameCount.exchange(0);
    const auto rates = ComputeStreamRates(elapsed, shown, bytes);
    if (!rates) {
        return;
    }
    k.f_LastFrameRate = rates->frameRate;
    WindowPort* window = Window();
    if (window == nullptr) {
        return;
    }
    window->SetAlarmNumber(k.f_AlarmDisplay ? k.b_AlarmDetail.load() : 0);
    const auto status = k.ab_StatusText.Get();
    window->SetSecondaryStatusText(StatusTextField(
        ConstBytes(reinterpret_cast<const std::uint8_t*>(status.data()), status.size())));
    window->SetStatusText(rates->StatusLine());
}

std::uint32_t Show_Image_Data_Thread() {
    AppKernelObject& k = *g_lpAppKernelObject;
    while (platform::WaitOne(k.h_StartToShowImageEvent, kInfinite) != 0) {
        platform::Sleep(10);  // a failed wait: look again
    }
    for (;;) {
        if (platform::WaitOne(k.h_EndofShowImageEvent, 0) == 0) {
            return 0;
        }
        if (platform::WaitAny({k.h_JPEGImageBufferRelSemaphore, k.h_EndofShowImageEvent},
                              kInfinite) != 0) {
            return 0;
        }
        // The alarm recorder sees every picture before it is shown.
        platform::ReleaseSemaphore(k.h_ShowImageAckSemaphore, 1);
        if (platform::WaitOne(k.h_ShowImageDoneSemaphore, kInfinite) != 0) {
            return 1;
        }
        k.l_ShownFrameCount.fetch_add(1);
        if (k.f_FirstImagePending.exchange(0) != 0) {
            platform::SetEvent(k.h_EndLoginAnimationEvent);
        }
        // The presentation gives the show buffer back when it is done with
        // it; until then no next picture can come.
        PostWindowMessage(kMailboxShowFrame);
    }
}

std::uint32_t Alarm_Record_Thread() {
    AppKernelObject& k = *g_lpAppKernelObject;
    for (;;) {
        if (platform::WaitAny({k.h_ShowImageAckSemaphore, k.h_StopAlarmRecordEvent}, kInfinite) !=
            0) {
            return 0;
        }
        platform::ReleaseSemaphore(k.h_ShowImageDoneSemaphore, 1);
    }
}

std::uint32_t PalladDlgMessageThread(Presenter& presenter, const AlarmSoundHooks& sound) {
    AppKernelObject& k = *g_lpAppKernelObject;
    for (;;) {
        if (platform::WaitOne(k.h_MessageTriggerSemaphore, kInfinite) != 0) {
            platform::Sleep(10);
            continue;
        }
        const std::uint32_t code = k.dw_MessageTriggerCode;
        switch (code) {
            case kMailboxReLogin:
                HandleReLogin();
                break;
            case kMailboxShowFrame:
                presenter.SQShowImage();
                break;
            case kMailboxLayoutChange:
                if (WindowPort* window = Window()) {
                    window->PostWindowMessage(kMsgLayoutChange, 0, 0);
                }
                break;
            case kMailboxStartAlarmSound:
                platform::SetEvent(k.h_AlarmSoundStopEvent);
                if (sound.start) {
                    if (sound.start()) {
                        k.f_AlarmAudioPlaying = 1;
                    } else {
                        // The mailbox goes on serving while the box is open.
                        NotifyMessage(msg::kLoadAlarmSoundFailed);
                    }
                }
                break;
            case kMailboxStopAlarmSound:
                if (k.f_AlarmAudioPlaying) {
                    platform::SetEvent(k.h_AlarmSoundStopEvent);
                    k.f_AlarmAudioPlaying = 0;
                    if (sound.stop) {
                        sound.stop();
                    }
                }
                break;
            default:
                TRACE("PalladDlgMessageThread : no mapping case to handle message %u\n", code);
                break;
        }
        // Always handed back, also when a re-login thread could not be
        // started: later posters must not wait for ever.
        platform::ReleaseSemaphore(k.h_FeedBackMessageTriggerSemaphore, 1);
    }
}

}  // namespace travik::video
