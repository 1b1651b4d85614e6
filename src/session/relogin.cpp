/*
 * Runs the re-login worker and controls who may start or stop it. ReLogin_Thread resets the
 * picture and alarm state, then loops until IsLoggedIn accepts w_LoginResult. Each pass runs an
 * optional gateway ping and a login transaction; each failed pass sleeps a chain of waits and
 * posts status codes to the main window. After a success it resumes an interrupted manual
 * recording and sets the picture and timer events. StartReLoginThread and StopReLoginThread share
 * one lock and the f_ReLoginHeld flag, and ReLoginService puts both behind the engine's
 * ReLoginPort.
 */
#include "session/relogin.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <string>

#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "core/ports.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "protocol/address_text.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "session/gateway_probe.h"
#include "session/login.h"
#include "video/mailbox.h"

namespace travik::session {
namespace {

constexpr std::uint32_t kTooManyUsersWaitMs = 40000;
constexpr std::uint32_t kAfterFailureWaitMs = 3000;
constexpr std::uint32_t kBeforeNextPassMs = 5000;
// Counted from the thread's start, not from the last attempt.
constexpr std::uint32_t kAlarmAfterSeconds = 30;
// In MiB: the free byte count is shifted right by 20 before it is compared.
constexpr std::uint64_t kFreeMegabytesForRecording = 30;

// Posts nothing while no main window is attached.
void PostStatus(std::uint32_t code, std::uint32_t value = 0) {
    if (WindowPort* window = g_lpAppKernelObject->lpMainWindow.load()) {
        window->PostWindowMessage(kMsgStatusCode, code, value);
    }
}

void SetRecordButton(bool recording, const std::string& toolTip) {
    if (WindowPort* window = g_lpAppKernelObject->lpMainWindow.load()) {
        window->SetButtonState(WindowButton::Record, recording ? 1 : 0, toolTip);
    }
}

// Seconds since `startTick` on the platform clock (so that tests can run the
// waits scaled). Ticks are subtracted before dividing: the count wraps.
std::uint32_t SecondsSince(std::uint32_t startTick) {
    // Example: a start tick of 4294966296 and a current tick of 1000 give an unsigned difference
    // of 2000, which is 2 seconds.
    return (platform::GetTickCount() - startTick) / 1000;
}

// Step 1 of a successful login: resume a manual recording that a lost
// connection interrupted.
void ResumeRecording(const std::string& recordingWord) {
    AppKernelObject& k = *g_lpAppKernelObject;
    RecordingPort* recording = k.lpRecording.load();
    // Acts only when a resume was requested and a recording port exists; otherwise the flags stay
    // as they are.
    if (!k.f_ResumeRecording || recording == nullptr) {
        return;
    }
    if (k.f_ReceiveBroken) {
        // The writer was kept across the broken stream.
        k.f_ManualRecording = 1;
        SetRecordButton(true, recordingWord);
        k.f_ResumeRecording = 0;
        k.f_ReceiveBroken = 0;
        return;
    }
    // Otherwise the old writer is dropped, and a new one is opened only when the record path has
    // enough free space. A failed disk query counts as too little space.
    recording->DeleteManualWriter();
    const auto freeBytes = platform::FreeDiskBytes(k.s_RecordPath.Get());
    // Example: 31,457,280 free bytes shift to 30 and pass; 31,457,279 bytes shift to 29 and stop
    // the resume.
    if (!freeBytes || (*freeBytes >> 20) < kFreeMegabytesForRecording) {
        NotifyMessage(msg::kDiskSpaceLow);  // the re-login never waits on a person
        k.f_ManualRecording = 0;
        k.f_ResumeRecording = 0;
        return;
    }
    // Every failure path clears both flags, so the next successful login does not try again.
    if (!recording->OpenNewManualWriter()) {
        k.f_ManualRecording = 0;
        k.f_ResumeRecording = 0;
        return;
    }
    k.f_ManualRecording = 1;
    SetRecordButton(true, recordingWord);
    k.f_ResumeRecording = 0;
}

}  // namespace

// Integer division makes steps of 2000 attempts. Attempts 0 to 1999 wait 3000 ms and attempt 2000
// waits 6000 ms. From attempt 38000 on, (19 + 1) x 3000 reaches the 60000 ms cap.
std::uint32_t BackoffMs(std::uint64_t attempts) {
    const std::uint64_t wait = (attempts / 2000 + 1) * 3000;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(wait, kMaxBackoffMs));
}

