/*
 * Turns the viewer window's user actions and worker posts into jobs on one command worker and into
 * button, status and layout changes sent back through the window port. Window-thread callers post
 * and return at once; a job's outcome returns either directly as a window post or, through
 * RunForWindow, as a kMsgWorkDone ticket that WorkDone matches to its stored callback. Shared
 * state includes the connect busy flag (set on the window thread, cleared on the worker), the
 * pending-callback map and the de-duplication state for alarm picture and trigger posts. Rights
 * checks run before anything is queued, and keyed posts let newer requests replace or merge with
 * queued ones.
 */
#include "controller/viewer_controller.h"

#include <algorithm>
#include <memory>
#include <string>

#include "config/config_sheet.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ports.h"
#include "core/supervision.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/trace.h"
#include "protocol/command_packet.h"
#include "protocol/command_transaction.h"
#include "protocol/online_users.h"
#include "resources/string_ids.h"
#include "rules/panel_table.h"
#include "rules/user_level_rights.h"
#include "session/relogin.h"
#include "video/mailbox.h"

namespace travik::remote {
namespace {

// Stack size handed to the re-login thread that Connect starts.
constexpr std::size_t kConnectReLoginStack = 0x200;
// Longest wait for the image thread to answer the reset event during a disconnect.
constexpr std::uint32_t kNotifyAnswerWaitMs = 2000;
constexpr std::uint32_t kResetAnswerWaitMs = 2000;
// Passed to StopReLoginThread during a disconnect.
constexpr std::uint32_t kReLoginStopWaitMs = 30;
// The worker may wait this long for the mailbox (the window thread never does).
constexpr std::uint32_t kMailboxPostWaitMs = 2000;
// How long Shutdown lets the worker stop.
constexpr std::uint32_t kWorkerStopWaitMs = 100;
// The trigger matches for one minute; its command goes out once in it.
constexpr std::uint32_t kTriggerMinuteMs = 61000;
// Control ids checked with MayUseControl before each guarded action.
constexpr std::uint16_t kIdConnect = 1001, kIdResolution = 1122, kIdQuality = 1123, kIdPower = 8311;
// PopupHotPoint switches between these two; any other stored mode counts as off and the next
// toggle turns it on.
constexpr std::uint8_t kHotPointOn = 2, kHotPointOff = 1;

// Dereferences the global kernel object without a check, so it must exist before any controller
// method runs.
AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

WindowPort* Window() {
    return g_lpAppKernelObject->lpMainWindow.load();
}

// Command 3 or 4 with a number as its decimal text.
bool SendNumberCommand(protocol::CommandCode code, int value) {
    // The number goes out as its decimal digits without a terminator: 2 is the single byte '2'.
    const std::string text = std::to_string(value);
    return protocol::SendSimpleCommand(
        code, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string TwoDigits(std::uint32_t value) {
    // Below 10 gets a leading zero (5 gives "05"); 10 and above keep their last two digits, so 125
    // gives "25".
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value % 100);
}

}  // namespace

ViewerController::ViewerController(PtzDialogFn ptzDialog) : remote_(std::move(ptzDialog)) {
    AppKernelObject& k = Kernel();
    // The stored level index is replaced by the number derived from the level code, so the kernel
    // and the controller hold the same number.
    levelNumber_ = ui::LevelNumberForCode(k.w_UserLevel, k.b_UserLevelIndex);
    k.b_UserLevelIndex = static_cast<std::uint8_t>(levelNumber_);
}

ViewerController::~ViewerController() {
    // Stops the worker first, so no queued job can run against a destroyed controller.
    Shutdown();
}

bool ViewerController::Start() {
    return worker_.Start();
}

void ViewerController::Shutdown() {
    worker_.Stop(kWorkerStopWaitMs);
    // Cleared here because a dropped hand-shake would never clear it.
    connectBusy_ = false;
}

bool ViewerController::PostCommand(CommandWorker::Job job, std::uint32_t key,
                                   CommandWorker::Drop drop) {
    return worker_.Post(std::move(job), key, drop);
}

// ---- work for the window ------------------------------------------------------------

bool ViewerController::RunForWindow(std::function<bool()> work, std::function<void(bool)> done,
                                    CommandWorker::Drop drop) {
    // Tickets only grow; a ticket with no entry in workDone_ is ignored by WorkDone.
    const std::uint32_t ticket = nextTicket_++;
    if (done) {
        // Without a `done` nothing is stored, yet the window still gets kMsgWorkDone and WorkDone
        // drops it.
        workDone_[ticket] = std::move(done);
    }
    const bool posted = worker_.Post(
        [ticket, work = std::move(work)] {
            bool result = false;
            try {
                // An empty `work` counts as failed.
                result = work && work();
            } catch (...) {
                // The window still hears of it: a button stays busy otherwise.
                if (WindowPort* window = Window()) {
                    window->PostWindowMessage(kMsgWorkDone, ticket, 0);
                }
                // The exception still leaves the job after the window was told the work failed.
                throw;
            }
            if (WindowPort* window = Window()) {
                window->PostWindowMessage(kMsgWorkDone, ticket, result ? 1 : 0);
            }
        },
        CommandWorker::kNoKey, drop);
    // A refused post removes its callback so it cannot fire later.
    if (!posted) {
        workDone_.erase(ticket);
    }
    return posted;
}

void ViewerController::WorkDone(std::uint32_t ticket, bool result) {
    const auto it = workDone_.find(ticket);
    if (it == workDone_.end()) {
        return;  // refused, or a stale ticket
    }
    // The entry is erased before `done` runs, so `done` may start new work through RunForWindow.
    auto done = std::move(it->second);
    workDone_.erase(it);
    done(result);
}

CommandRunner ViewerController::runner() {
    return [this](std::function<bool()> work, std::function<void(bool)> done) {
        // `done` is copied into RunForWindow so it is still here to report a refusal with false at
        // once.
        if (!RunForWindow(std::move(work), done) && done) {
            done(false);
        }
    };
}

void ViewerController::ReadPictureAdjustment(
    std::function<void(const std::optional<config::SliderPositions>&)> open) {
    // A second click while the read waits is the same request.
    if (pictureAdjustBusy_) {
        return;
    }
    // Cleared in the completion callback on the window thread, or below when the post is refused.
    pictureAdjustBusy_ = true;
    // The result is shared between the worker job, which fills it, and the window callback, which
    // reads it.
    auto positions = std::make_shared<std::optional<config::SliderPositions>>();
    const bool posted = RunForWindow(
        [positions] {
            *positions = config::ReadPictureAdjust();
            return positions->has_value();
        },
        [this, positions, open](bool) {
            pictureAdjustBusy_ = false;
            if (open) {
                open(*positions);
            }
        });
    if (!posted) {
        // A refused read reopens clicks and still lets the caller handle the empty result.
        pictureAdjustBusy_ = false;
        if (open) {
            open(std::nullopt);
        }
    }
}

// ---- what the window shows ------------------------------------------------------------

std::array<ViewerController::PanelKey, ViewerController::kPanelKeys> ViewerController::PanelKeys()
    const {
    // Each panel slot from the rule table has exactly one key here.
    static_assert(kPanelKeys == ui::kPanelSlotCount);
    std::array<PanelKey, kPanelKeys> keys{};
    const ViewerScreen now = screen();
    // In full screen every key is hidden, whatever the panel state.
    const bool open = panelOpen_ && !fullScreen_;
    for (int slot = 0; slot < kPanelKeys; ++slot) {
        const ui::PanelButtonSlot s = ui::PanelSlot(now.panelStyle, slot);
        PanelKey& key = keys[static_cast<std::size_t>(slot)];
        key.enabled = s.Has(ui::kSlotEnabled);
        key.shown =
            open && s.Has(ui::kSlotPresent) && MayActOnSlot(now, ViewerPath::PanelButton, slot);
    }
    return keys;
}

bool ViewerController::ChannelHasPanel() const {
    // True unless the current channel's style carries the no-panel flag.
    return (ui::PanelStyleFlags(panelStyle()) & ui::kStyleNoPanel) == 0;
}

bool ViewerController::ShowsChannelButtons() {
    return Kernel().b_DeviceType == kDeviceTypeGeneric;
}

bool ViewerController::ShowsPower() {
    const AppKernelObject& k = Kernel();
    // The power button needs both a 'q' or 's' recorder and user level 0.
    return (k.b_DeviceType == 'q' || k.b_DeviceType == 's') && k.w_UserLevel == 0;
}

// ---- rights ------------------------------------------------------------------

int ViewerController::panelStyle() const {
    const AppKernelObject& k = Kernel();
    // Selected channel 2 uses the second channel's device entry; any other value uses the first.
    return ui::PanelStyleOf(k.b_ChannelDevice[k.b_SelectedChannel == 2 ? 1 : 0]);
}

void ViewerController::SetScreen(bool panelOpen, bool fullScreen) {
    panelOpen_ = panelOpen;
    fullScreen_ = fullScreen;
}

ViewerScreen ViewerController::screen() const {
    return {levelNumber_, panelStyle(), panelOpen_, fullScreen_};
}

bool ViewerController::MayUseControl(int id) const {
    return remote::MayUseControl(levelNumber_, static_cast<std::uint16_t>(id));
}

bool ViewerController::MayOpenPanel() const {
    return PanelOffered(levelNumber_, panelStyle());
}

bool ViewerController::MenuOffersRetr() const {
    return MayActOnSlot(screen(), ViewerPath::PopupMenu, ui::kSlotRetr);
}

bool ViewerController::MenuOffersHotPoint() const {
    return MayActOnSlot(screen(), ViewerPath::PopupMenu, ui::kSlotPtz);
}

// ---- buttons -------------------------------------------------------------------

void ViewerController::SelectChannel(int channel) {
    // Only the generic two-channel recorder accepts channels 1 and 2; every other case does
    // nothing.
    if (Kernel().b_DeviceType != kDeviceTypeGeneric || (channel != 1 && channel != 2)) {
        return;  // one channel only
    }
    // A newer choice replaces one still waiting.
    worker_.PostLatest(kKeyChannel, [channel] {
        protocol::CommandPacket packet{};
        protocol::PutNumberPayload(packet, channel);
        if (!protocol::SendCommandNoReply(
                static_cast<std::uint8_t>(protocol::CommandCode::kSelectChannel), packet,
                packet.size(), 5)) {
            ShowMessage(msg::kChangeChannelFailed);
            return;
        }
        // The selected channel changes only after the recorder accepted the command.
        Kernel().b_SelectedChannel = static_cast<std::uint8_t>(channel);
        if (WindowPort* window = Window()) {
            window->SetButtonState(WindowButton::ChannelSelect, channel);
            window->RefreshLayout();
        }
    });
}

void ViewerController::ToggleResolution() {
    if (!MayUseControl(kIdResolution)) {
        return;
    }
    // The next value is taken from the setting when the command runs, so
    // that clicks queued behind each other step on in turn.
    PostCommand(
        [] {
            // Resolution 1 steps to 2 and any other value steps to 1.
            const int next = g_Globals.imageResolution == 1 ? 2 : 1;
            if (!SendNumberCommand(protocol::CommandCode::kSetResolution, next)) {
                ShowMessage(msg::kChangeResolutionFailed);
                return;  // the button and the setting stay as they were
            }
            g_Globals.imageResolution = next;
            if (WindowPort* window = Window()) {
                // The button shows 1 for resolution 2 and 0 for resolution 1.
                window->SetButtonState(WindowButton::Resolution, next == 2 ? 1 : 0);
            }
        },
        kKeyResolution);
}

void ViewerController::ToggleQuality() {
    if (!MayUseControl(kIdQuality)) {
        return;
    }
    PostCommand(
        [] {
            AppKernelObject& k = Kernel();
            const int quality = k.b_ImageQualitySetting;
            // Quality cycles 1, 2, 3, 1; a value outside 1..2 restarts at 1, so 3 and 0 both give
            // 1.
            const int next = quality >= 1 && quality < 3 ? quality + 1 : 1;
            if (!SendNumberCommand(protocol::CommandCode::kSetQuality, next)) {
                ShowMessage(msg::kChangeQualityFailed);
                return;
            }
            k.b_ImageQualitySetting = static_cast<std::uint8_t>(next);
            if (WindowPort* window = Window()) {
                // Button states 0..2 for quality 1..3.
                window->SetButtonState(WindowButton::Quality, next - 1);
            }
        },
        kKeyQuality);
}

// ---- connect and disconnect ----------------------------------------------------

void ViewerController::SetConnectBusy() {
    connectBusy_ = true;
    if (WindowPort* window = Window()) {
        window->SetButtonState(WindowButton::Connect, kButtonBusy);
    }
}

void ViewerController::ConnectOrDisconnect() {
    // The busy flag refuses a second click until the running hand-shake clears it.
    if (!MayUseControl(kIdConnect) || connectBusy_) {
        return;  // one hand-shake at a time
    }
    if (Kernel().f_ImageStreamOpen) {
        Disconnect();
    } else {
        Connect();
    }
}

void ViewerController::ConnectRefused() {
    // The button returns to 0 when the stream is open and 1 when it is closed, matching what a
    // finished Disconnect or Connect leaves.
    connectBusy_ = false;
    if (WindowPort* window = Window()) {
        window->SetButtonState(WindowButton::Connect, Kernel().f_ImageStreamOpen ? 0 : 1);
    }
}

void ViewerController::Connect() {
    SetConnectBusy();
    const bool posted = PostCommand([this] {
        if (WindowPort* window = Window()) {
            window->SetStatusText("CONNECT!!");
            window->SetButtonState(WindowButton::Connect, 0);
        }
        // The connection itself is made by the re-login thread; this job only starts it and clears
        // the busy flag.
        session::StartReLoginThread(kConnectReLoginStack, session::ReLoginCause::User);
        connectBusy_ = false;
    });
    if (!posted) {
        ConnectRefused();
    }
}

void ViewerController::Disconnect() {
    AppKernelObject& k = Kernel();
    // From now on a lost connection starts no re-login: the Disconnect wins
    // also while its hand-shake still waits in the queue.
    k.f_ReLoginHeld = 1;
    SetConnectBusy();
    const bool posted = PostCommand([this] {
        AppKernelObject& k = Kernel();
        // The record files close first (their last writes are flushed to the
        // disk, which may take long): off the window thread.
        if (beforeDisconnect_) {
            beforeDisconnect_();
        }
        // The re-login thread is stopped before the stream is torn down, so it cannot reopen it.
        session::StopReLoginThread(kReLoginStopWaitMs, true);
        // Only while images arrive: signal the image thread, wait up to two seconds for its
        // answer, then reset the pipeline.
        if (k.f_ImageDataReceiving) {
            platform::SetEvent(k.h_NotifyGetJPEGImageThreadResetEvent);
            platform::WaitOne(k.h_FeedBackForNotifyResetEvent, kNotifyAnswerWaitMs);
            RequestPipelineReset(kResetAnswerWaitMs);
        }
        // The stream counts as closed only after the reset, and the button then offers connect
        // (state 1).
        k.f_ImageStreamOpen = 0;
        if (WindowPort* window = Window()) {
            window->SetStatusText("DISCONNECT!!");
            window->SetSecondaryStatusText("");
            window->SetButtonState(WindowButton::Connect, 1);
        }
        connectBusy_ = false;
        // The alarm sound stop goes only to the supervisor of an MPEG-2 recorder, waiting up to
        // two seconds for the mailbox.
        if (k.w_UserLevel == 0 && k.b_DeviceType == kDeviceTypeMpeg2Dvr) {
            video::TryPostWindowMessage(video::kMailboxStopAlarmSound, kMailboxPostWaitMs);
        }
    });
    if (!posted) {
        // A refused disconnect releases the hold again, so a lost connection can still re-login.
        k.f_ReLoginHeld = 0;
        ConnectRefused();
    }
}

void ViewerController::Reconnect() {
    if (Kernel().f_ImageStreamOpen) {
        Disconnect();
    }
    // Connect is called directly rather than through ConnectOrDisconnect, so the busy flag set by
    // Disconnect does not stop it and both hand-shakes are posted.
    Connect();
}

// ---- panel keys -----------------------------------------------------------------

ViewerController::SlotOutcome ViewerController::PressSlot(ViewerPath path, int slot,
                                                          bool autoRepeat) {
    // Rights are checked against the screen state last given to SetScreen.
    if (!MayActOnSlot(screen(), path, slot)) {
        return SlotOutcome::None;
    }
    // These four slots act on their own state rather than sending a key, so auto-repeat must not
    // flip them.
    const bool toggle = slot == ui::kSlotTurbo || slot == ui::kSlotPtz || slot == ui::kSlotRetr ||
                        slot == ui::kSlotDigitalZoom;
    if (toggle && autoRepeat) {
        return SlotOutcome::None;  // a held toggle does not flicker
    }
    switch (slot) {
        case ui::kSlotTurbo:
            // Turbo changes only local state; nothing is sent.
            remote_.SetTurbo(!remote_.turbo());
            return SlotOutcome::TurboChanged;
        case ui::kSlotPtz:
            // PTZ sends nothing here; the window asks for the number and answers through
            // PtzAnswered.
            return remote_.PtzMayAsk() ? SlotOutcome::AskPtz : SlotOutcome::None;
        case ui::kSlotRetr:
            OnRetrWanted(Kernel().f_RETREnable == 0);
            return SlotOutcome::RetrChanged;
        case ui::kSlotDigitalZoom: {
            const AppKernelObject& k = Kernel();
            // While the R.E.T.R. guard applies to this recorder, digital zoom is refused.
            if (RetrGuardActive(k.b_DeviceType, k.f_RETREnable != 0)) {
                return SlotOutcome::None;
            }
            PostCommand([this] { remote_.DigitalZoom(); });
            return SlotOutcome::ZoomCursor;
        }
        default:
            break;
    }
    // Each slot has its own key, so repeats and releases of different keys never touch each other.
    const std::uint32_t key = kKeySlotBase + static_cast<std::uint32_t>(slot);
    auto send = [this, slot] { remote_.PressKey(slot); };
    if (autoRepeat) {
        // While one repeat of this key waits, the others are the same press;
        // the key's release drops it.
        return worker_.PostMerged(key, std::move(send)) ? SlotOutcome::Sent : SlotOutcome::Merged;
    }
    // The press itself goes out also when the key was let go before its turn
    // came (a short tap on a busy link); only a full queue drops it.
    return PostCommand(std::move(send), CommandWorker::kNoKey, CommandWorker::Drop::kStale)
               ? SlotOutcome::Sent
               : SlotOutcome::None;
}

void ViewerController::ReleaseSlot(int slot) {
    // Only jobs queued under the slot's key are cancelled; the first press was posted without a
    // key and is unaffected.
    worker_.Cancel(kKeySlotBase + static_cast<std::uint32_t>(slot));
}

void ViewerController::PtzAnswered(const PtzAnswer& answer) {
    // A cancelled dialog sends nothing.
    if (answer.kind == PtzAnswer::Kind::Cancel) {
        return;
    }
    PostCommand([this, answer] {
        remote_.PtzApply(answer);
        // Entering or leaving PTZ mode changes the channel's model, and
        // with it the panel.
        if (WindowPort* window = Window()) {
            window->RefreshLayout();
        }
    });
}

void ViewerController::Power() {
    if (!MayUseControl(kIdPower)) {
        return;
    }
    // The connection state is taken on the window thread at the click and handed over before the
    // power key job is queued.
    remote_.SetConnected(Kernel().f_ImageStreamOpen != 0);
    PostCommand([this] { remote_.PowerKey(); });
}

void ViewerController::ReadConfiguration() {
    // Two commands and the recorder's pause between them: never on the
    // window's thread. A second request while one waits takes its place.
    const bool queued = worker_.PostLatest(kKeyConfiguration, CommandWorker::Job([] {
                                               // The window always gets kMsgConfigurationRead: 1
                                               // after a successful read, 0 otherwise.
                                               const bool read = config::OpenConfigSheet();
                                               if (WindowPort* window = Window()) {
                                                   window->PostWindowMessage(kMsgConfigurationRead,
                                                                             read ? 1 : 0, 0);
                                               }
                                           }));
    if (!queued) {
        // A full queue: nothing will answer, so the window hears now that
        // nothing was read (its button must not stay busy).
        if (WindowPort* window = Window()) {
            window->PostWindowMessage(kMsgConfigurationRead, 0, 0);
        }
    }
}

void ViewerController::OnRetrWanted(bool enabled) {
    // The enables and the button change now; the [ALARM] key follows on
    // the worker.
    if (remote_.SetRetrState(enabled)) {
        PostCommand([this] { remote_.SendKey(false, kKeyAlarm); });
    }
}

bool ViewerController::PopupRetr() {
    if (!MenuOffersRetr()) {
        return false;
    }
    OnRetrWanted(Kernel().f_RETREnable == 0);
    return true;
}

bool ViewerController::PopupHotPoint() {
    if (!MenuOffersHotPoint()) {
        return false;
    }
    AppKernelObject& k = Kernel();
    // Toggles between on and off; any other mode becomes on.
    k.b_HotPointMode = k.b_HotPointMode == kHotPointOn ? kHotPointOff : kHotPointOn;
    return true;
}

std::optional<ViewerController::HotPointMark> ViewerController::PictureClick(
    int x, int y, const PictureRect& rect, bool fullScreen, int pictureWidth, int pictureHeight) {
    // A click counts only with hot point on, PTZ rights at this screen, and a point inside a
    // hot-point cell.
    if (Kernel().b_HotPointMode != kHotPointOn ||
        !MayActOnSlot(screen(), ViewerPath::PictureClick, ui::kSlotPtz) ||
        !HotPointCell(x, y, rect, fullScreen)) {
        return std::nullopt;
    }
    // A click is a camera move: a full queue drops the oldest one first.
    PostCommand([this, x, y, rect, fullScreen] { remote_.HotPointClick(x, y, rect, fullScreen); },
                CommandWorker::kNoKey, CommandWorker::Drop::kStale);
    // The marker in picture pixels.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // With a zero-sized rect or picture the command is still posted, but the marker is placed at
    // 0, 0.
    if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0 || height <= 0) {
        return HotPointMark{};
    }
    // Scales the offset inside the rect to picture pixels: with rect left 10, width 400 and a
    // picture 800 wide, x = 210 gives 200 * 800 / 400 = 400.
    return HotPointMark{static_cast<std::uint16_t>((x - rect.left) * pictureWidth / width),
                        static_cast<std::uint16_t>((y - rect.top) * pictureHeight / height)};
}

// ---- posts of the workers ---------------------------------------------------------

void ViewerController::OnRetrState(bool on) {
    // The recorder's state, applied only when it differs: several posts of
    // one change leave the client where the recorder is.
    if ((Kernel().f_RETREnable != 0) != on) {
        OnRetrWanted(on);
    }
}

void ViewerController::OnAlarmPictureSettings() {
    const AppKernelObject& k = Kernel();
    const std::uint32_t quality = k.dw_AlarmTriggerQuality,
                        resolution = k.dw_AlarmTriggerResolution;
    const std::uint32_t current = k.b_ImageQualitySetting;
    const auto currentResolution = static_cast<std::uint32_t>(g_Globals.imageResolution.load());
    // Once the settings match, the remembered state is cleared so a later difference is sent
    // again.
    if (quality == current && resolution == currentResolution) {
        alarmPictureWanted_.reset();
        return;
    }
    // Posted with every alarm frame: sent once per wanted state (the alarm's
    // settings against the settings in force).
    const std::uint64_t wanted = (std::uint64_t{quality & 0xFFFF} << 48) |
                                 (std::uint64_t{resolution & 0xFFFF} << 32) |
                                 ((current & 0xFFFF) << 16) | (currentResolution & 0xFFFF);
    // The same combination was already queued, so further alarm frames send nothing.
    if (alarmPictureWanted_ == wanted) {
        return;
    }
    alarmPictureWanted_ = wanted;
    worker_.PostLatest(kKeyAlarmPicture, [quality, resolution] {
        const AppKernelObject& k = Kernel();
        // The job compares against the settings as they are when it runs; a failed quality command
        // also skips the resolution command.
        if (quality != k.b_ImageQualitySetting &&
            !SendNumberCommand(protocol::CommandCode::kSetQuality, static_cast<int>(quality))) {
            return;
        }
        if (static_cast<std::int32_t>(resolution) != g_Globals.imageResolution) {
            SendNumberCommand(protocol::CommandCode::kSetResolution, static_cast<int>(resolution));
        }
    });
}

void ViewerController::OnTriggerCloseTime() {
    const AppKernelObject& k = Kernel();
    // One key per trigger minute: day in bits 16 and up, hour in bits 8..15, minute in bits 0..7.
    const std::uint32_t minute = (std::uint32_t{k.b_TriggerCloseDay} << 16) |
                                 (std::uint32_t{k.b_TriggerCloseHour} << 8) |
                                 k.b_TriggerCloseMinute;
    const std::uint32_t now = platform::GetTickCount();
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap; the same key
    // after 61 seconds is sent again.
    if (timedSentKey_ == minute && now - timedSentTick_ < kTriggerMinuteMs) {
        return;  // this trigger minute's command went out
    }
    timedSentKey_ = minute;
    timedSentTick_ = now;
    worker_.PostLatest(kKeyTimedCommand, [this] { remote_.TimedCommand(); });
}

void ViewerController::OnLoggedIn() {
    // The login reply reset the channel models and the re-login turned the
    // hot point off: PTZ mode is over.
    remote_.ForgetPtzMode();
}

// ---- rules -------------------------------------------------------------------------

std::optional<int> ViewerController::LayoutForResolutionCode(std::uint32_t code) {
    // Only codes 4 and 3 map to a layout; every other code, PAL sizes included, gives nothing.
    if (code == 4) {
        return 0;
    }
    if (code == 3) {
        return 1;
    }
    return std::nullopt;
}

int ViewerController::StartLayout() {
    AppKernelObject& k = Kernel();
    const bool qvga = g_Globals.imageResolution == 2;
    const bool pal = k.b_VideoStandard == 2;
    // NTSC gives layouts 0 and 1, PAL gives 2 and 3, the second of each for resolution 2: PAL at
    // resolution 2 is layout 3 with size code 5.
    const int layout = pal ? (qvga ? 3 : 2) : (qvga ? 1 : 0);
    const std::uint8_t sizeCode = pal ? (qvga ? 5 : 6) : (qvga ? 3 : 4);
    k.w_WindowMode = static_cast<std::uint16_t>(layout);
    k.b_ResolutionCode = sizeCode;
    // Both size codes are noted so that OnPictureSizeCode with code 0 later uses this size.
    k.b_LastResolutionCode = sizeCode;
    return layout;
}

std::optional<int> ViewerController::OnPictureSizeCode(std::uint32_t code) {
    AppKernelObject& k = Kernel();
    // Code 0 falls back to the size noted by StartLayout or an earlier report.
    const auto layout = LayoutForResolutionCode(code != 0 ? code : k.b_ResolutionCode.load());
    if (layout) {
        // Layout 0 sets resolution 1 and layout 1 sets resolution 2; a code with no layout changes
        // no setting.
        g_Globals.imageResolution = *layout == 0 ? 1 : 2;
        k.w_WindowMode = static_cast<std::uint16_t>(*layout);
    }
    return layout;
}

int ViewerController::AddressLastNumber(const std::string& address) {
    const auto dot = address.find_last_of('.');
    // Without a dot the whole string is taken as the number.
    const std::string tail = dot == std::string::npos ? address : address.substr(dot + 1);
    int value = 0;
    for (char c : tail) {
        // Any non-digit makes the whole result 0; an empty tail skips the loop and also gives 0.
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
        // Stops as soon as the value passes 255, so a tail of "300" gives 0 and long digit runs
        // cannot overflow.
        if (value > 255) {
            return 0;
        }
    }
    return value;
}

int ViewerController::OnlineUserCount() {
    const auto users = protocol::DecodeOnlineUsers(Kernel().ab_OnlineUsers);
    // The table is filled by the configuration sheet; until then the one
    // user known to be online is this one.
    return std::max(static_cast<int>(users.size()), 1);
}

std::string ViewerController::StatusCodeText(std::uint32_t code, std::uint32_t value) {
    switch (code) {
        case session::kStatusElapsed:
            // The value is split by 60 into two-digit fields: 125 gives "ESCAPED TIME:02:05".
            return "ESCAPED TIME:" + TwoDigits(value / 60) + ":" + TwoDigits(value % 60);
        case session::kStatusStartLogin:
            return "Start login";
        case 2:
            return "Server is too busy!! Try later !!";
        case session::kStatusLoginFailed:
            return "Login process is failed,wait a moment !!";
        case session::kStatusTooManyUsers:
            return "System relogin too many times.Wait for 40 sec!!\nApplication will try again.";
        // Codes without a text return an empty string, which callers take to mean nothing is
        // shown.
        default:
            return {};
    }
}

}  // namespace travik::remote
