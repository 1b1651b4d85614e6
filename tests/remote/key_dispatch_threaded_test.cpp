/*
 * End-to-end tests of RemoteControl against a ScriptedPeer on loopback. Each test starts from
 * kSmallFile loaded in SetUp, binds channels to models and device ids in the kernel, and triggers
 * a key action. It then checks the 96-byte packets the peer received, the message ids shown and
 * the kernel flags changed. Use(peer) or an explicit serverPort must be set before any send, since
 * the remote reads g_Globals for the address. PTZ dialogs are answered from the fixture's queue,
 * and button labels are captured by LabelRecordingWindow.
 */
#include "remote/key_dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/globals.h"
#include "support/fakes.h"
#include "support/free_port.h"
#include "support/scripted_peer.h"

#ifndef TRAVIK_SHIPPED_DATA_DIR
// Defaults to the shipped data directory relative to the test data directory, unless the build
// defines it.
#define TRAVIK_SHIPPED_DATA_DIR TRAVIK_TEST_DATA_DIR "/../../src/resources/data"
#endif

namespace travik::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::PeerScript;
using test::ScriptedPeer;
using test::StatusBytes;

// Model 9 ("4CH MEPG2 DVR"), 8 ("PTZ") and 17 ("PTZ SLAVE BASIC"); model 10
// has no entry.
constexpr char kSmallFile[] =
    "[DEVICE NUMBER]\n"
    "3\n"
    "[DEVICE NAME]\n"
    "4CH MEPG2 DVR\n"
    "[POWER]\n"
    "0x05    0xFF    0xC0    0x%d    0x57    0x7F\n"
    "[PLAY]\n"
    "0x05    0xFF    0xC0    0x%d    0x50    0x7F\n"
    "[JOYSTICK_LEFT]\n"
    "0x05    0xFF    0xC0    0x%d    0x4C    0x7F\n"
    "[STOP]\n"
    "0x00    0xFF    0xC0    0x%d    0x00    0x7F\n"
    "[SEARCH]\n"
    "0x04    0x%1    0xFF    0xC0    0x%2\n"
    "[ALARM]\n"
    "0x05    0xFF    0xC0    0x%d    0x68    0x7F\n"
    "[DEVICE NAME]\n"
    "PTZ\n"
    "[PLAY]\n"
    "0x05    0xFF    0xC0    0x%d    0x50    0x7F\n"
    "[DEVICE NAME]\n"
    "PTZ SLAVE BASIC\n"
    "[PLAY]\n"
    "0x05    0xFF    0xC0    0x%d    0x%B    0x50\n"
    "[EOF]\n"
    "END\n";

// The bytes from offset 32 of the 96-byte packet: `head`, then zeros.
Bytes Payload(Bytes head) {
    // 96 − 32 = 64 payload bytes, so the tail past `head` must be zero-filled to compare whole.
    head.resize(64, 0);
    return head;
}

// Checks one received packet: command 11 at 12..15 and the payload at 32.
void ExpectKeyPacket(const Bytes& got, const Bytes& head) {
    ASSERT_EQ(got.size(), 96u);
    // Command 11 is stored as a little-endian 32-bit value.
    EXPECT_EQ(Bytes(got.begin() + 12, got.begin() + 16), (Bytes{11, 0, 0, 0}));
    EXPECT_EQ(Bytes(got.begin() + 32, got.end()), Payload(head));
}

// Accepts one command per connection.
PeerScript Accepting() {
    // Each connection reads a 96-byte packet and replies with the single status StatusBytes(0, 0,
    // 0).
    return PeerScript{96, {{StatusBytes(0, 0, 0)}}};
}

// Records every SetButtonState call in order; a missing tooltip is stored as an empty string so
// labels compare by value.
class LabelRecordingWindow : public test::RecordingWindowPort {
  public:
    void SetButtonState(WindowButton button, int state,
                        const std::optional<std::string>& toolTip) override {
        labels.push_back({button, state, toolTip.value_or("")});
    }
    struct Label {
        WindowButton button;
        int state;
        std::string text;
        bool operator==(const Label&) const = default;
    };
    std::vector<Label> labels;
};

