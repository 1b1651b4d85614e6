// The client's protocol functions against the simulated recorder on
// 127.0.0.1 with ports chosen by the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "config/config_sheet.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "protocol/command_transaction.h"
#include "protocol/config_fields.h"
#include "protocol/config_transfer.h"
#include "protocol/discovery_exchange.h"
#include "protocol/online_users.h"
#include "recorder_sim.h"
#include "remote/ctrl_file.h"
#include "remote/key_dispatch.h"
#include "session/login.h"
#include "support/fakes.h"
#include "support/free_port.h"

namespace travik {
namespace {

using protocol::CommandCode;

// Each test starts its own sim::Recorder through Start and logs in through the client's session
// code. The globals that Start writes are what the protocol functions read, so a test changes the
// user and password between logins to act as another user.
class ClientAgainstSimThreaded : public test::KernelTest {
  protected:
    // Where discovery answers go: held for the whole test.
    const test::ReservedPort answerPort{test::ReservedPort::kUdp};
    // Port 0 leaves the command and discovery ports to the simulator, and they are read back later
    // through commandPort() and discoveryPort(); only the answer port is fixed, to the reserved
    // one. The third account field is a lifetime in minutes, as LoginPerDeviceType shows when 2
    // becomes 120 seconds.
    sim::Options BaseOptions() {
        sim::Options o;
        o.commandPort = 0;
        o.discoveryPort = 0;
        o.discoveryAnswerPort = answerPort.port();
        o.accounts = {{"admin", "s3cret", 0}, {"guest", "guest1", 600}};
        o.rebootSilence = std::chrono::milliseconds(100);
        return o;
    }
    // Assigning the unique_ptr destroys the recorder of an earlier pass, so a loop can call Start
    // again after Stop. The globals are set after Start because only then is the command port
    // known, and EXPECT is used rather than ASSERT because a reference must still be returned.
    sim::Recorder& Start(sim::Options o) {
        recorder = std::make_unique<sim::Recorder>(std::move(o));
        EXPECT_TRUE(recorder->Start());
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = recorder->commandPort();
        g_Globals.userName = "admin";
        g_Globals.password = "s3cret";
        return *recorder;
    }
    bool Login() {
        return session::RunLoginTransaction(false) && session::IsLoggedIn(kernel().w_LoginResult);
    }
    void TearDown() override {
        if (recorder) {
            recorder->Stop();
        }
        KernelTest::TearDown();
    }
    std::unique_ptr<sim::Recorder> recorder;
};

// Each case pairs the type the simulator reports with the type the client stores and the model
// both channels get; 0x80 is stored as 0x84, and 0x8A gives model 16 where the other hex types
// give 15.
TEST_F(ClientAgainstSimThreaded, LoginPerDeviceType) {
    struct Case {
        std::uint8_t simType, stored;
        int model;  // both channels; -1: as the reply's numbers say (15)
    } cases[] = {
        {'2', '2', 15}, {0x84, 0x84, 15}, {0x80, 0x84, 15}, {0x8A, 0x8A, 16},
        {'s', 's', 10}, {'q', 'q', 12},   {'v', 'v', 13},   {'w', 'w', 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.simType));
        auto o = BaseOptions();
        o.deviceType = c.simType;
        o.videoStandard = 'P';
        // The 2 minutes must come back as 2 × 60 = 120 lifetime seconds, and video standard 'P'
        // must come back as the stored value 2.
        o.accounts[0].lifeTimeMinutes = 2;
        Start(o);
        ASSERT_TRUE(Login());
        EXPECT_EQ(kernel().b_DeviceType.load(), c.stored);
        EXPECT_EQ(kernel().b_ChannelDevice[0].load(), c.model);
        EXPECT_EQ(kernel().b_ChannelDevice[1].load(), c.model);
        EXPECT_EQ(kernel().b_VideoStandard.load(), 2);
        EXPECT_EQ(kernel().dw_LifeTimeSeconds.load(), 120u);
        EXPECT_EQ(kernel().s_FirmwareVersion.Get(), "1.0.4.1");
        recorder->Stop();
    }
}

// Each refusal is checked through the message id the client maps its result to: a wrong password
// gives 4039, a user beyond maxUsers gives 4070, and a forced version error gives 4082.
TEST_F(ClientAgainstSimThreaded, RefusedLoginsGiveTheirResults) {
    auto o = BaseOptions();
    o.maxUsers = 1;
    auto& sim = Start(o);
    g_Globals.password = "wrong";
    EXPECT_FALSE(Login());
    EXPECT_EQ(session::LoginFailureMessage(kernel().w_LoginResult), 4039u);
    g_Globals.password = "s3cret";
    // This login takes the one place that maxUsers = 1 allows, so the guest login below is
    // refused.
    ASSERT_TRUE(Login());
    g_Globals.userName = "guest";  // a second user while one is logged in
    g_Globals.password = "guest1";
    EXPECT_FALSE(Login());
    EXPECT_EQ(session::LoginFailureMessage(kernel().w_LoginResult), 4070u);
    // The guest credentials still set gave 4070 just above, so the 4082 that follows comes from
    // the forced version-error status.
    sim.RefuseLogins(1, sim::kStatusVersionError);
    EXPECT_FALSE(Login());
    EXPECT_EQ(session::LoginFailureMessage(kernel().w_LoginResult), 4082u);
}

TEST_F(ClientAgainstSimThreaded, SingleCommandsActOnTheRecorder) {
    auto& sim = Start(BaseOptions());
    ASSERT_TRUE(Login());
    const std::uint8_t two[] = {'2'};
    EXPECT_TRUE(protocol::SendSimpleCommand(CommandCode::kSetResolution, two));
    EXPECT_TRUE(protocol::SendSimpleCommand(CommandCode::kSetQuality, two));
    const auto adjust = protocol::PictureAdjustPayload(50, 50, 50);
    EXPECT_TRUE(protocol::SendSimpleCommand(CommandCode::kSetPictureAdjust, adjust));
    std::array<std::uint8_t, 64> reply{};
    std::uint16_t length = 0;
    // The three bytes read must equal what PictureAdjustPayload(50, 50, 50) produced, which shows
    // the earlier set reached the recorder.
    ASSERT_TRUE(protocol::SendSimpleCommand(CommandCode::kReadPictureAdjust, {}, reply, &length));
    ASSERT_EQ(length, 3);
    EXPECT_EQ(reply[0], adjust[0]);
    EXPECT_EQ(reply[1], adjust[1]);
    EXPECT_EQ(reply[2], adjust[2]);
    protocol::CommandPacket packet{};
    protocol::PutNumberPayload(packet, 2);
    EXPECT_TRUE(protocol::SendCommandNoReply(2, packet, 96, 5));
    EXPECT_TRUE(protocol::SendSimpleCommand(CommandCode::kReboot, {}));
    // Waits up to 5000 ms for the recorder to serve again; the 100 ms reboot silence from
    // BaseOptions keeps this short, and rebootCount shows that exactly one reboot happened.
    EXPECT_TRUE(sim.WaitUntilServing(std::chrono::milliseconds(5000)));
    EXPECT_EQ(sim.rebootCount(), 1u);
}

TEST_F(ClientAgainstSimThreaded, ConfigurationReadChangedWrittenAndReadBack) {
    auto& sim = Start(BaseOptions());
    ASSERT_TRUE(Login());
    ASSERT_TRUE(protocol::ReadSystemConfig());
    EXPECT_TRUE(std::equal(kernel().ab_SystemConfig.begin(), kernel().ab_SystemConfig.end(),
                           sim.configBlock().begin()));
    protocol::ConfigBlock block(kernel().ab_SystemConfig);
    EXPECT_EQ(block.Accounts().UserName(0), "admin");
    ASSERT_TRUE(block.Ftp().SetServer("ftp.example.test"));
    // The send must carry the FTP server set through block; reading the whole block again shows
    // the new server both in the client's copy and in the simulator's.
    ASSERT_TRUE(protocol::SQSendSystemConfig(6));
    ASSERT_TRUE(protocol::ReadSystemConfig());
    EXPECT_EQ(protocol::ConfigBlock(kernel().ab_SystemConfig).Ftp().Server(), "ftp.example.test");
    auto simBlock = sim.configBlock();
    EXPECT_EQ(protocol::ConfigBlock(simBlock).Ftp().Server(), "ftp.example.test");
}

TEST_F(ClientAgainstSimThreaded, FirmwareUploadEndToEnd) {
    auto& sim = Start(BaseOptions());
    ASSERT_TRUE(Login());
    // The file is a semicolon-separated header followed by the image. The simulator's reassembled
    // image must equal the 3000 bytes alone, so the header does not arrive as image data.
    std::string file = "KORVEX;1050;QX519S;";
    std::string image(3000, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i * 31);
    }
    test::WriteFile(dir.File("fw.bin"), file + image);
    // Holds -1 until the completion callback runs on the upgrade thread, then 1 or 0 from ok; it
    // is atomic because the test thread reads it.
    std::atomic<int> finished{-1};
    platform::ScopedTimeScale fast(0.01);  // the one-second pause at the end
    ASSERT_TRUE(
        protocol::StartFirmwareUpgrade(dir.File("fw.bin"), {{}, [&](bool ok) { finished = ok; }}));
    ASSERT_EQ(platform::WaitOne(kernel().h_UpgradeFirmwareThread, 60000), 0u);
    platform::StopThread(kernel().h_UpgradeFirmwareThread, 0);
    EXPECT_EQ(finished.load(), 1);
    const auto result = sim.firmware();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.chunkCount, 3u);
    EXPECT_EQ(std::string(result.image.begin(), result.image.end()), image);
}

