// The configuration sheet's engine side and the picture adjustment against
// the simulated recorder on 127.0.0.1.
#include <gtest/gtest.h>

#include <regex>

#include "config/config_sheet.h"
#include "config/page_rules.h"
#include "config/picture_adjust.h"
#include "core/globals.h"
#include "protocol/config_fields.h"
#include "recorder_sim.h"
#include "session/login.h"
#include "support/fakes.h"
#include "support/free_port.h"

namespace travik::config {
namespace {

// Every test starts with a fresh recorder on a port it chose, discovery off, and admin already
// logged in, so each test begins with a session open.
class ConfigSheetThreaded : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        sim::Options o;
        o.commandPort = 0;
        o.discovery = false;
        o.accounts = {{"admin", "s3cret", 0}, {"guest", "guest1", 600}};
        o.rebootSilence = std::chrono::milliseconds(100);
        recorder = std::make_unique<sim::Recorder>(o);
        ASSERT_TRUE(recorder->Start());
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = recorder->commandPort();
        g_Globals.userName = "admin";
        g_Globals.password = "s3cret";
        ASSERT_TRUE(session::RunLoginTransaction(false));
        ASSERT_TRUE(session::IsLoggedIn(kernel().w_LoginResult));
    }
    void TearDown() override {
        recorder->Stop();
        KernelTest::TearDown();
    }
    // The sections the recorder took, in the order it took them.
    std::vector<int> SectionsWritten() const {
        // Each recorder log line matching "section N written" adds N; the regex is static, so it
        // is built only once.
        std::vector<int> sections;
        static const std::regex written("section (\\d+) written");
        for (const auto& line : recorder->log()) {
            std::smatch m;
            if (std::regex_search(line, m, written)) {
                sections.push_back(std::stoi(m[1]));
            }
        }
        return sections;
    }
    // Every page of a two-channel device, as it opened.
    ConfigEdits AsOpened() {
        // The accounts page carries only the maximum users and leaves its user list empty, so
        // applying this unchanged sends no account section.
        ConfigEdits e;
        e.network = LoadNetworkPage();
        e.mail = LoadMailPage();
        e.ftp = LoadFtpPage();
        e.accounts = AccountsEdit{std::nullopt, LoadMaxUsers()};
        e.peripherals = LoadPeripheralPage();
        e.alarm = LoadAlarmPage();
        e.clientAlarm = LoadClientAlarm();
        return e;
    }
    std::unique_ptr<sim::Recorder> recorder;
};

TEST_F(ConfigSheetThreaded, ApplySendsExactlyTheChangedSectionsInOrder) {
    ASSERT_TRUE(OpenConfigSheet());
    // The network page's web port is the command port the simulator chose.
    EXPECT_EQ(LoadNetworkPage().webPort, recorder->commandPort());
    EXPECT_EQ(LoadToolBoxPage().macAddress, "02:00:5e:10:20:30");
    EXPECT_EQ(LoadToolBoxPage().firmwareVersion, "1.0.4.1");
    EXPECT_EQ(LoadAccountPage().Rows().size(), 2u);

    // Nothing changed: nothing is sent, no reboot.
    auto summary = ApplyEdits(AsOpened());
    // An apply with no differences still reports Applied while sending nothing.
    EXPECT_EQ(summary.result, protocol::ApplyResult::Applied);
    EXPECT_TRUE(summary.NothingSent());
    EXPECT_TRUE(SectionsWritten().empty());

    ASSERT_TRUE(OpenConfigSheet());
    ConfigEdits e = AsOpened();
    e.peripherals->baudRate[1] = 115200;
    e.alarm->durationSeconds = 1800;
    e.mail->user = "mailer";
    auto accounts = LoadAccountPage();
    // Add returns 0 when the row is accepted; the new row follows admin and guest, which is why it
    // reads back as row 2.
    ASSERT_EQ(accounts.Add({"op", "pw", 1, 3}), 0u);
    e.accounts->users = accounts.ToEntries();
    e.ftp->port = 2121;
    summary = ApplyEdits(e);
    EXPECT_EQ(summary.result, protocol::ApplyResult::Applied);
    // Sections go out as 5, 6, 3, 14, 12, which is not the order the fields were edited, and the
    // recorder's log records the same order.
    EXPECT_EQ(summary.report.sent, (std::vector<int>{5, 6, 3, 14, 12}));
    EXPECT_EQ(SectionsWritten(), (std::vector<int>{5, 6, 3, 14, 12}));
    EXPECT_FALSE(summary.rebootAsked);
    EXPECT_EQ(recorder->rebootCount(), 0u);
    EXPECT_TRUE(messages.Shown().empty());

    // Read back, the recorder holds the new values.
    ASSERT_TRUE(OpenConfigSheet());
    EXPECT_EQ(LoadMailPage().user, "mailer");
    EXPECT_EQ(LoadFtpPage().port, 2121);
    EXPECT_EQ(LoadPeripheralPage().baudRate[1], 115200u);
    EXPECT_EQ(LoadAlarmPage().durationSeconds, 1800);
    // at(2) throws rather than reading past the end if the account was not added.
    EXPECT_EQ(LoadAccountPage().Rows().at(2).name, "op");
}