class KeyDispatchThreaded : public test::KernelTest {
  protected:
    // SetUp fails if loading the file already showed a message, so later `messages` checks see
    // only what the test itself caused.
    void SetUp() override {
        KernelTest::SetUp();
        const std::string path = dir.File("CtrlFile.ini");
        test::WriteFile(path, kSmallFile);
        ASSERT_TRUE(remote.LoadCommandFile(path));
        ASSERT_TRUE(messages.Shown().empty());
        kernel().lpMainWindow = &labelWindow;
        g_Globals.serverName = "127.0.0.1";
    }
    void Use(const ScriptedPeer& peer) { g_Globals.serverPort = peer.port(); }
    // Sets the model byte in b_ChannelDevice and the device id that fills the %d placeholder.
    void Channel(int index, int model, std::uint8_t deviceId) {
        kernel().b_ChannelDevice[static_cast<std::size_t>(index)] =
            static_cast<std::uint8_t>(model);
        remote.SetDeviceId(index, deviceId);
    }
    // Device type 0x84 with RETR enabled is the guard state that later tests expect to block keys,
    // digital zoom and PTZ entry.
    void GuardOn() {
        kernel().b_DeviceType = 0x84;
        kernel().f_RETREnable = 1;
    }

    std::deque<PtzAnswer> answers;
    std::vector<int> asked;  // the current number each dialog was shown with
    // Stands in for the PTZ number dialog. It logs the number shown, returns the next queued
    // answer and falls back to Cancel once the queue is empty.
    RemoteControl remote{[this](int current) {
        asked.push_back(current);
        PtzAnswer answer = answers.empty() ? PtzAnswer::Cancel() : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }};
    LabelRecordingWindow labelWindow;
};