// Two logins under different accounts leave two sessions. The names are sorted because the test
// does not fix the order of the entries, and both sessions come from 127.0.0.1.
TEST_F(ClientAgainstSimThreaded, OnlineUsersShowTwoLiveClients) {
    Start(BaseOptions());
    ASSERT_TRUE(Login());
    g_Globals.userName = "guest";
    g_Globals.password = "guest1";
    ASSERT_TRUE(Login());
    ASSERT_TRUE(protocol::QueryOnlineUsers());
    const auto users = protocol::DecodeOnlineUsers(kernel().ab_OnlineUsers);
    ASSERT_EQ(users.size(), 2u);
    std::vector<std::string> names = {users[0].name, users[1].name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"admin", "guest"}));
    EXPECT_EQ(users[0].address, "127.0.0.1");
}

TEST_F(ClientAgainstSimThreaded, DiscoveryAndSetUpOverLoopback) {
    auto o = BaseOptions();
    const std::uint16_t answerPort = o.discoveryAnswerPort;
    auto& sim = Start(o);
    g_Globals.localAddress = "127.0.0.1";
    g_Globals.discoveryTarget = "127.0.0.1";
    g_Globals.discoveryDevicePort = sim.discoveryPort();
    const test::ReservedPort sendPort(test::ReservedPort::kUdp);
    g_Globals.discoverySendPort = sendPort.port();
    g_Globals.discoveryAnswerPort = answerPort;
    // At scale 0.02 the 7-second wait lasts 7000 × 0.02 = 140 ms.
    platform::ScopedTimeScale fast(0.02);  // the 7-second wait after the last answer
    const auto found = protocol::RunSearch();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].mac, "02:00:5e:10:20:30");
    EXPECT_EQ(found[0].port, recorder->commandPort());

    // The edit starts as exactly what discovery found, so the first SetUpDevice sees no change.
    // Once the gateway is changed, the wrong password gives 4081 and the right one gives 4005.
    auto edit = protocol::NetworkEdit{found[0].address, found[0].mac, found[0].mask,
                                      found[0].gateway, found[0].dns, found[0].port};
    auto admin = [] { return std::optional<protocol::Authority>({"admin", "s3cret"}); };
    auto wrong = [] { return std::optional<protocol::Authority>({"admin", "nope"}); };
    EXPECT_EQ(protocol::SetUpDevice(found[0], admin, edit), 4067u);  // nothing changed
    edit.gateway = "127.0.0.254";
    EXPECT_EQ(protocol::SetUpDevice(found[0], wrong, edit), 4081u);
    EXPECT_EQ(protocol::SetUpDevice(found[0], admin, edit), 4005u);
}