std::uint32_t ReLogin_Thread(std::uint64_t firstAttempt) {
    AppKernelObject& k = *g_lpAppKernelObject;
    const std::uint32_t startTick = platform::GetTickCount();
    std::istringstream words(resources::LoadString(msg::kRecordWords));
    std::string recordWord, recordingWord;
    // Split on whitespace: the first word is the idle Record tool tip, the second the one shown
    // while recording.
    words >> recordWord >> recordingWord;

    k.f_ImageDataReceiving = 0;
    k.f_GatewayShown = 0;
    k.f_ImageStreamOpen = 1;
    k.b_HotPointMode = 1;
    if (k.f_AlarmRecording) {
        if (RecordingPort* recording = k.lpRecording.load()) {
            recording->DeleteAlarmWriter();
        }
        k.b_AlarmRecordState = 0;
        k.f_AlarmRecording = 0;
        platform::SetEvent(k.h_AlarmSoundStopEvent);
    }
    PostStatus(kStatusStartLogin);
    k.dw_ConfigPageCounter1 = 0;
    k.dw_ConfigPageCounter2 = 0;
    // Converted once; every pass pings the same text.
    const std::string checkAddress = protocol::DottedFromNumber(k.dw_ConnectionCheckAddress);
    SetRecordButton(false, recordWord);

    std::uint64_t attempts = firstAttempt;
    bool probeFailed = false;
    for (;;) {
        bool gatewayDown = false;
        // The ping runs only with a configured check address, for user level 0, on an MPEG-2
        // recorder. After one failed ping, probeFailed stays true for the rest of the thread.
        if (k.dw_ConnectionCheckAddress != 0 && k.w_UserLevel == 0 &&
            k.b_DeviceType == kDeviceTypeMpeg2Dvr) {
            if (TheGatewayProbe().PingAddress(checkAddress)) {
                k.f_GatewayReachable = 1;
            } else {
                k.f_GatewayReachable = 0;
                probeFailed = true;
                gatewayDown = true;
            }
        }
        if (gatewayDown) {
            // With the local network down a login can't succeed; skip it.
            k.w_LoginResult = kLoginRunning;
        } else if (RunLoginTransaction(true)) {
            // The user level index is updated only after a successful, parsed transaction.
            UpdateUserLevelIndex(k.w_LoginResult);
        }
        // A failed transaction left 100, or the refusal's own result (102
        // "too many users" adds its wait below).
        if (IsLoggedIn(k.w_LoginResult)) {
            break;
        }

        // A failed pass sleeps 3000 ms, then the back-off, then 5000 ms, so the first failed pass
        // takes 11 s. Result 102 adds another 40 s in front.
        if (k.w_LoginResult == kLoginTooManyUsers) {
            PostStatus(kStatusTooManyUsers);
            platform::Sleep(kTooManyUsersWaitMs);
        }
        platform::Sleep(kAfterFailureWaitMs);
        // Taken before the back-off sleep, so the elapsed status shows the time before that wait.
        const std::uint32_t elapsed = SecondsSince(startTick);
        PostStatus(kStatusLoginFailed);
        platform::Sleep(BackoffMs(attempts));
        ++attempts;
        PostStatus(kStatusElapsed, elapsed);
        PostStatus(kStatusDisconnected);
        // The clock is read again after the back-off. The alarm sound is requested only when all
        // five conditions hold and the last ping left f_GatewayReachable at 0.
        if (SecondsSince(startTick) >= kAlarmAfterSeconds && k.f_AlarmAudioPlaying == 0 &&
            k.w_UserLevel == 0 && k.f_RETREnable && k.b_DeviceType == kDeviceTypeMpeg2Dvr) {
            if (probeFailed) {
                PostStatus(kStatusGateway);
            }
            if (k.f_GatewayReachable == 0) {
                video::PostWindowMessage(video::kMailboxStartAlarmSound);
            }
        }
        platform::Sleep(kBeforeNextPassMs);
        PostStatus(kStatusStartLogin);
    }

    // Order after a success: resume the recording, restart picture fetching and the timer, post
    // Connected, refresh the layout, then stop the alarm sound.
    ResumeRecording(recordingWord);
    platform::SetEvent(k.h_StartToGetJpegImageEvent);
    platform::SetEvent(k.h_TimerEvent);
    PostStatus(kStatusConnected);
    if (WindowPort* window = k.lpMainWindow.load()) {
        window->RefreshLayout();
    }
    if (k.w_UserLevel == 0 && k.b_DeviceType == kDeviceTypeMpeg2Dvr) {
        video::PostWindowMessage(video::kMailboxStopAlarmSound);
    }
    k.f_GatewayShown = 0;
    return 0;
}

