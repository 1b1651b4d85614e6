// The viewer window's rules, without the window: what each user action
// does, who may do it, and what the window is told to show (through the
// window port). Every command to the recorder runs on the connection's
// command worker, so that the window thread posts and returns at once; the
// results come back as posts (a button state, a status text, a message box
// shown without waiting). The widgets paint and forward one call per action.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controller/viewer_rights.h"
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
    // Called before a disconnect's hand-shake, on the window thread (the
    // open record files close).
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
    // shown).
    static constexpr std::uint32_t kMsgConfigurationRead = 0x40C;
    void ReadConfiguration();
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
    // Users online in the table of command 10 (at least this one).
    static int OnlineUserCount();
    // The status text of a 0x41B code, empty for codes that show none.
    static std::string StatusCodeText(std::uint32_t code, std::uint32_t value);

  private:
    void PostCommand(CommandWorker::Job job, std::uint32_t key = CommandWorker::kNoKey);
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
    // The last wanted alarm picture settings sent (quality, resolution, and
    // the settings they were asked against).
    std::optional<std::uint64_t> alarmPictureWanted_;
    // The trigger minute whose timed command went out, and when.
    std::optional<std::uint32_t> timedSentKey_;
    std::uint32_t timedSentTick_ = 0;
};

}  // namespace travik::remote