TEST_F(ClientAgainstSimThreaded, KeyPressArrivesAsCommandEleven) {
    auto& sim = Start(BaseOptions());
    ASSERT_TRUE(Login());
    remote::RemoteControl control({}, true);
    ASSERT_TRUE(control.LoadCommandFile(TRAVIK_SHIPPED_DATA_DIR "/CtrlFile.ini"));
    control.SetDeviceId(0, 3);
    ASSERT_TRUE(control.SendKey(false, *remote::KeyIndexByName("PLAY")));
    const auto keys = sim.keys();
    ASSERT_EQ(keys.size(), 1u);
    // Model 15's PLAY line: 0x05 0xFF 0xC0 0x%d 0x50 0x7F, device ID 3.
    EXPECT_EQ(keys[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xC0, 0x03, 0x50, 0x7F}));
    EXPECT_EQ(keys[0].repeat, 1);
    EXPECT_EQ(keys[0].interval, 0x32);
}

// The start-up login as the program runs it: one answer, then cancel; the
// progress dialog ticks until the login thread ends.
class OneLogin : public LoginDialogPort {
  public:
    explicit OneLogin(LoginFields fields) : fields_(std::move(fields)) {}
    // Returns the fields on the first call and nullopt on every later call, since exchange leaves
    // the member empty.
    std::optional<LoginFields> Run(const LoginFields&) override {
        return std::exchange(fields_, std::nullopt);
    }