TEST_F(ConfigSheetThreaded, ARefusedSectionStopsTheApplyAndSaysWhich) {
    ASSERT_TRUE(OpenConfigSheet());
    ConfigEdits e = AsOpened();
    e.mail->server = "smtp";
    e.ftp->server = "ftp";
    e.ftp->directory = std::string(32, 'd');  // too long: not applied, reported
    // The recorder refuses the next command, which is the first section APPLY sends; that is
    // section 5, it is reported as refused, and nothing after it is sent.
    recorder->RefuseCommands(1);
    const auto summary = ApplyEdits(e);
    EXPECT_EQ(summary.result, protocol::ApplyResult::SectionRefused);
    EXPECT_TRUE(summary.report.sent.empty());
    EXPECT_EQ(summary.report.refused, 5);
    // The 32-character directory is reported as not applied alongside the refusal, and 4012 is the
    // only message shown.
    EXPECT_EQ(summary.notApplied, (std::vector<RefusedField>{{"FTP", "Directory"}}));
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4012});
    EXPECT_TRUE(SectionsWritten().empty());
}

TEST_F(ConfigSheetThreaded, RebootAndOnlineUsers) {
    // Only the fixture's admin session is online, and CurrentOnlineUsers gives the same single
    // entry afterwards.
    const auto users = RefreshOnlineUsers();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "admin");
    EXPECT_EQ(CurrentOnlineUsers().size(), 1u);
    EXPECT_TRUE(RebootRecorder());
    EXPECT_TRUE(recorder->WaitUntilServing(std::chrono::milliseconds(5000)));
    EXPECT_EQ(recorder->rebootCount(), 1u);
}

TEST_F(ConfigSheetThreaded, PictureAdjustmentFromFactoryValuesAndBack) {
    const auto factory = recorder->pictureAdjust();
    EXPECT_EQ((PictureValues{factory.brightness, factory.contrast, factory.saturation}),
              kFactoryPictureValues);
    EXPECT_EQ(ReadPictureAdjust(), FactoryPositions());

    // Positions 10, 73 and 100 must reach the recorder as the values ValuesFromPositions gives,
    // and read back as the same positions.
    const SliderPositions chosen{10, 73, 100};
    ASSERT_TRUE(SendPictureAdjust(chosen));
    const auto held = recorder->pictureAdjust();
    EXPECT_EQ((PictureValues{held.brightness, held.contrast, held.saturation}),
              ValuesFromPositions(chosen));
    EXPECT_EQ(ReadPictureAdjust(), chosen);

    // Each refusal shows one message: 4026 for the failed send and 4030 for the failed read.
    recorder->RefuseCommands(1);
    EXPECT_FALSE(SendPictureAdjust(chosen));
    recorder->RefuseCommands(1);
    EXPECT_FALSE(ReadPictureAdjust());
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4026, 4030}));
}

}  // namespace
}  // namespace travik::config