namespace {

// One owner of h_ReLoginThread: the GUI (connect, disconnect), the message
// thread (lost connection) and shutdown all go through this lock. Stopping
// under it is bounded (the platform's stop unwinds every wait of the
// thread), and the re-login thread itself never takes it.
std::mutex& OwnerLock() {
    // A function-local static, constructed once on first use.
    static std::mutex lock;
    return lock;
}

std::atomic<int> g_running{0};
std::atomic<int> g_peak{0};

// Each thread body holds one of these. The constructor raises g_running and lifts g_peak with a
// compare-exchange loop. A failed exchange reloads peak, and the loop ends once the stored peak is
// at least the new count.
struct RunningCount {
    RunningCount() {
        const int now = ++g_running;
        int peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    ~RunningCount() { --g_running; }
    RunningCount(const RunningCount&) = delete;
    RunningCount& operator=(const RunningCount&) = delete;
};

constexpr std::uint32_t kReplaceWaitMs = 30;

}  // namespace

bool StartReLoginThread(std::size_t stackSize, ReLoginCause cause) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // The old thread is stopped and the new handle stored under the lock, so two callers cannot
    // leave two workers.
    std::lock_guard guard(OwnerLock());
    // A user connect clears the hold; a lost-connection start is refused while the hold is set.
    if (cause == ReLoginCause::User) {
        k.f_ReLoginHeld = 0;
    } else if (k.f_ReLoginHeld) {
        return false;  // the user disconnected after the connection was lost
    }
    platform::StopThread(k.h_ReLoginThread, kReplaceWaitMs);
    k.h_ReLoginThread = platform::CreateThread(
        [] {
            RunningCount running;
            return ReLogin_Thread();
        },
        stackSize, "ReLogin");
    // Returns false when creation gave kNoHandle, which then stays in h_ReLoginThread.
    return k.h_ReLoginThread != platform::kNoHandle;
}

void StopReLoginThread(std::uint32_t waitMs, bool userDisconnect) {
    AppKernelObject& k = *g_lpAppKernelObject;
    std::lock_guard guard(OwnerLock());
    // Only a user disconnect sets the hold; other stops leave it as it is.
    if (userDisconnect) {
        k.f_ReLoginHeld = 1;
    }
    platform::StopThread(k.h_ReLoginThread, waitMs);
}

int ReLoginThreadsRunning() {
    return g_running.load();
}

int ReLoginThreadsPeak() {
    return g_peak.load();
}

void ResetReLoginThreadsPeak() {
    // The peak restarts from the bodies running now, not from zero.
    g_peak = g_running.load();
}

// One static service for the program. A shutdown stop passes userDisconnect true, so later
// lost-connection starts are refused until a user connect.
ReLoginPort& ReLoginService() {
    class Service final : public ReLoginPort {
      public:
        bool StartAfterLostConnection() override {
            constexpr std::size_t kLostConnectionStack = 200;
            return StartReLoginThread(kLostConnectionStack, ReLoginCause::LostConnection);
        }
        void StopForShutdown(std::uint32_t waitMs) override { StopReLoginThread(waitMs, true); }
    };
    static Service service;
    return service;
}

}  // namespace travik::session
