/*
 * Turns the viewer's remote-control actions into command-11 sends for the current channel. A key
 * press reads the channel's model from the shared record and maps it to a device entry through the
 * binding that LoadCommandFile builds. It then passes that entry's record to BuildKeyPayload. PTZ,
 * digital zoom, timed and hot-point actions build fixed camera payloads instead. Every send goes
 * through SendPayload with a five-second time-out. PTZ mode swaps the channel's model in the
 * shared record for a camera-control model and restores the saved one on leaving, so keys pressed
 * meanwhile use the PTZ model's commands.
 */
#include "remote/key_dispatch.h"

#include <algorithm>
#include <cctype>

#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "core/ports.h"
#include "protocol/command_transaction.h"

namespace travik::remote {

namespace {

// Passed as the transaction time-out of every send, so a failing send can hold the command worker
// for this long.
constexpr std::uint16_t kKeyTimeoutSeconds = 5;
// Written to b_HotPointMode after entering PTZ mode or after an accepted hot-point click.
constexpr std::uint8_t kHotPointOn = 2;
// Written to b_HotPointMode only when PTZ mode is left with an accepted command.
constexpr std::uint8_t kHotPointOff = 1;

// Guards the public per-channel accessors; the private paths index channels_ with
// CurrentChannelIndex, which only yields 0 or 1.
bool ValidChannel(int channel) {
    return channel >= 0 && channel < kChannelCount;
}

// The channel's model number as the shared record holds it.
int ModelOf(int channel) {
    return g_lpAppKernelObject->b_ChannelDevice[static_cast<std::size_t>(channel)].load();
}

// The channel's device ID: the recorder's configuration has it (copied
// after login and after APPLY).
std::uint8_t DeviceIdOf(int channel) {
    return g_lpAppKernelObject->b_ChannelDeviceId[static_cast<std::size_t>(channel)].load();
}

// Writes the shared record, so every later ModelOf call sees the new model; entering PTZ mode
// relies on this to route key lookups to the PTZ model's entry.
void SetModel(int channel, int model) {
    g_lpAppKernelObject->b_ChannelDevice[static_cast<std::size_t>(channel)] =
        static_cast<std::uint8_t>(model);
}

// Reads the device type and R.E.T.R flag live on every call, so a change made by SetRetrState
// takes effect on the next press.
bool GuardActive() {
    const AppKernelObject& kernel = *g_lpAppKernelObject;
    return RetrGuardActive(kernel.b_DeviceType.load(), kernel.f_RETREnable.load() != 0);
}

}  // namespace

// Any selected-channel value other than 1, including 0, maps to index 1.
int CurrentChannelIndex() {
    return g_lpAppKernelObject->b_SelectedChannel.load() == 1 ? 0 : 1;
}

// Normalises the name to an upper-case bracketed section before the lookup: "joystick_left"
// becomes "[JOYSTICK_LEFT]", and "[play]" becomes "[PLAY]". An empty name becomes "[]".
std::optional<int> KeyIndexByName(std::string_view name) {
    std::string section;
    section.reserve(name.size() + 2);
    if (name.empty() || name.front() != '[') {
        section += '[';
    }
    for (char c : name) {
        section += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (section.back() != ']') {
        section += ']';
    }
    const int index = KeyIndexOf(section);
    if (index < 0) {
        return std::nullopt;
    }
    return index;
}

RemoteControl::RemoteControl(PtzDialogFn ptzDialog, bool connected)
    : connected_(connected), ptzDialog_(std::move(ptzDialog)) {
    // Marks every model as unbound, so EntryOfModel returns nullptr until a command file is
    // loaded.
    binding_.fill(-1);
}

bool RemoteControl::LoadCommandFile(const std::string& path) {
    const bool loaded =
        LoadCtrlFileFromPath(path, file_, [](std::uint32_t number) { ShowMessage(number); });
    // The binding is rebuilt even when loading failed, so the old bindings never outlive a new
    // load.
    binding_ = BindDeviceModels(file_);
    return loaded;
}

const DeviceEntry* RemoteControl::EntryOfModel(int model) const {
    // Two range checks: the model must index the binding, and the bound entry (-1 when unbound)
    // must index the loaded entries.
    if (model < 0 || model >= static_cast<int>(binding_.size())) {
        return nullptr;
    }
    const int entry = binding_[static_cast<std::size_t>(model)];
    if (entry < 0 || entry >= static_cast<int>(file_.entries.size())) {
        return nullptr;
    }
    return &file_.entries[static_cast<std::size_t>(entry)];
}

// The user level and R.E.T.R state are read afresh for each payload; the PTZ number comes from the
// given channel's own state.
KeyContext RemoteControl::ContextFor(int channel, std::uint8_t deviceId) const {
    const AppKernelObject& kernel = *g_lpAppKernelObject;
    return KeyContext{
        .deviceId = deviceId,
        .controlByte = ControlByteForLevelIndex(kernel.b_UserLevelIndex.load()),
        .ptzNumber = channels_[static_cast<std::size_t>(channel)].ptzNumber,
        .retrEnabled = kernel.f_RETREnable.load() != 0,
    };
}

// With `reportFailure` false, a failed send is only reported through the result.
bool RemoteControl::SendPayload(const KeyPayload& payload, bool reportFailure) {
    const bool sent = protocol::SendSimpleCommand(protocol::CommandCode::kSendKeyString, payload,
                                                  {}, nullptr, kKeyTimeoutSeconds);
    if (!sent && reportFailure) {
        ShowMessage(kMsgSendCommandFailed);
    }
    return sent;
}

bool RemoteControl::PressKey(int keyIndex) {
    // TURBO reaches the send only when it is on and the key is one of the eight that pass it; all
    // other keys go out once.
    return SendKey(turbo_ && KeyPassesTurbo(keyIndex), keyIndex);
}

// The steps run in this order: range check, then the R.E.T.R guard (silent refusal), then the
// entry lookup (4093), then the dispatch. A turbo send repeats turboStep() times, which is never
// 0.
bool RemoteControl::SendKey(bool turbo, int keyIndex) {
    if (keyIndex < 0 || keyIndex >= static_cast<int>(kKeyCount)) {
        return false;
    }
    const int channel = CurrentChannelIndex();
    const std::uint8_t deviceId = DeviceIdOf(channel);
    const AppKernelObject& kernel = *g_lpAppKernelObject;
    if (RetrGuardBlocks(kernel.b_DeviceType.load(), kernel.f_RETREnable.load() != 0, keyIndex)) {
        return false;
    }
    const DeviceEntry* entry = EntryOfModel(ModelOf(channel));
    if (entry == nullptr) {
        ShowMessage(kMsgNoDeviceProtocol);
        return false;
    }
    return DispatchKeyCommand(entry->keys[static_cast<std::size_t>(keyIndex)], *entry, deviceId,
                              turbo ? turboStep() : 1);
}

bool RemoteControl::DispatchKeyCommand(const CommandRecord& record, const DeviceEntry& entry,
                                       std::uint8_t deviceId, std::uint8_t repeat) {
    // A record too long or inconsistent to build is treated like a missing
    // command rather than sent cut short.
    const auto payload =
        BuildKeyPayload(record, entry, ContextFor(CurrentChannelIndex(), deviceId), repeat);
    if (!payload) {
        ShowMessage(kMsgCommandNotSupported);
        return false;
    }
    return SendPayload(*payload);
}

bool RemoteControl::PtzButton() {
    if (!PtzMayAsk()) {
        return false;
    }
    const int channel = CurrentChannelIndex();
    const std::uint8_t number = channels_[static_cast<std::size_t>(channel)].ptzNumber;
    // Without a dialog the answer is Cancel, so the press returns false and nothing is sent.
    return PtzApply(ptzDialog_ ? ptzDialog_(number) : PtzAnswer::Cancel());
}

bool RemoteControl::PtzMayAsk() {
    const int channel = CurrentChannelIndex();
    // The guard blocks only entering PTZ mode; a channel already in PTZ mode may still ask, so the
    // user can leave it.
    if (!channels_[static_cast<std::size_t>(channel)].ptzMode && GuardActive()) {
        ShowMessage(kMsgPtzBlockedByRetr);
        return false;
    }
    return true;
}

bool RemoteControl::PtzApply(const PtzAnswer& answer) {
    const int channel = CurrentChannelIndex();
    Channel& state = channels_[static_cast<std::size_t>(channel)];
    switch (answer.kind) {
        case PtzAnswer::Kind::Cancel:
            return false;
        case PtzAnswer::Kind::Escape:
            // Outside PTZ mode there is nothing to leave.
            return state.ptzMode && LeavePtzMode(channel);
        case PtzAnswer::Kind::Ok:
            // Checked here rather than by the dialog, so an out-of-range number shows 4095 and
            // nothing is sent.
            if (!ValidPtzNumber(answer.number)) {
                ShowMessage(kMsgPtzNumberInvalid);
                return false;
            }
            return state.ptzMode ? SelectPtzNumber(channel, answer.number)
                                 : EnterPtzMode(channel, answer.number);
    }
    // Reached only for a kind value outside the enum.
    return false;
}

// Only the flags are cleared; savedModel and b_HotPointMode keep their values, because the login
// reply has already set the models.
void RemoteControl::ForgetPtzMode() {
    for (Channel& channel : channels_) {
        channel.ptzMode = false;
    }
}

bool RemoteControl::EnterPtzMode(int channel, int number) {
    Channel& state = channels_[static_cast<std::size_t>(channel)];
    // Must be stored before ContextFor, which reads the PTZ number from this channel's state.
    state.ptzNumber = static_cast<std::uint8_t>(number);
    const auto payload = PtzSelectPayload(ContextFor(channel, DeviceIdOf(channel)));
    // The mode switch stands even when the recorder does not take the
    // command; the user leaves it with the PTZ button.
    const int model = ModelOf(channel);
    state.savedModel = static_cast<std::uint8_t>(model);
    SetModel(channel, PtzModelFor(model));
    state.ptzMode = true;
    g_lpAppKernelObject->b_HotPointMode = kHotPointOn;
    // The failure message is suppressed. Because PtzApply has already checked the number, the
    // payload is missing only for a number outside 1..4.
    return payload && SendPayload(*payload, false);
}

bool RemoteControl::SelectPtzNumber(int channel, int number) {
    Channel& state = channels_[static_cast<std::size_t>(channel)];
    // Kept so that a failed or unbuildable send leaves the channel on its old PTZ number.
    const std::uint8_t previous = state.ptzNumber.load();
    state.ptzNumber = static_cast<std::uint8_t>(number);
    const auto payload = PtzSelectPayload(ContextFor(channel, DeviceIdOf(channel)));
    if (!payload || !SendPayload(*payload)) {
        state.ptzNumber = previous;
        return false;
    }
    return true;
}

bool RemoteControl::LeavePtzMode(int channel) {
    Channel& state = channels_[static_cast<std::size_t>(channel)];
    // Unlike entering, leaving is all or nothing: on a failed send the model, the flag and the
    // hot-point mode all stay as they were.
    if (!SendPayload(PtzLeavePayload(ContextFor(channel, DeviceIdOf(channel))))) {
        return false;
    }
    SetModel(channel, state.savedModel.load());
    state.ptzMode = false;
    g_lpAppKernelObject->b_HotPointMode = kHotPointOff;
    return true;
}

bool RemoteControl::DigitalZoom() {
    // The refusal is silent, and no message is shown.
    if (GuardActive()) {
        return false;
    }
    const int channel = CurrentChannelIndex();
    return SendPayload(DigitalZoomPayload(ContextFor(channel, DeviceIdOf(channel))));
}

// No R.E.T.R guard applies to the timed command.
bool RemoteControl::TimedCommand() {
    const int channel = CurrentChannelIndex();
    return SendPayload(TimedCommandPayload(ContextFor(channel, DeviceIdOf(channel))));
}

bool RemoteControl::HotPointClick(int x, int y, const PictureRect& rect, bool fullScreen) {
    const auto cell = HotPointCell(x, y, rect, fullScreen);
    if (!cell) {
        return false;
    }
    const int channel = CurrentChannelIndex();
    const KeyContext context = ContextFor(channel, DeviceIdOf(channel));
    // The payload is built for the channel's current model. For models other than 8 and 11,
    // HotPointPayload gives an all-zero payload, which is still sent.
    if (!SendPayload(HotPointPayload(ModelOf(channel), *cell, context))) {
        return false;
    }
    g_lpAppKernelObject->b_HotPointMode = kHotPointOn;
    return true;
}

bool RemoteControl::PowerKey() {
    if (!connected_) {
        ShowMessage(kMsgConnectFailed);
        return false;
    }
    // Power always uses channel index 0's model and device ID, whichever channel is selected.
    constexpr int kChannel1 = 0;
    const DeviceEntry* entry = EntryOfModel(ModelOf(kChannel1));
    if (entry == nullptr) {
        ShowMessage(kMsgNoDeviceProtocol);
        return false;
    }
    if (!DispatchKeyCommand(entry->power, *entry, DeviceIdOf(kChannel1), 1)) {
        return false;
    }
    // The power state is tracked locally: it flips only when the command was accepted and is never
    // read back from the device.
    powerOn_ = !powerOn_;
    return true;
}

bool RemoteControl::RetrButton() {
    if (SetRetrState(g_lpAppKernelObject->f_RETREnable.load() == 0)) {
        // [ALARM] is exempt from the R.E.T.R guard, so this send goes out even though R.E.T.R has
        // just been turned on. It is sent without turbo, so it goes out once.
        return SendKey(false, kKeyAlarm);
    }
    return true;
}

bool RemoteControl::SetRetrState(bool enabled) {
    AppKernelObject& kernel = *g_lpAppKernelObject;
    // The R.E.T.R flag and both alarm enables are always set together to the same value.
    kernel.f_RETREnable = enabled ? 1 : 0;
    kernel.b_AlarmRecordEnable = enabled ? 1 : 0;
    kernel.b_AlarmAudioEnable = enabled ? 1 : 0;
    // Without a main window, only the shared record changes.
    if (WindowPort* window = kernel.lpMainWindow.load()) {
        window->SetButtonState(WindowButton::Retr, enabled ? 1 : 0,
                               std::string(enabled ? kRetrEnabledLabel : kRetrDisabledLabel));
    }
    // The model is read after the state change, from the current channel only.
    const int model = ModelOf(CurrentChannelIndex());
    return model == kAlarmKeyModelA || model == kAlarmKeyModelB;
}

std::vector<std::string> RemoteControl::KeysOfModel(int model) const {
    std::vector<std::string> names;
    const DeviceEntry* entry = EntryOfModel(model);
    if (entry == nullptr) {
        return names;
    }
    for (std::size_t key = 0; key < kKeyCount; ++key) {
        // A key counts as having a command when its record length is nonzero; its name is taken
        // from the section table offset by kFirstKeySection.
        if (entry->keys[key].length != 0) {
            names.emplace_back(kSectionNames[kFirstKeySection + key]);
        }
    }
    return names;
}

void RemoteControl::SetDeviceId(int channel, std::uint8_t id) {
    // An out-of-range channel is ignored without any message.
    if (ValidChannel(channel)) {
        g_lpAppKernelObject->b_ChannelDeviceId[static_cast<std::size_t>(channel)] = id;
    }
}

std::uint8_t RemoteControl::deviceId(int channel) const {
    return ValidChannel(channel) ? DeviceIdOf(channel) : std::uint8_t{0};
}

void RemoteControl::SetTurboStep(std::uint8_t step) {
    // The step is stored as given, including 0; turboStep() is what turns 0 into 1.
    g_lpAppKernelObject->b_TurboStep = step;
}

std::uint8_t RemoteControl::turboStep() const {
    const std::uint8_t step = g_lpAppKernelObject->b_TurboStep.load();
    return step == 0 ? 1 : step;
}

std::uint8_t RemoteControl::ptzNumber(int channel) const {
    return ValidChannel(channel) ? channels_[static_cast<std::size_t>(channel)].ptzNumber.load()
                                 : 0;
}

bool RemoteControl::inPtzMode(int channel) const {
    return ValidChannel(channel) && channels_[static_cast<std::size_t>(channel)].ptzMode;
}

}  // namespace travik::remote
