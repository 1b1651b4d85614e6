// The search and IP set-up dialog against the simulated recorder's discovery
// side, every datagram on loopback ports chosen here: the search lists it
// with its type text, APPLY and RESET DEFAULT reach it, an APPLY that changes
// nothing sends nothing, and SELECT hands it to the login dialog.
#include "dialogs/device_search_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/globals.h"
#include "dialogs/confirm_authority_dialog.h"
#include "dialogs/login_dialog.h"
#include "platform/clock.h"
#include "protocol/config_fields.h"
#include "recorder_sim.h"
#include "support/free_port.h"
#include "ui/support/ui_fixture.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

using D = CDeviceSearchDialog;
using test::WaitUntil;

class DeviceSearchDialogTest : public test::UiKernelTest {
  protected:
    // Order matters here: the answer port is reserved before the simulator is built, because the
    // simulator sends its discovery answers there. The simulator's own ports are read only after
    // Start(), since port 0 lets the system choose them.
    void SetUp() override {
        UiKernelTest::SetUp();
        sim::Options o;
        o.commandPort = 0;
        // A set-up reboots the recorder, which binds its discovery port again.
        o.discoveryPort = 0;
        o.discoveryAnswerPort = answerPort.port();
        // This is the only account. Authority answers of "admin"/"s3cret" succeed, and any other
        // pair is refused by the simulator.
        o.accounts = {{"admin", "s3cret", 0}};
        // The simulator stays silent for only 50 ms when it reboots, so the WaitUntilServing call
        // after a set-up returns well inside its 5 s limit.
        o.rebootSilence = std::chrono::milliseconds(50);
        recorder = std::make_unique<sim::Recorder>(o);
        ASSERT_TRUE(recorder->Start());
        g_Globals.localAddress = "127.0.0.1";
        g_Globals.discoveryTarget = "127.0.0.1";
        // This is read from the running simulator, because with port 0 the number is known only
        // once Start() has bound it.
        g_Globals.discoveryDevicePort = recorder->discoveryPort();
        g_Globals.discoverySendPort = sendPort.port();
        g_Globals.discoveryAnswerPort = o.discoveryAnswerPort;
        // Kept so that the listed row and the login dialog's port field can be compared with the
        // simulator's real command port.
        webPort = recorder->commandPort();
    }
    void TearDown() override {
        recorder->Stop();
        UiKernelTest::TearDown();
    }
    // T defaults to QLineEdit, so most fields need no template argument. The result is null if no
    // child has that object name.
    template <typename T = QLineEdit>
    static T* Child(QWidget& w, const char* name) {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static void Click(QWidget& w, const char* name) {
        QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton);
    }
    // The search waits 7 seconds after the last answer: a tenth of that here.
    static bool SearchEnds(const D& d) {
        // Returns false if the dialog is still searching after 5000 ms; callers assert on it.
        return WaitUntil([&] { return !d.Searching(); }, 5000);
    }
    // Answers the next "Confirm Authority" dialog.
    static void AnswerAuthority(const QString& user, const QString& password) {
        // Deferred with a zero timer because the click that follows opens a modal dialog and
        // blocks in its loop; the timer fires inside that loop. The strings are captured by value
        // because the lambda runs after this function has returned. If no dialog shows within 3 s,
        // nothing is answered.
        QTimer::singleShot(0, [user, password] {
            WaitUntil([] { return test::VisibleTopLevel<CConfirmAuthorityDialog>(); }, 3000);
            if (auto* a = test::VisibleTopLevel<CConfirmAuthorityDialog>()) {
                a->findChild<QLineEdit*>(QString::number(CConfirmAuthorityDialog::kIdUserName))
                    ->setText(user);
                a->findChild<QLineEdit*>(QString::number(CConfirmAuthorityDialog::kIdPassword))
                    ->setText(password);
                QTest::mouseClick(
                    a->findChild<QPushButton*>(QString::number(CConfirmAuthorityDialog::kIdOk)),
                    Qt::LeftButton);
            }
        });
    }
    struct Network {
        protocol::Ipv4Address ip, gateway;
        std::uint16_t webPort;
    };
    Network RecorderNetwork() const {
        // Reads the simulator's stored configuration directly rather than the dialog's fields, so
        // the checks see only what actually reached the recorder.
        auto block = recorder->configBlock();
        const auto n = protocol::ConfigBlock(block).Network();
        return {n.Ip(), n.Gateway(), n.WebPort()};
    }