TEST_F(KeyDispatchThreaded, ShippedPlayKeyGoesOutAsCommand11) {
    ASSERT_TRUE(remote.LoadCommandFile(TRAVIK_SHIPPED_DATA_DIR "/CtrlFile.ini"));
    ScriptedPeer peer(Accepting());
    Use(peer);
    Channel(0, 1, 3);  // "1CH DVR"
    ASSERT_TRUE(remote.SendKey(false, kKeyPlay));
    // Device id 3 replaces %d. The payload then gets 1 (no turbo) and 0x32 appended after the
    // file's six bytes.
    ExpectKeyPacket(peer.Received().at(0), {5, 0xFF, 0xC0, 3, 0x50, 0x7F, 1, 0x32});
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(KeyDispatchThreaded, CurrentChannelTurboAndUserLevelShapeThePayload) {
    ScriptedPeer peer(Accepting(), 3);
    Use(peer);
    Channel(0, 10, 1);  // no entry: using it would show 4093
    Channel(1, 9, 7);
    // The selected channel is one-based: 2 picks index 1, so device id 7 is used.
    kernel().b_SelectedChannel = 2;
    kernel().b_UserLevelIndex = 3;  // "NORMAL USER", control byte 20
    remote.SetTurbo(true);
    remote.SetTurboStep(4);

    // Turbo step 4 lands only in the joystick packet; PLAY still carries 1.
    EXPECT_TRUE(remote.PressKey(kKeyJoystickLeft));
    EXPECT_TRUE(remote.PressKey(kKeyPlay));
    EXPECT_TRUE(remote.PressKey(KeyIndexOf("[SEARCH]")));
    const auto got = peer.Received(3);
    ASSERT_EQ(got.size(), 3u);
    ExpectKeyPacket(got[0], {5, 0xFF, 0xC0, 7, 0x4C, 0x7F, 4, 0x32});
    ExpectKeyPacket(got[1], {5, 0xFF, 0xC0, 7, 0x50, 0x7F, 1, 0x32});
    // 20 + 0xFF + 0xC0 = 0x1D3: the sum placeholder keeps the low byte.
    ExpectKeyPacket(got[2], {4, 20, 0xFF, 0xC0, 0xD3, 1, 0x32});
    EXPECT_TRUE(messages.Shown().empty());
}

// On model 9 with device type 0x84, each RETR press flips f_RETREnable and both alarm enables
// together. It also sends the model's [ALARM] key, even while the guard it just raised blocks
// other keys.
TEST_F(KeyDispatchThreaded, RetrGuardHoldsKeysButNotTheAlarmOfTheRetrButton) {
    ScriptedPeer peer(Accepting(), 2);
    Use(peer);
    Channel(0, 9, 2);
    kernel().b_DeviceType = 0x84;
    kernel().b_AlarmRecordEnable = 0;
    kernel().b_AlarmAudioEnable = 0;

    ASSERT_TRUE(remote.RetrButton());
    EXPECT_EQ(kernel().f_RETREnable.load(), 1u);
    EXPECT_EQ(kernel().b_AlarmRecordEnable.load(), 1);
    EXPECT_EQ(kernel().b_AlarmAudioEnable.load(), 1);
    ExpectKeyPacket(peer.Received(1).at(0), {5, 0xFF, 0xC0, 2, 0x68, 0x7F, 1, 0x32});

    // While guarded, keys return false silently: no packet and no message.
    EXPECT_FALSE(remote.SendKey(false, kKeyPlay));
    EXPECT_FALSE(remote.PressKey(kKeyJoystickLeft));
    EXPECT_EQ(peer.Received(0).size(), 1u);
    EXPECT_TRUE(messages.Shown().empty());

    ASSERT_TRUE(remote.RetrButton());
    EXPECT_EQ(kernel().f_RETREnable.load(), 0u);
    EXPECT_EQ(kernel().b_AlarmRecordEnable.load(), 0);
    EXPECT_EQ(kernel().b_AlarmAudioEnable.load(), 0);
    ASSERT_EQ(peer.Received(2).size(), 2u);
    ExpectKeyPacket(peer.Received(2)[1], {5, 0xFF, 0xC0, 2, 0x68, 0x7F, 1, 0x32});

    using Label = LabelRecordingWindow::Label;
    // The button label follows each toggle: state 1 with the Enable text, then state 0 with
    // Disable.
    EXPECT_EQ(labelWindow.labels,
              (std::vector<Label>{{WindowButton::Retr, 1, "R.E.T.R.(Enable)"},
                                  {WindowButton::Retr, 0, "R.E.T.R.(Disable)"}}));
}

// With model 8 the press still toggles RETR and reports success, but no packet goes out.
TEST_F(KeyDispatchThreaded, RetrButtonSendsNothingForOtherModels) {
    ScriptedPeer peer(Accepting());
    Use(peer);
    Channel(0, 8, 2);
    EXPECT_TRUE(remote.RetrButton());
    EXPECT_EQ(kernel().f_RETREnable.load(), 1u);
    EXPECT_TRUE(peer.Received(0).empty());
    EXPECT_TRUE(messages.Shown().empty());
}

// Each failure must show exactly one message id and send nothing: 4093 for a model without an
// entry, 4084 for an empty or absent key, and 4065 when the port has no listener.
TEST_F(KeyDispatchThreaded, FailuresShowOneMessageAndSendNothing) {
    struct Case {
        const char* what;
        int model;
        int key;
        bool listening;
        std::uint32_t message;
    } cases[] = {
        {"model without entry", 10, kKeyPlay, true, 4093},
        {"key of length 0", 9, KeyIndexOf("[STOP]"), true, 4084},
        {"key missing from the entry", 8, kKeyJoystickLeft, true, 4084},
        {"nobody listens", 9, kKeyPlay, false, 4065},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case keeps the single-message check independent of earlier cases.
        test::RecordingMessageService shown;
        kernel().lpMessageService = &shown;
        ScriptedPeer peer(Accepting());
        const test::ReservedPort nobody(test::ReservedPort::kTcp);
        g_Globals.serverPort = c.listening ? peer.port() : nobody.port();
        Channel(0, c.model, 1);
        EXPECT_FALSE(remote.SendKey(false, c.key));
        EXPECT_EQ(shown.Shown(), (std::vector<std::uint32_t>{c.message}));
        EXPECT_TRUE(peer.Received(0).empty());
        // Restores the fixture service before `shown` goes out of scope at the end of the
        // iteration.
        kernel().lpMessageService = &messages;
    }
}

// PTZ numbers 0 and 5 are refused with 4095 and change nothing. Accepting 2 switches model 10 to
// 17 and hot point mode to 2, and sends byte 0x30 + 2 = 0x32 after control byte 60. Choosing 3
// sends 0x33. Escape sends 0x51, restores model 10 and sets mode 1.
TEST_F(KeyDispatchThreaded, PtzModeEntersChangesAndLeaves) {
    ScriptedPeer peer(Accepting(), 4);
    Use(peer);
    Channel(0, 10, 5);  // control byte 60 (supervisor)

    answers = {PtzAnswer::Ok(0), PtzAnswer::Ok(5)};
    EXPECT_FALSE(remote.PtzButton());
    EXPECT_FALSE(remote.PtzButton());
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4095, 4095}));
    EXPECT_FALSE(remote.inPtzMode(0));
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 10);
    EXPECT_TRUE(peer.Received(0).empty());

    answers = {PtzAnswer::Ok(2)};
    ASSERT_TRUE(remote.PtzButton());
    ExpectKeyPacket(peer.Received(1).at(0), {6, 0xFF, 0xC0, 5, 60, 0x32, 0x7F, 2, 0x32});
    EXPECT_TRUE(remote.inPtzMode(0));
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 17);
    EXPECT_EQ(kernel().b_HotPointMode.load(), 2);

    // Keys now use the camera-control model's commands and PTZ number.
    ASSERT_TRUE(remote.SendKey(false, kKeyPlay));
    // Model 17's PLAY puts the PTZ number 2 where %B stands.
    ExpectKeyPacket(peer.Received(2).at(1), {5, 0xFF, 0xC0, 5, 2, 0x50, 1, 0x32});

    answers = {PtzAnswer::Ok(3), PtzAnswer::Cancel(), PtzAnswer::Escape()};
    ASSERT_TRUE(remote.PtzButton());
    ExpectKeyPacket(peer.Received(3).at(2), {6, 0xFF, 0xC0, 5, 60, 0x33, 0x7F, 2, 0x32});
    EXPECT_EQ(remote.ptzNumber(0), 3);
    // Cancel returns false and sends nothing.
    EXPECT_FALSE(remote.PtzButton());  // cancel
    EXPECT_EQ(peer.Received(0).size(), 3u);
    ASSERT_TRUE(remote.PtzButton());
    ExpectKeyPacket(peer.Received(4).at(3), {6, 0xFF, 0xC0, 5, 60, 0x51, 0x7F, 2, 0x32});
    EXPECT_FALSE(remote.inPtzMode(0));
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 10);
    EXPECT_EQ(kernel().b_HotPointMode.load(), 1);

    // The dialog opens with the current number: 1 before any choice, then 2 and 3 after each
    // change.
    EXPECT_EQ(asked, (std::vector<int>{1, 1, 1, 2, 3, 3}));
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4095, 4095}));
}

