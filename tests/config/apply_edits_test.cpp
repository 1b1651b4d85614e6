#include "config/apply_edits.h"

#include <gtest/gtest.h>

#include "core/app_kernel_object.h"
#include "protocol/config_fields.h"
#include "support/fakes.h"

namespace travik::config {
namespace {

class ApplyEditsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A block as a recorder sends it: 192.168.1.20/24, gateway .1, DNS .1, port 80,
        // one supervisor account, FTP "ftp", mail user "m".
        protocol::ConfigBlock b(block);
        auto net = b.Network();
        net.SetIp({192, 168, 1, 20});
        net.SetNetMask({255, 255, 255, 0});
        net.SetGateway({192, 168, 1, 1});
        net.SetDns({192, 168, 1, 1});
        net.SetWebPort(80);
        b.Accounts().SetMaxUsers(2);
        b.Accounts().SetUserName(0, "admin");
        b.Ftp().SetServer("ftp");
        b.Mail().SetUser("m");
    }
    NetworkEdit SameNetwork() {
        return {{192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 1}, {192, 168, 1, 1}, 80};
    }
    MailEdit SameMail() { return {"", "", "m", "", false, std::nullopt}; }
    protocol::ApplyPlan Prepare(const ConfigEdits& e, std::string_view fw = "1.0.4.1") {
        return PrepareApply(block, e, fw);
    }
    std::array<std::uint8_t, 1360> block{};
};

TEST_F(ApplyEditsTest, OnlyTheMailUserSendsSectionFiveWithoutReboot) {
    ConfigEdits e;
    e.network = SameNetwork();
    e.mail = SameMail();
    e.mail->user = "mailer";
    const auto plan = Prepare(e);
    EXPECT_EQ(plan.sections, std::vector<int>{5});
    EXPECT_FALSE(plan.reboot);
    EXPECT_EQ(protocol::ConfigBlock(block).Mail().User(), "mailer");
}

TEST_F(ApplyEditsTest, NewAddressOrPortMarksNetworkSectionsAndReboot) {
    ConfigEdits e;
    e.network = SameNetwork();
    e.network->ip = {192, 168, 1, 30};
    auto plan = Prepare(e);
    EXPECT_EQ(plan.sections, (std::vector<int>{2, 4}));
    EXPECT_TRUE(plan.reboot);
    EXPECT_EQ(plan.newAddress, "192.168.1.30");
    EXPECT_FALSE(plan.newPort.has_value());

    e.network->webPort = 8080;
    plan = Prepare(e);  // the address is now the block's own
    EXPECT_EQ(plan.sections, std::vector<int>{7});
    EXPECT_EQ(plan.newPort, 8080);
    EXPECT_TRUE(plan.reboot);
    EXPECT_FALSE(plan.newAddress.has_value());
}

TEST_F(ApplyEditsTest, ValuesTooLongAreNotAppliedAndReported) {
    ConfigEdits e;
    e.ftp = FtpEdit{"ftp", "", "", std::string(32, 'd'), 0};
    std::vector<RefusedField> refused;
    EXPECT_TRUE(PrepareApply(block, e, "1.0.4.1", &refused).sections.empty());
    EXPECT_EQ(refused, (std::vector<RefusedField>{{"FTP", "Directory"}}));
    e.ftp->directory = std::string(31, 'd');
    EXPECT_EQ(Prepare(e).sections, std::vector<int>{6});

    // A rewritten address list never keeps an old address in a slot it could not fill.
    protocol::ConfigBlock b(block);
    b.Mail().SetAlarmAddress(1, "old@x");
    ConfigEdits m;
    m.mail = SameMail();
    m.mail->addresses = std::vector<std::string>{"a@x", std::string(64, 'l')};
    refused.clear();
    EXPECT_EQ(PrepareApply(block, m, "1.0.4.1", &refused).sections, std::vector<int>{5});
    EXPECT_EQ(b.Mail().AlarmAddress(0), "a@x");
    EXPECT_EQ(b.Mail().AlarmAddress(1), "");
    EXPECT_EQ(refused, (std::vector<RefusedField>{{"Mail", "E-mail address 2"}}));

    // An account whose name does not fit keeps its stored values whole.
    b.Accounts().SetPassword(0, "pw");
    ConfigEdits a;
    a.accounts = AccountsEdit{std::vector<AccountEntry>{{std::string(16, 'n'), "new", 600}}, 2};
    refused.clear();
    PrepareApply(block, a, "1.0.4.1", &refused);
    EXPECT_EQ(b.Accounts().UserName(0), "admin");
    EXPECT_EQ(b.Accounts().Password(0), "pw");
    EXPECT_EQ(refused, (std::vector<RefusedField>{{"Account", "Account 1"}}));
}

