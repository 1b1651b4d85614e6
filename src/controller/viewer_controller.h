// The viewer window's rules, without the window: what each user action
// does, who may do it, and what the window is told to show (through the
// window port). Every command to the recorder runs on the connection's
// command worker, so that the window thread posts and returns at once; the
// results come back as posts (a button state, a status text, a message box
// shown without waiting). The widgets paint and forward one call per action.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "config/picture_adjust.h"
#include "controller/viewer_rights.h"
#include "remote/command_runner.h"
#include "remote/command_worker.h"
#include "remote/key_dispatch.h"

namespace travik::remote {

class ViewerController {
  public:
    // Worker job keys: one per kind of request whose newer form replaces an
    // older one still queued.
    static constexpr std::uint32_t kKeyAlarmPicture = 1;
    static constexpr std::uint32_t kKeyTimedCommand = 2;
    static constexpr std::uint32_t kKeyResolution = 3;
    static constexpr std::uint32_t kKeyQuality = 4;
    static constexpr std::uint32_t kKeyChannel = 5;
    static constexpr std::uint32_t kKeyConfiguration = 6;
    static constexpr std::uint32_t kKeyPictureAdjust = 7;
    // Held keys: kKeySlotBase + panel slot.
    static constexpr std::uint32_t kKeySlotBase = 0x100;

    // The user level from the login (code and the stored level number).
    explicit ViewerController(PtzDialogFn ptzDialog = {});
    ~ViewerController();
    ViewerController(const ViewerController&) = delete;
    ViewerController& operator=(const ViewerController&) = delete;

    // Starts the command worker; false when it can't be created (every
    // command is then dropped with a trace line).
    bool Start();
    // Stops the worker; queued commands are dropped.
    void Shutdown();

    RemoteControl& remote() { return remote_; }
    CommandWorker& worker() { return worker_; }

    // ---- rights -----------------------------------------------------------
    int levelNumber() const { return levelNumber_; }
    // The current channel's panel style.
    int panelStyle() const;
    // What the window shows now (the window tells at every change).
    void SetScreen(bool panelOpen, bool fullScreen);
    ViewerScreen screen() const;
    bool MayUseControl(int id) const;
    bool MayOpenPanel() const;
    bool MenuOffersRetr() const;
    bool MenuOffersHotPoint() const;

    // ---- user actions (window thread) ---------------------------------
    void SelectChannel(int channel);
    void ToggleResolution();
    void ToggleQuality();
    // CONNECT / DISCONNECT: the button is busy until the hand-shake ran.
    void ConnectOrDisconnect();
    void Connect();
    void Disconnect();
    // A lost connection's reconnect: disconnect when open, then connect.
    void Reconnect();
    bool connectBusy() const { return connectBusy_.load(); }
    // Runs first in a disconnect's hand-shake, on the worker (the open
    // record files close, which may wait on the disk).
    void SetBeforeDisconnect(std::function<void()> hook) { beforeDisconnect_ = std::move(hook); }

    // What a panel key or its shortcut asks the window to do besides.
    enum class SlotOutcome {
        None,          // refused, or nothing to show
        Sent,          // a command went to the worker
        Merged,        // a held key's repeat, merged into the one queued
        TurboChanged,  // the panel's images change
        AskPtz,        // the window asks the PTZ number, then PtzAnswered
        RetrChanged,   // R.E.T.R. changed state
        ZoomCursor,    // digital zoom: the window shows the zoom cursor
    };
    SlotOutcome PressSlot(ViewerPath path, int slot, bool autoRepeat = false);
    // The key was let go: its repeats still waiting are dropped (the press
    // itself goes out), so nothing is sent for it after it went in flight.
    void ReleaseSlot(int slot);
    // The PTZ dialog's answer; the mode change reaches the window as a
    // layout refresh.
    void PtzAnswered(const PtzAnswer& answer);
    void Power();
    // Reads the recorder's configuration for the sheet on the worker; the
    // window gets kMsgConfigurationRead (wParam 1: read, 0: failed, 4029
    // shown, or refused by a full queue, nothing shown).
    static constexpr std::uint32_t kMsgConfigurationRead = 0x40C;
    void ReadConfiguration();
    // Picture adjustment: its values are read on the worker; `open` gets
    // them on the window thread (a failure has shown its message).
    // `open` gets nothing when the read failed.
    void ReadPictureAdjustment(
        std::function<void(const std::optional<config::SliderPositions>&)> open);