    // A member, so the 0.1 time scale lasts for the whole test, including the search's wait after
    // the last answer.
    platform::ScopedTimeScale fast{0.1};
    // The client's two ports, distinct and held for the whole test.
    const test::ReservedPort sendPort{test::ReservedPort::kUdp};
    const test::ReservedPort answerPort{test::ReservedPort::kUdp};
    std::unique_ptr<sim::Recorder> recorder;
    std::uint16_t webPort = 0;
};

TEST_F(DeviceSearchDialogTest, TheSimulatorIsListedWithItsTypeText) {
    // These values match the last two bytes of the listed MAC, 02:00:5e:10:20:30, which is why the
    // row's PRE USED column reads "PREVIOUS".
    kernel().w_LastConnectionMac1 = 0x20;  // the simulator's last two MAC bytes
    kernel().w_LastConnectionMac2 = 0x30;
    D dialog;
    dialog.show();
    EXPECT_TRUE(dialog.Searching());
    EXPECT_EQ(dialog.Title(), QStringLiteral("Search ."));
    EXPECT_FALSE(Child<QPushButton>(dialog, D::kApply)->isEnabled());
    // While the search runs, the address field stays disabled, just as APPLY does.
    EXPECT_FALSE(Child(dialog, D::kAddress)->isEnabled());
    ASSERT_TRUE(SearchEnds(dialog));
    EXPECT_EQ(dialog.Title(), QStringLiteral("Stop_Search"));
    EXPECT_TRUE(Child<QPushButton>(dialog, D::kApply)->isEnabled());

    auto* list = Child<QTreeWidget>(dialog, D::kList);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QStringList row;
    for (int column = 0; column < 5; ++column) {
        row << list->topLevelItem(0)->text(column);
    }
    EXPECT_EQ(row, (QStringList{"127.0.0.1", "02:00:5e:10:20:30", QString::number(webPort),
                                "Video Server", "PREVIOUS"}));
    QStringList headers;
    for (int column = 0; column < 5; ++column) {
        headers << list->headerItem()->text(column);
    }
    EXPECT_EQ(headers, (QStringList{"IP", "MAC", "PORT", "DEVICE", "PRE USED"}));

    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(Child(dialog, D::kMac)->text(), QStringLiteral("02:00:5e:10:20:30"));
    EXPECT_EQ(Child(dialog, D::kPort)->text(), QString::number(webPort));
    EXPECT_EQ(Child(dialog, D::kMask)->text(), QStringLiteral("255.0.0.0"));
    EXPECT_TRUE(Child(dialog, D::kGateway)->isEnabled());

    // SEARCH AGAIN starts over with an empty list.
    Click(dialog, D::kSearchAgain);
    EXPECT_TRUE(dialog.Searching());
    EXPECT_FALSE(Child(dialog, D::kAddress)->isEnabled());
    EXPECT_TRUE(Child(dialog, D::kMac)->text().isEmpty());
    ASSERT_TRUE(SearchEnds(dialog));
    // Still one row after the second search: the list was emptied first, so the same recorder is
    // not listed twice.
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.Found().size(), 1u);
    // A search that finds a recorder shows no message box.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DeviceSearchDialogTest, ApplyAndResetReachTheSimulatorAndAnUnchangedApplySendsNothing) {
    D dialog;
    dialog.show();
    ASSERT_TRUE(SearchEnds(dialog));
    Click(dialog, D::kApply);  // no row selected
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4044});

    auto* list = Child<QTreeWidget>(dialog, D::kList);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    // A snapshot of the simulator's log, to prove that an APPLY with unchanged fields sends
    // nothing even though the authority was answered correctly.
    const auto logBefore = recorder->log();
    AnswerAuthority("admin", "s3cret");
    Click(dialog, D::kApply);
    EXPECT_EQ(messages.Shown().back(), 4067u);
    EXPECT_EQ(recorder->log(), logBefore) << "nothing reached the recorder";

    Child(dialog, D::kGateway)->setText("127.0.0.254");
    Child(dialog, D::kPort)->setText("8081");
    // A wrong password: the set-up is refused, and the web port checked below keeps its old value.
    AnswerAuthority("admin", "wrong");
    Click(dialog, D::kApply);
    EXPECT_EQ(messages.Shown().back(), 4081u);
    EXPECT_EQ(RecorderNetwork().webPort, webPort);

    AnswerAuthority("admin", "s3cret");
    Click(dialog, D::kApply);
    EXPECT_EQ(messages.Shown().back(), 4005u);
    EXPECT_EQ(RecorderNetwork().gateway, (protocol::Ipv4Address{127, 0, 0, 254}));
    EXPECT_EQ(RecorderNetwork().webPort, 8081);
    EXPECT_EQ(RecorderNetwork().ip, (protocol::Ipv4Address{127, 0, 0, 1}));

    // The set-up reboots the recorder: let it come back before its log is compared.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto log = recorder->log();
            return std::find(log.begin(), log.end(), "rebooting") != log.end();
        },
        3000));
    ASSERT_TRUE(recorder->WaitUntilServing(std::chrono::seconds(5)));

    // A cancelled authority sends nothing either.
    const auto logAfterSetUp = recorder->log();
    // The authority dialog is rejected here rather than answered, so RESET must send nothing and
    // show no message.
    QTimer::singleShot(0, [] {
        WaitUntil([] { return test::VisibleTopLevel<CConfirmAuthorityDialog>(); }, 3000);
        if (auto* a = test::VisibleTopLevel<CConfirmAuthorityDialog>()) {
            a->reject();
        }
    });
    const std::size_t shown = messages.Shown().size();
    Click(dialog, D::kReset);
    EXPECT_EQ(messages.Shown().size(), shown);
    EXPECT_EQ(recorder->log(), logAfterSetUp);

    AnswerAuthority("admin", "s3cret");
    Click(dialog, D::kReset);
    EXPECT_EQ(messages.Shown().back(), 4062u);
    // RESET restores the factory network settings, so the 8081 set above is gone.
    EXPECT_NE(RecorderNetwork().webPort, 8081) << "back to the factory settings";
}