  private:
    std::optional<LoginFields> fields_;
};

class TickUntilDone : public ProgressPort {
  public:
    void SetText(const std::string&) override {}
    // Calls tick every 10 ms until it returns false, at most 3000 times, so a login that never
    // ends is bounded at about 30 seconds.
    void RunModal(const std::function<bool()>& tick) override {
        for (int i = 0; i < 3000 && tick(); ++i) {  // bounded
            platform::Sleep(10);
        }
    }
};

// Each channel's keys carry the peripheral device ID the recorder's
// configuration holds: read after the login, and taken again after APPLY.
TEST_F(ClientAgainstSimThreaded, EachChannelsKeysCarryItsDeviceIdFromTheConfiguration) {
    auto& sim = Start(BaseOptions());
    // Channel 1's ID is stored at 1338 and channel 2's at 1339, which is the byte that reads 42
    // after the APPLY below.
    ASSERT_TRUE(sim.StoreConfigValue(1338, 1, 3));  // channel 1
    ASSERT_TRUE(sim.StoreConfigValue(1339, 1, 9));  // channel 2
    OneLogin dialog({"admin", "s3cret", "127.0.0.1", sim.commandPort()});
    TickUntilDone progress;
    // The IDs that sentId checks come from the configuration read during this start-up login; no
    // other step of the test reads it before them.
    ASSERT_TRUE(session::StartupLogin(dialog, progress));

    remote::RemoteControl control({}, true);
    ASSERT_TRUE(control.LoadCommandFile(TRAVIK_SHIPPED_DATA_DIR "/CtrlFile.ini"));
    const int play = *remote::KeyIndexByName("PLAY");
    // Model 15's PLAY line: 0x05 0xFF 0xC0 0x%d 0x50 0x7F.
    auto sentId = [&](std::uint8_t selectedChannel) -> int {
        kernel().b_SelectedChannel = selectedChannel;
        const std::size_t before = sim.keys().size();
        EXPECT_TRUE(control.SendKey(false, play));
        const auto keys = sim.keys();
        // Exactly one new 5-byte key must arrive; in 0xFF 0xC0 ID 0x50 0x7F, byte 2 is the ID.
        if (keys.size() != before + 1 || keys.back().bytes.size() != 5) {
            ADD_FAILURE() << "no key or a key of another length";
            return -1;
        }
        return keys.back().bytes[2];
    };
    EXPECT_EQ(sentId(1), 3);
    EXPECT_EQ(sentId(2), 9);

    ASSERT_TRUE(config::OpenConfigSheet());
    config::ConfigEdits edits;
    // The edited page and the opened page come from the same load, so deviceId[1] is the only
    // difference APPLY sees.
    edits.peripherals = edits.opened.peripherals = config::LoadPeripheralPage();
    edits.peripherals->deviceId[1] = 42;
    ASSERT_EQ(config::ApplyEdits(edits).result, protocol::ApplyResult::Applied);
    EXPECT_EQ(sim.configBlock()[1339], 42);
    // The models nobody changed stay as the login set them (the recorder's
    // section holds none).
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 15);
    EXPECT_EQ(kernel().b_ChannelDevice[1].load(), 15);
    // Channel 1 keeps 3 and channel 2 now sends 42, so the IDs are taken again after APPLY.
    EXPECT_EQ(sentId(1), 3);
    EXPECT_EQ(sentId(2), 42);

    // A model the user picks takes the channel at once.
    ASSERT_TRUE(config::OpenConfigSheet());
    edits.peripherals = edits.opened.peripherals = config::LoadPeripheralPage();
    // Index 0 is channel 1: it takes model 9 at once, while channel 2 stays at 15.
    edits.peripherals->deviceModel[0] = 9;
    ASSERT_EQ(config::ApplyEdits(edits).result, protocol::ApplyResult::Applied);
    EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 9);
    EXPECT_EQ(kernel().b_ChannelDevice[1].load(), 15);
}

}  // namespace
}  // namespace travik