    // ---- work that waits on the recorder or the disk ----------------------
    // `work` runs on the worker; `done` gets its result on the window thread
    // when the window hands kMsgWorkDone (wParam the ticket, lParam the
    // result) back to WorkDone. False (and `done` dropped) when the queue
    // refused the work; the window then shows the state it left.
    static constexpr std::uint32_t kMsgWorkDone = 0x40D;
    bool RunForWindow(std::function<bool()> work, std::function<void(bool)> done,
                      CommandWorker::Drop drop = CommandWorker::Drop::kNever);
    void WorkDone(std::uint32_t ticket, bool result);
    // The same for dialogs that send commands of their own; a refused work
    // reports false at once.
    CommandRunner runner();

    // ---- what the window shows ---------------------------------------------
    // A panel key: shown while the panel is open, the key is on this
    // style's panel and this level sees it; enabled as the style says.
    struct PanelKey {
        bool shown = false;
        bool enabled = false;
    };
    static constexpr int kPanelKeys = 65;
    std::array<PanelKey, kPanelKeys> PanelKeys() const;
    // Whether the current channel has a panel at all (a plain camera has none).
    bool ChannelHasPanel() const;
    // The channel buttons belong to two-channel recorders; the power button
    // to the 'q' and 's' recorders and the supervisor.
    static bool ShowsChannelButtons();
    static bool ShowsPower();

    // Popup menu.
    bool PopupRetr();
    bool PopupHotPoint();
    // A click at window point (x, y) in the picture `rect` (window pixels):
    // when a hot-point command was posted, the marker's place in picture
    // pixels of a `pictureWidth` x `pictureHeight` picture.
    struct HotPointMark {
        std::uint16_t x = 0, y = 0;
    };
    std::optional<HotPointMark> PictureClick(int x, int y, const PictureRect& rect, bool fullScreen,
                                             int pictureWidth, int pictureHeight);

    // ---- posts of the workers (window thread) ---------------------------
    // 0x407: the recorder's R.E.T.R. state.
    void OnRetrState(bool on);
    // 0x405: the alarm's picture settings (sent once per wanted state).
    void OnAlarmPictureSettings();
    // 0x409: the time-of-day trigger (sent once per trigger minute).
    void OnTriggerCloseTime();
    // Status code 5: logged in again (the login reset the channel models).
    void OnLoggedIn();

    // ---- rules ----------------------------------------------------------
    // The layout for a picture size code of the recorder; only the NTSC
    // sizes move the window (4: layout 0, 3: layout 1).
    static std::optional<int> LayoutForResolutionCode(std::uint32_t code);
    // The window's first layout from the video standard and the resolution
    // setting; the picture size the window then expects is noted.
    static int StartLayout();
    // The recorder reports picture size `code` (0: the one last noted): the
    // layout the window goes to, with the settings that follow it; nothing
    // when the size moves no window.
    static std::optional<int> OnPictureSizeCode(std::uint32_t code);
    // The last number of a dotted address ("IP:%d"); 0 when there is none.
    static int AddressLastNumber(const std::string& address);
    // Users online in the table of command 10 (at least this one).
    static int OnlineUserCount();
    // The status text of a 0x41B code, empty for codes that show none.
    static std::string StatusCodeText(std::uint32_t code, std::uint32_t value);

  private:
    bool PostCommand(CommandWorker::Job job, std::uint32_t key = CommandWorker::kNoKey,
                     CommandWorker::Drop drop = CommandWorker::Drop::kNever);
    // A refused hand-shake: the button back to what it showed.
    void ConnectRefused();
    // R.E.T.R. to `enabled`: the state now, the [ALARM] key on the worker.
    void OnRetrWanted(bool enabled);
    void SetConnectBusy();

    RemoteControl remote_;
    CommandWorker worker_;
    int levelNumber_ = 0;
    bool panelOpen_ = false;
    bool fullScreen_ = false;
    std::atomic<bool> connectBusy_{false};  // set by the window thread, cleared by the worker
    std::function<void()> beforeDisconnect_;
    // Window thread: the `done` of each work still running, by ticket.
    std::map<std::uint32_t, std::function<void(bool)>> workDone_;
    std::uint32_t nextTicket_ = 1;
    bool pictureAdjustBusy_ = false;  // window thread
    // The last wanted alarm picture settings sent (quality, resolution, and
    // the settings they were asked against).
    std::optional<std::uint64_t> alarmPictureWanted_;
    // The trigger minute whose timed command went out, and when.
    std::optional<std::uint32_t> timedSentKey_;
    std::uint32_t timedSentTick_ = 0;
};

}  // namespace travik::remote