// Under the guard the dialog is never shown and 4097 appears. Without the guard, entering changes
// the mode even when the send fails and shows no 4065. Leaving does show 4065 and keeps the mode.
TEST_F(KeyDispatchThreaded, PtzEnterIsRefusedUnderTheGuardAndStandsWhenTheSendFails) {
    Channel(0, 15, 1);
    GuardOn();
    answers = {PtzAnswer::Ok(1)};
    EXPECT_FALSE(remote.PtzButton());
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4097}));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(remote.inPtzMode(0));

    kernel().f_RETREnable = 0;
    const test::ReservedPort nobody(test::ReservedPort::kTcp);
    g_Globals.serverPort = nobody.port();
    EXPECT_FALSE(remote.PtzButton());
    EXPECT_TRUE(remote.inPtzMode(0));
    // Entering from model 15 switches the channel to model 11.
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 11);
    EXPECT_EQ(kernel().b_HotPointMode.load(), 2);
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4097}));  // no 4065

    // Leaving needs the recorder: a failed leave keeps the mode.
    answers = {PtzAnswer::Escape()};
    EXPECT_FALSE(remote.PtzButton());
    EXPECT_TRUE(remote.inPtzMode(0));
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 11);
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4097, 4065}));
}

TEST_F(KeyDispatchThreaded, DigitalZoomTimedCommandAndHotPoint) {
    ScriptedPeer peer(Accepting(), 3);
    Use(peer);
    Channel(0, 8, 4);
    kernel().b_UserLevelIndex = 1;  // control byte 40

    GuardOn();
    // Digital zoom is refused under the guard without sending anything.
    EXPECT_FALSE(remote.DigitalZoom());
    EXPECT_TRUE(peer.Received(0).empty());
    kernel().f_RETREnable = 0;
    ASSERT_TRUE(remote.DigitalZoom());
    ASSERT_TRUE(remote.TimedCommand());

    // The click at x = 320 falls outside the picture, and a full-screen click at (4, 4) is
    // refused. The corner click (319, 239) is accepted and sets hot point mode 2.
    const PictureRect picture{0, 0, 320, 240};  // cells of 20 x 20
    EXPECT_FALSE(remote.HotPointClick(320, 10, picture, false));
    EXPECT_FALSE(remote.HotPointClick(4, 4, picture, true));  // full-screen edge
    EXPECT_EQ(kernel().b_HotPointMode.load(), 1);
    ASSERT_TRUE(remote.HotPointClick(319, 239, picture, false));
    EXPECT_EQ(kernel().b_HotPointMode.load(), 2);

    const auto got = peer.Received(3);
    ASSERT_EQ(got.size(), 3u);
    // User level 1 gives control byte 40; zoom sends 0x5A and the timed command 0x63.
    ExpectKeyPacket(got[0], {6, 0xFF, 0xC0, 4, 40, 0x5A, 0x7F, 1, 0x32});
    ExpectKeyPacket(got[1], {6, 0xFF, 0xC0, 4, 40, 0x63, 0x7F, 1, 0x32});
    ExpectKeyPacket(got[2], {5, 0xD0, 4, 0x52, 0xBF, 0x00, 1, 0x32});
    EXPECT_TRUE(messages.Shown().empty());
}

// The power key always uses channel index 0's device, here 3, whatever channel is selected. It
// shows 4034 until SetConnected(true). When channel 0's model has no entry it shows 4093 and
// leaves powerOn unchanged.
TEST_F(KeyDispatchThreaded, PowerKeyUsesChannelOneAndTogglesThePowerState) {
    ScriptedPeer peer(Accepting());
    Use(peer);
    Channel(0, 9, 3);
    Channel(1, 8, 6);
    kernel().b_SelectedChannel = 2;

    EXPECT_FALSE(remote.PowerKey());
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4034}));
    EXPECT_TRUE(peer.Received(0).empty());

    remote.SetConnected(true);
    ASSERT_TRUE(remote.PowerKey());
    ExpectKeyPacket(peer.Received(1).at(0), {5, 0xFF, 0xC0, 3, 0x57, 0x7F, 1, 0x32});
    EXPECT_TRUE(remote.powerOn());

    kernel().b_ChannelDevice[0] = 10;
    EXPECT_FALSE(remote.PowerKey());
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4034, 4093}));
    EXPECT_TRUE(remote.powerOn());
}

}  // namespace
}  // namespace travik::remote
