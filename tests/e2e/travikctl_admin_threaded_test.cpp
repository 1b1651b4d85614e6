// travikctl users, reboot, key, keys, firmware, discover, set-ip and
// reset-default against the simulated recorder.
#include "e2e/travikctl_fixture.h"
#include "platform/clock.h"

namespace travik::test {
namespace {

using ::testing::HasSubstr;

// Uses the CtlTest fixture unchanged.
class CtlAdmin : public CtlTest {};

TEST_F(CtlAdmin, UsersRebootAndKeys) {
    Start();
    auto run = Ctl({"users"});
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind at position 0 checks that the table header is the very first line of output.
    EXPECT_EQ(run.out.rfind("Name   IP Address  Level       Channel  Resolution  Quality\n", 0), 0u)
        << run.out;
    EXPECT_THAT(run.out, HasSubstr("admin  127.0.0.1   SUPERVISOR  CH 1"));
    // The second argument asks for JSON output.
    run = Ctl({"users"}, true);
    EXPECT_THAT(run.out, HasSubstr("\"name\": \"admin\""));

    run = Ctl({"reboot"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RebootsWithin(std::chrono::seconds(5)), 1u);
    // The reboot takes the recorder down, so the test waits for it to serve again before sending
    // keys.
    ASSERT_TRUE(recorder_->WaitUntilServing(std::chrono::seconds(10)));

    // Channel device 15 is model 15; its [PLAY] line is 0xFF 0xC0 0x%d 0x50 0x7F.
    run = Ctl({"key", "play", "--id", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Key:        PLAY\n"));
    const auto keys = recorder_->keys();
    ASSERT_EQ(keys.size(), 1u);
    // The --id value 3 becomes the third byte of the key line, and the default repeat and interval
    // are 1 and 0x32.
    EXPECT_EQ(keys[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xC0, 0x03, 0x50, 0x7F}));
    EXPECT_EQ(keys[0].repeat, 1);
    EXPECT_EQ(keys[0].interval, 0x32);

    // --turbo with --turbo-step 4 sets the repeat count to 4, in the JSON output and in the
    // recorded key.
    run = Ctl({"key", "JOYSTICK_LEFT", "--turbo", "--turbo-step", "4"}, true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"repeat\": 4,"));
    ASSERT_EQ(recorder_->keys().size(), 2u);
    EXPECT_EQ(recorder_->keys()[1].repeat, 4);

    run = Ctl({"keys"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Model 15 (4CH NETWORK MEPG2 DVR), channel 1:\n"));
    EXPECT_THAT(run.out, HasSubstr("\n  PLAY\n"));
}

TEST_F(CtlAdmin, FirmwareUploadAndItsChecks) {
    Start();
    TempDir dir;
    std::string image;
    // 3000 bytes whose values wrap through all byte values. The recorder must receive exactly
    // these bytes in three chunks and mark the upload complete.
    for (int i = 0; i < 3000; ++i) {
        image += static_cast<char>(i * 7);
    }
    WriteFile(dir.File("new.bin"), "KORVEX;1052;QX519S;" + image);
    auto run = Ctl({"firmware", dir.File("new.bin")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto fw = recorder_->firmware();
    EXPECT_TRUE(fw.complete);
    EXPECT_EQ(fw.chunkCount, 3u);
    EXPECT_EQ(std::string(fw.image.begin(), fw.image.end()), image);

    // The same image with a different number in the header text makes the command exit with 7, as
    // does a file that does not exist.
    WriteFile(dir.File("same.bin"), "KORVEX;1041;QX519S;" + image);
    run = Ctl({"firmware", dir.File("same.bin")});
    EXPECT_EQ(run.status, 7);
    EXPECT_THAT(run.err, HasSubstr("travikctl: "));
    EXPECT_EQ(Ctl({"firmware", dir.File("missing.bin")}).status, 7);
}

class CtlDiscovery : public CtlTest {
  protected:
    // The recorder is started here with discovery on an OS-chosen port. The answer port is already
    // bound, because members are built before SetUp runs.
    void SetUp() override {
        CtlTest::SetUp();
        auto o = Options();
        o.discovery = true;
        o.discoveryPort = 0;
        o.discoveryAnswerPort = answerPort_.port();
        Start(o);
    }

    CtlRun Discovery(std::vector<std::string> args, bool json = false) {
        // Every discovery command is pointed at the loopback recorder and the fixture's own ports.
        for (const std::string& extra :
             {std::string("--target"), std::string("127.0.0.1"), std::string("--device-port"),
              std::to_string(recorder_->discoveryPort()), std::string("--answer-port"),
              std::to_string(answerPort_.port()), std::string("--source-port"),
              std::to_string(sourcePort_.port())}) {
            args.push_back(extra);
        }
        // The search waits 7 seconds for further answers: a twentieth of it.
        platform::ScopedTimeScale fast(0.05);
        // The time scale lasts only for this call, since `fast` is destroyed when the method
        // returns.
        return Ctl(args, json);
    }

    // The command's two ports, distinct and held for the whole test.
    const ReservedPort answerPort_{ReservedPort::kUdp};
    const ReservedPort sourcePort_{ReservedPort::kUdp};
};

TEST_F(CtlDiscovery, SearchListsTheRecorder) {
    auto run = Discovery({"discover"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One line per device: address, MAC, command port, type, mask and two more addresses.
    EXPECT_THAT(run.out, HasSubstr("127.0.0.1  02:00:5e:10:20:30  " +
                                   std::to_string(recorder_->commandPort()) +
                                   "  Video Server  255.0.0.0  127.0.0.1  127.0.0.1\n"));
    run = Discovery({"discover"}, true);
    EXPECT_THAT(run.out, HasSubstr("\"mac\": \"02:00:5e:10:20:30\","));
}

TEST_F(CtlDiscovery, SetIpAndResetWithTheDialogsMessages) {
    auto run = Discovery({"set-ip", "--mac", "02:00:5e:10:20:30", "--dns", "127.0.0.9"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Result:    Apply setting is successfully\n"));
    // The test expects 9, the last part of the --dns value, at byte 443 of the recorder's config
    // block.
    EXPECT_EQ(recorder_->configBlock()[443], 9);
    // Applying the settings makes the recorder restart, so the test waits for it before the next
    // command.
    ASSERT_TRUE(recorder_->WaitUntilServing(std::chrono::seconds(10)));

    // Selecting by device with nothing to change still exits with 0 and reports that nothing
    // changed.
    run = Discovery({"set-ip", "--device", "127.0.0.1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("The apply network setting is not changed"));

    // A MAC that no device answered with makes the command exit with 3.
    run = Discovery({"set-ip", "--mac", "02:00:5e:10:20:31", "--dns", "127.0.0.8"});
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.err, HasSubstr("Need select a item form list"));

    // The environment password is set wrong for one call, which makes reset-default exit with 4.
    // It is restored before the call that succeeds.
    passwordVariable_.Set("wrong");
    run = Discovery({"reset-default", "--mac", "02:00:5e:10:20:30"});
    EXPECT_EQ(run.status, 4);
    EXPECT_THAT(run.err, HasSubstr("Username or password is not correct"));
    passwordVariable_.Set(kCtlPassword);
    run = Discovery({"reset-default", "--mac", "02:00:5e:10:20:30"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Reset to default is successfully"));
}

}  // namespace
}  // namespace travik::test