TEST_F(ApplyEditsTest, NormalUserLevelNeedsFirmwareLaterThan1041) {
    ConfigEdits e;
    e.accounts = AccountsEdit{std::vector<AccountEntry>{{"admin", "pw", 0}, {"op", "pw2", 550}}, 2};
    EXPECT_EQ(Prepare(e, "1.0.4.1").sections, std::vector<int>{3});
    EXPECT_EQ(protocol::ConfigBlock(block).Accounts().Level(1), 500);
    Prepare(e, "1.0.4.2");
    EXPECT_EQ(protocol::ConfigBlock(block).Accounts().Level(1), 550);
    EXPECT_EQ(protocol::ConfigBlock(block).Accounts().UserName(2), "");  // rest cleared
}

TEST_F(ApplyEditsTest, AlarmAndPeripheralValuesAreWrittenAsGiven) {
    ConfigEdits e;
    e.peripherals = PeripheralEdit{{38400, 1200}, {1, 2}, {10, 15}};
    e.alarm = AlarmEdit{2, 1, 3, 1800, 5, false};
    const auto plan = Prepare(e);
    EXPECT_EQ(plan.sections, (std::vector<int>{12, 14}));
    protocol::ConfigBlock b(block);
    EXPECT_EQ(b.Peripherals().BaudRate(0), 38400u);
    EXPECT_EQ(b.Peripherals().BaudRate(1), 1200u);
    EXPECT_EQ(b.Alarm().DurationSeconds(), 1800);
    EXPECT_EQ(b.Alarm().PostAlarmPictures(), 1);  // one-channel device
    b.Alarm().SetPostAlarmPictures(2);
    e.alarm->twoChannelDevice = true;
    Prepare(e);
    EXPECT_EQ(b.Alarm().PostAlarmPictures(), 5);
}

// Each field is compared with what its page showed when it opened, not with
// the block: an untouched field is never written, whatever the block holds.
TEST_F(ApplyEditsTest, OnlyFieldsChangedSinceThePageOpenedAreWritten) {
    protocol::ConfigBlock b(block);
    b.Alarm().SetDurationSeconds(10);  // no list holds these
    b.Alarm().SetPostAlarmPictures(3);
    b.Alarm().SetTrigger(7);
    b.Peripherals().SetBaudRate(0, 1200);
    b.Peripherals().SetBaudRate(1, 9600);
    const auto before = block;

    ConfigEdits e;
    // What the pages showed (a one-channel device shows its count, writes 1).
    e.opened.alarm = AlarmEdit{0, 7, 1, 10, 3, false};
    e.opened.peripherals = PeripheralEdit{{1200, 9600}, {0, 0}, {0, 0}};
    e.opened.retrDurationSeconds = 10;
    e.opened.mail = SameMail();
    e.alarm = e.opened.alarm;
    e.peripherals = e.opened.peripherals;
    e.retrDurationSeconds = 10;
    e.mail = SameMail();
    EXPECT_TRUE(Prepare(e).sections.empty());
    EXPECT_EQ(block, before);

    // A value the page showed differently from the block (an old copy) is
    // not written either while the user leaves it.
    e.opened.mail->user = "old";
    e.mail->user = "old";
    EXPECT_TRUE(Prepare(e).sections.empty());
    EXPECT_EQ(b.Mail().User(), "m");

    // The user picks channel 2's rate: only that field changes.
    e.peripherals->baudRate[1] = 19200;
    EXPECT_EQ(Prepare(e).sections, std::vector<int>{12});
    EXPECT_EQ(b.Peripherals().BaudRate(0), 1200u);
    EXPECT_EQ(b.Peripherals().BaudRate(1), 19200u);
    EXPECT_EQ(b.Alarm().DurationSeconds(), 10);
    EXPECT_EQ(b.Alarm().PostAlarmPictures(), 3);
    EXPECT_EQ(b.Alarm().Trigger(), 7);
}