TEST_F(DeviceSearchDialogTest, SelectHandsTheRecorderToTheLoginDialog) {
    RDlgLgoin login;
    // The login dialog starts with a different address and port, so the checks below prove that
    // SELECT overwrote them. The user name is expected to stay "admin".
    login.SetFields({"admin", "", "192.0.2.1", 80});
    login.show();
    // A zero timer again, because the SEARCH click below blocks in the search dialog's modal loop
    // until SELECT closes it.
    QTimer::singleShot(0, [this] {
        WaitUntil([] { return test::VisibleTopLevel<D>(); }, 3000);
        D* d = test::VisibleTopLevel<D>();
        if (d == nullptr || !SearchEnds(*d)) {
            return;
        }
        Click(*d, D::kSelect);  // nothing selected yet: 4044, the dialog stays
        auto* list = Child<QTreeWidget>(*d, D::kList);
        if (list->topLevelItemCount() == 1) {
            list->setCurrentItem(list->topLevelItem(0));
        }
        Click(*d, D::kSelect);
    });
    QTest::mouseClick(login.findChild<ui::CVtxButton*>(QString::number(RDlgLgoin::kIdSearch)),
                      Qt::LeftButton);
    // Exactly one message is shown: the one from the first SELECT, when no row was chosen.
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4044});
    auto text = [&](int id) { return login.findChild<QLineEdit*>(QString::number(id))->text(); };
    EXPECT_EQ(text(RDlgLgoin::kIdServerAddress), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(text(RDlgLgoin::kIdWebPort), QString::number(webPort));
    EXPECT_EQ(text(RDlgLgoin::kIdUserName), QStringLiteral("admin"));
}

// How many sockets of this machine are bound to the answer port: the test's
// own reservation, plus the search's while it listens.
int SocketsOnAnswerPort() {
    // Each line after the heading starts with a slot number and then the local address as hex
    // IP:PORT. The port is four uppercase hex digits, for example port 40000 gives ":9C40". Only
    // IPv4 sockets are listed in this table.
    std::ifstream table("/proc/net/udp");
    // ":%04X" writes at most 5 characters plus the terminator, so 8 bytes are enough.
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", g_Globals.discoveryAnswerPort.load());
    int count = 0;
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        count += local.ends_with(hex) ? 1 : 0;
    }
    return count;
}

TEST_F(DeviceSearchDialogTest, ClosingTheDialogEndsTheSearchAtOnce) {
    platform::ScopedTimeScale real(1.0);  // the search then waits seven seconds for more
    D dialog;
    dialog.show();
    // The first answer arrives while the search is still waiting seven seconds for more, so it is
    // still running when the cancel comes.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.Found().empty(); }, 3000));
    ASSERT_TRUE(dialog.Searching());
    // Two sockets: the test's own reservation and the search's listening socket.
    EXPECT_EQ(SocketsOnAnswerPort(), 2);
    Click(dialog, D::kCancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Checked straight after the click, with no waiting, so closing the dialog must release the
    // search's socket at once.
    EXPECT_EQ(SocketsOnAnswerPort(), 1);
}

}  // namespace
}  // namespace travik::dialogs
