// The remote control of the viewer window: front-panel keys, the built-in
// camera commands, PTZ mode, power and R.E.T.R. Every press becomes command
// 11 with a payload built from the command file for the current channel's
// device model. The sends run on the connection's command worker (each
// blocks it for up to the transaction's time-outs); the window thread reads
// the state (turbo, PTZ mode, numbers), which is kept in atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/ctrl_file.h"
#include "remote/key_payload.h"

namespace travik::remote {

// Labels of the R.E.T.R button for the two states.
inline constexpr char kRetrEnabledLabel[] = "R.E.T.R.(Enable)";
inline constexpr char kRetrDisabledLabel[] = "R.E.T.R.(Disable)";

// Channel models whose R.E.T.R button also sends the [ALARM] key.
inline constexpr int kAlarmKeyModelA = 9;
inline constexpr int kAlarmKeyModelB = 15;

// The PTZ selection dialog's answer.
struct PtzAnswer {
    enum class Kind { Ok, Escape, Cancel };
    Kind kind = Kind::Cancel;
    int number = 0;  // the typed PTZ number (Ok only); not checked by the dialog

    static PtzAnswer Ok(int number) { return {Kind::Ok, number}; }
    static PtzAnswer Escape() { return {Kind::Escape, 0}; }
    static PtzAnswer Cancel() { return {Kind::Cancel, 0}; }
};

// Shows the PTZ selection dialog with the channel's current number.
using PtzDialogFn = std::function<PtzAnswer(int currentPtzNumber)>;

inline constexpr int kChannelCount = 2;

class RemoteControl {
  public:
    explicit RemoteControl(PtzDialogFn ptzDialog = {}, bool connected = false);

    // Loads the command file and binds the device models, whatever the
    // load's result (a failed load leaves every model without commands).
    bool LoadCommandFile(const std::string& path);

    // A front-panel key as its button sends it: the TURBO state is passed on
    // only by the joystick arrows and the zoom and focus keys.
    bool PressKey(int keyIndex);

    // Sends key `keyIndex` (section position - 2) for the current channel;
    // repeat count = turbo step when `turbo` is set, else 1. Nothing is sent
    // or shown while the R.E.T.R guard holds, except [ALARM]; 4093 when the
    // channel's model has no entry.
    bool SendKey(bool turbo, int keyIndex);

    // Sends one record as command 11. 4084 for a record without command (or
    // one that cannot be built), 4065 when the send fails.
    bool DispatchKeyCommand(const CommandRecord& record, const DeviceEntry& entry,
                            std::uint8_t deviceId, std::uint8_t repeat);

    // PTZ button: enter, re-select or (dialog ESC) leave PTZ mode on the
    // current channel. True when a command went out and was accepted.
    bool PtzButton();
    // PtzButton in two steps, for a dialog on another thread than the send:
    // whether the dialog may be asked (4089 under the R.E.T.R guard) ...
    bool PtzMayAsk();
    // ... and what its answer does.
    bool PtzApply(const PtzAnswer& answer);
    // "Digital Zoom" button; skipped silently under the R.E.T.R guard.
    bool DigitalZoom();
    // The timed command of the time-of-day trigger.
    bool TimedCommand();
    // A click on the picture in hot-point mode; clicks outside the grid are
    // ignored (false, nothing shown).
    bool HotPointClick(int x, int y, const PictureRect& rect, bool fullScreen);
    // Power key: channel 1's model and device ID; 4034 when not connected.
    bool PowerKey();
    // R.E.T.R button: toggles the function and, on a model 9 or 15 channel,
    // sends [ALARM]. False only when that send failed.
    bool RetrButton();
    // R.E.T.R's wanted state: the enables, the button; true when the
    // current channel's model also wants the [ALARM] key sent.
    bool SetRetrState(bool enabled);
    // PTZ mode ends on every channel: a login reply has reset the models.
    void ForgetPtzMode();

    // The key section names ("[PLAY]") that have a command for `model`;
    // empty for a model without an entry.
    std::vector<std::string> KeysOfModel(int model) const;

    // ---- state of the window -------------------------------------------
    void SetConnected(bool connected) { connected_ = connected; }
    bool connected() const { return connected_.load(); }
    void SetPtzDialog(PtzDialogFn dialog) { ptzDialog_ = std::move(dialog); }
    // Channel index 0 or 1; other indexes are ignored. The IDs live in the
    // shared record (b_ChannelDeviceId), which login and APPLY fill from the
    // recorder's configuration.
    void SetDeviceId(int channel, std::uint8_t id);
    std::uint8_t deviceId(int channel) const;
    std::uint8_t ptzNumber(int channel) const;
    bool inPtzMode(int channel) const;
    void SetTurbo(bool on) { turbo_ = on; }
    bool turbo() const { return turbo_.load(); }
    // A step of 0 counts as 1: a key always goes out at least once. The step
    // lives in the shared record, which the settings file keeps ("Turbo Step").
    void SetTurboStep(std::uint8_t step);
    std::uint8_t turboStep() const;
    bool powerOn() const { return powerOn_.load(); }

    const CtrlFile& commandFile() const { return file_; }

  private:
    struct Channel {
        std::atomic<std::uint8_t> ptzNumber{1};
        std::atomic<bool> ptzMode{false};
        std::atomic<std::uint8_t> savedModel{0};
    };

    // The device entry bound to `model`, nullptr when it has none.
    const DeviceEntry* EntryOfModel(int model) const;
    KeyContext ContextFor(int channel, std::uint8_t deviceId) const;
    // Sends a built payload; 4065 on failure when `reportFailure`.
    bool SendPayload(const KeyPayload& payload, bool reportFailure = true);
    bool EnterPtzMode(int channel, int number);
    bool LeavePtzMode(int channel);
    bool SelectPtzNumber(int channel, int number);

    CtrlFile file_;
    ModelBinding binding_{};
    std::array<Channel, kChannelCount> channels_{};
    std::atomic<bool> turbo_{false};
    std::atomic<bool> powerOn_{false};
    std::atomic<bool> connected_{false};
    PtzDialogFn ptzDialog_;
};

// Channel index of the shared record's selected channel: 0 for channel 1,
// else 1.
int CurrentChannelIndex();

// Key index of a key name: "PLAY", "[PLAY]", "joystick_left" (any case).
std::optional<int> KeyIndexByName(std::string_view name);

}  // namespace travik::remote
