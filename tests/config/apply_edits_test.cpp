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

TEST_F(ApplyEditsTest, AlarmAndPeripheralListsMapToTheirValues) {
    ConfigEdits e;
    e.peripherals = PeripheralEdit{{4, 9}, {1, 2}, {10, 15}};
    e.alarm = AlarmEdit{2, 1, 3, 5, 4, false};
    const auto plan = Prepare(e);
    EXPECT_EQ(plan.sections, (std::vector<int>{12, 14}));
    protocol::ConfigBlock b(block);
    EXPECT_EQ(b.Peripherals().BaudRate(0), 38400u);
    EXPECT_EQ(b.Peripherals().BaudRate(1), 2400u);  // no such position
    EXPECT_EQ(b.Alarm().DurationSeconds(), 1800);
    EXPECT_EQ(b.Alarm().PostAlarmPictures(), 1);  // one-channel device
    e.alarm->twoChannelDevice = true;
    Prepare(e);
    EXPECT_EQ(b.Alarm().PostAlarmPictures(), 5);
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

}  // namespace
}  // namespace travik::config