class ClientEditsTest : public test::KernelTest {};

TEST_F(ClientEditsTest, AlarmAndRetrPagesGoToTheSharedRecord) {
    ConfigEdits e;
    e.clientAlarm = ClientAlarmEdit{false, true, "/snd/a.wav"};
    e.retr = RetrEdit{false, 3, 2, {192, 168, 1, 1}, true, 9, 23, 59};
    StoreClientEdits(e);
    EXPECT_EQ(kernel().b_ModelAlarmRecordEnable.load(), 0);
    EXPECT_EQ(kernel().b_AlarmAudioEnable.load(), 1);
    EXPECT_EQ(kernel().s_AlarmAudioPath.Get(), "/snd/a.wav");
    EXPECT_EQ(kernel().b_AlarmRecordEnable.load(), 0);
    EXPECT_EQ(kernel().dw_AlarmTriggerQuality.load(), 3u);
    EXPECT_EQ(kernel().dw_AlarmTriggerResolution.load(), 2u);
    EXPECT_EQ(kernel().dw_ConnectionCheckAddress.load(), 0xC0A80101u);  // first octet on top
    EXPECT_EQ(kernel().b_TriggerCloseDay.load(), 9);
    EXPECT_EQ(kernel().b_TriggerCloseHour.load(), 23);
    EXPECT_EQ(kernel().b_TriggerCloseMinute.load(), 59);

    e.retr->timeLimitOn = false;  // off is day 2, "never"
    StoreClientEdits(e);
    EXPECT_EQ(kernel().b_TriggerCloseDay.load(), 2);
}

// The alarm sound path: the File Path page stores a new folder at once, the
// alarm page's field goes at APPLY. The page that changed it last wins.
TEST_F(ClientEditsTest, TheSoundPathChangedLastWins) {
    struct Case {
        const char* what;
        std::string base;      // the shared path the alarm page's field stands against
        std::string field;     // the alarm page's field at APPLY
        std::string filePath;  // the shared path at APPLY (File Path page's "Modify")
        std::string expected;
    };
    const Case cases[] = {
        {"folder changed, alarm page untouched", "/a/x.wav", "/a/x.wav", "/b/x.wav", "/b/x.wav"},
        {"file chosen, then folder changed", "/a/x.wav", "/c/y.wav", "/b/x.wav", "/b/x.wav"},
        {"folder changed, then file chosen", "/b/x.wav", "/c/y.wav", "/b/x.wav", "/c/y.wav"},
        {"only the file chosen", "/a/x.wav", "/c/y.wav", "/a/x.wav", "/c/y.wav"},
    };
    for (const Case& c : cases) {
        kernel().s_AlarmAudioPath = c.filePath;
        ConfigEdits e;
        e.clientAlarm = ClientAlarmEdit{true, true, c.field};
        e.opened.clientAlarm = ClientAlarmEdit{true, true, c.base};
        StoreClientEdits(e);
        EXPECT_EQ(kernel().s_AlarmAudioPath.Get(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace travik::config
