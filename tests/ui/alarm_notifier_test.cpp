// The alarm notifications against a fake notification service on a private
// session bus: each test runs itself again under dbus-run-session, where the
// fake registers the service's name on a connection of its own and records
// every Notify call it gets.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "qt/alarm_notifier.h"
#include "qt/viewer_desktop.h"
#include "resources/string_table.h"
#include "ui/support/fake_notifications.h"
#include "ui/support/private_bus.h"
#include "ui/support/ui_fixture.h"

namespace travik::ui {
namespace {

constexpr int kWaitMs = 10000;

// The fake on a connection of its own, the notifier on the session bus.
struct Bus {
    Bus()
        : fakeBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("fake-notifications"))),
          fake(fakeBus),
          notifier(QDBusConnection::sessionBus()) {
        notifier.SetClock([this] { return now; });
    }
    ~Bus() {
        fake.Unregister();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    // Every call answered.
    bool Settle() {
        return test::WaitUntil([&] { return notifier.callsInFlight() == 0; }, kWaitMs);
    }

    std::int64_t now = 1000000;
    QDBusConnection fakeBus;
    test::FakeNotifications fake;
    AlarmNotifier notifier;
};

// What the viewer learns, one step at a time: `atMs` after the start,
// channel, alarm number (0: none).
struct Step {
    std::int64_t atMs;
    int channel, detail;
};
struct Case {
    const char* name;
    std::vector<Step> steps;
    bool enabled;
    // The Notify calls: whether each replaces the one before, and its detail.
    std::vector<std::pair<bool, int>> expected;
};

TEST(AlarmNotifier, OneNotificationPerAlarmAndFlappingMergedIntoIt) {
    ON_PRIVATE_BUS();
    constexpr std::int64_t kMerge = AlarmNotifier::kMergeMs;
    const std::vector<Case> cases = {
        {"an alarm learnt every two seconds",
         {{0, 1, 3}, {2000, 1, 3}, {4000, 1, 3}, {6000, 1, 0}, {8000, 1, 0}},
         true,
         {{false, 3}}},
        {"flapping: ends and comes back within the merge time, twice",
         {{0, 1, 3}, {2000, 1, 0}, {4000, 1, 3}, {6000, 1, 0}, {6000 + kMerge, 1, 3}},
         true,
         {{false, 3}}},
        {"two alarms further apart than the merge time",
         {{0, 1, 3}, {2000, 1, 0}, {2000 + kMerge + 1, 1, 3}},
         true,
         {{false, 3}, {false, 3}}},
        {"the other channel is another alarm",
         {{0, 1, 3}, {2000, 2, 5}},
         true,
         {{false, 3}, {false, 5}}},
        {"the alarm number changes within one alarm: the shown one is updated",
         {{0, 1, 3}, {2000, 1, 7}, {4000, 1, 0}, {5000, 1, 3}},
         true,
         {{false, 3}, {true, 7}, {true, 3}}},
        {"turned off", {{0, 1, 3}, {2000, 1, 0}, {20000, 1, 4}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bus bus;
        ASSERT_TRUE(bus.fake.Register());
        bus.notifier.SetEnabled(c.enabled);
        const std::int64_t start = bus.now;
        for (const Step& step : c.steps) {
            bus.now = start + step.atMs;
            bus.notifier.OnAlarmNumber(step.channel, step.detail);
            // An alarm the viewer learns again comes seconds later: its
            // notification has been answered by then.
            ASSERT_TRUE(bus.Settle());
        }
        ASSERT_EQ(bus.fake.notices.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const test::Notice& n = bus.fake.notices[i];
            EXPECT_EQ(n.replaces != 0, c.expected[i].first) << i;
            EXPECT_TRUE(n.body.startsWith(QStringLiteral("Alarm %1 at ").arg(c.expected[i].second)))
                << n.body.toStdString();
            EXPECT_TRUE(n.summary.startsWith(QStringLiteral("Alarm on channel"))) << i;
            EXPECT_TRUE(n.actions.contains(QStringLiteral("default"))) << i;
        }
    }
}

TEST(AlarmNotifier, AnUpdateAskedBeforeTheFirstAnswerReplacesItInsteadOfAddingOne) {
    ON_PRIVATE_BUS();
    Bus bus;
    ASSERT_TRUE(bus.fake.Register());
    bus.notifier.OnAlarmNumber(1, 3);
    bus.notifier.OnAlarmNumber(1, 6);  // before the service has answered
    ASSERT_TRUE(bus.Settle());
    ASSERT_EQ(bus.fake.notices.size(), 2u);
    EXPECT_EQ(bus.fake.notices[0].replaces, 0u);
    EXPECT_EQ(bus.fake.notices[1].replaces, 1u);
    EXPECT_TRUE(bus.fake.notices[1].body.startsWith(QStringLiteral("Alarm 6 ")));
}

TEST(AlarmNotifier, ItsOwnNotificationsActionsRaiseTheViewerOthersDoNot) {
    ON_PRIVATE_BUS();
    Bus bus;
    ASSERT_TRUE(bus.fake.Register());
    int raised = 0;
    QObject::connect(&bus.notifier, &AlarmNotifier::raiseRequested, [&] { ++raised; });
    bus.notifier.OnAlarmNumber(1, 3);
    ASSERT_TRUE(bus.Settle());
    ASSERT_EQ(bus.fake.notices.size(), 1u);

    // Another program's notification (id 99) and an action the viewer did
    // not offer; then the notification's own two ways.
    bus.fake.Invoke(99, QStringLiteral("default"));
    bus.fake.Invoke(1, QStringLiteral("dismiss"));
    bus.fake.Invoke(1, QStringLiteral("default"));
    ASSERT_TRUE(test::WaitUntil([&] { return raised >= 1; }, kWaitMs));
    bus.fake.Invoke(1, QStringLiteral("show"));
    ASSERT_TRUE(test::WaitUntil([&] { return raised >= 2; }, kWaitMs));
    // The signals arrive in order: the first two were passed over.
    EXPECT_EQ(raised, 2);
}

TEST(AlarmNotifier, ChoosingTheNotificationBringsTheViewerWindowUp) {
    ON_PRIVATE_BUS();
    auto fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("fake-notifications"));
    test::FakeNotifications fake(fakeBus);
    ASSERT_TRUE(fake.Register());
    QWidget window;  // hidden, as behind other windows or minimised
    ViewerDesktop::Options options;
    options.command = [](int) {};
    options.channel = [] { return 1; };
    ViewerDesktop desktop(window, std::move(options));
    desktop.OnAlarmNumber(3);
    ASSERT_TRUE(test::WaitUntil([&] { return desktop.notifier().callsInFlight() == 0; }, kWaitMs));
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_FALSE(window.isVisible());
    fake.Invoke(1, QStringLiteral("default"));
    EXPECT_TRUE(test::WaitUntil([&] { return window.isVisible(); }, kWaitMs));
    fake.Unregister();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
}

TEST(AlarmNotifier, WithoutTheServiceOnlyTheNotificationIsLost) {
    ON_PRIVATE_BUS();
    Bus bus;  // the fake not registered: nobody owns the name
    bus.notifier.OnAlarmNumber(1, 3);
    ASSERT_TRUE(bus.Settle()) << "the call's error never came back";
    EXPECT_TRUE(bus.fake.notices.empty());
    // A service that appears later gets the next alarm.
    ASSERT_TRUE(bus.fake.Register());
    bus.notifier.OnAlarmNumber(1, 0);
    bus.now += AlarmNotifier::kMergeMs + 1;
    bus.notifier.OnAlarmNumber(1, 4);
    ASSERT_TRUE(bus.Settle());
    ASSERT_EQ(bus.fake.notices.size(), 1u);
    EXPECT_EQ(bus.fake.notices[0].replaces, 0u);
}

// The tray and the notification in each language the program ships.
TEST(DesktopTexts, TheTrayMenuToolTipAndNotificationSpeakTheChosenLanguage) {
    ON_PRIVATE_BUS();
    struct Case {
        std::uint16_t languageId;
        QStringList menu;  // Show, Snapshot, Record, notifications, Quit
        const char* toolTip;
        const char* title;
        const char* bodyStart;
        const char* showViewer;
    };
    const std::vector<Case> cases = {
        {1033,
         {"Show", "Snapshot", "Record", "Desktop notifications", "Quit"},
         "Travik: alarm 3 on channel 2",
         "Alarm on channel 2",
         "Alarm 3 at ",
         "Show viewer"},
        {1036,
         {"Afficher", "Instantané", "Enregistrer", "Notifications du bureau", "Quitter"},
         "Travik : alarme 3 sur le canal 2",
         "Alarme sur le canal 2",
         "Alarme 3 à ",
         "Afficher la visionneuse"},
        {1031,
         {"Anzeigen", "Schnappschuss", "Aufnehmen", "Desktop-Benachrichtigungen", "Beenden"},
         "Travik: Alarm 3 auf Kanal 2",
         "Alarm auf Kanal 2",
         "Alarm 3 um ",
         "Viewer anzeigen"},
        {1041,
         {"表示", "スナップショット", "録画", "デスクトップ通知", "終了"},
         "Travik: アラーム 3（チャンネル 2）",
         "チャンネル 2 でアラーム",
         "アラーム 3（",
         "ビューアを表示"},
        {1042,
         {"보기", "스냅샷", "녹화", "데스크톱 알림", "종료"},
         "Travik: 알람 3 (채널 2)",
         "채널 2 알람",
         "알람 3 (",
         "뷰어 보기"},
        {1028,
         {"顯示", "快照", "錄影", "桌面通知", "結束"},
         "Travik：警報 3（頻道 2）",
         "頻道 2 警報",
         "警報 3（",
         "顯示檢視器"},
    };
    auto fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("fake-notifications"));
    test::FakeNotifications fake(fakeBus);
    ASSERT_TRUE(fake.Register());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageId);
        const resources::LanguageChoice language =
            resources::ChooseLanguage(c.languageId, test::BinaryDirectory());
        ASSERT_EQ(language.languageId, c.languageId) << "no table for the language";
        resources::SetCurrent(language.table);
        QWidget window;
        ViewerDesktop::Options options;
        options.command = [](int) {};
        options.channel = [] { return 2; };
        ViewerDesktop desktop(window, std::move(options));
        QStringList menu;
        for (const QAction* action : desktop.tray().menu().actions()) {
            if (!action->isSeparator()) {
                menu << action->text();
            }
        }
        EXPECT_EQ(menu, c.menu);
        fake.notices.clear();
        desktop.OnAlarmNumber(3);
        EXPECT_EQ(desktop.tray().toolTip(), QString::fromUtf8(c.toolTip));
        ASSERT_TRUE(
            test::WaitUntil([&] { return desktop.notifier().callsInFlight() == 0; }, kWaitMs));
        ASSERT_EQ(fake.notices.size(), 1u);
        EXPECT_EQ(fake.notices[0].summary, QString::fromUtf8(c.title));
        EXPECT_TRUE(fake.notices[0].body.startsWith(QString::fromUtf8(c.bodyStart)))
            << fake.notices[0].body.toStdString();
        EXPECT_EQ(fake.notices[0].actions.value(1), c.menu.value(0));
        EXPECT_EQ(fake.notices[0].actions.value(3), QString::fromUtf8(c.showViewer));
    }
    resources::SetCurrent(resources::StringTable::English());
    fake.Unregister();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
}

class NotificationSwitch : public test::KernelTest {};

// The switch (here the tray's; the popup menu calls the same) writes the
// setting at once and stops or starts the notifications there and then.
TEST_F(NotificationSwitch, WritesTheSettingAndStopsAndStartsTheNotifications) {
    ON_PRIVATE_BUS();
    auto fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("fake-notifications"));
    test::FakeNotifications fake(fakeBus);
    ASSERT_TRUE(fake.Register());
    QWidget window;
    ViewerDesktop::Options options;
    options.command = [](int) {};
    options.channel = [] { return 1; };
    options.notifications = DesktopNotificationsWanted();
    ViewerDesktop desktop(window, std::move(options));
    std::int64_t now = 1000000;
    desktop.notifier().SetClock([&now] { return now; });
    QAction* sw = desktop.tray().menu().findChild<QAction*>(QStringLiteral("notifications"));
    ASSERT_NE(sw, nullptr);
    ASSERT_TRUE(sw->isCheckable());
    EXPECT_TRUE(sw->isChecked()) << "on by default";
    // One alarm, then the next one far enough apart to be another.
    auto alarm = [&](int detail) {
        desktop.OnAlarmNumber(static_cast<std::uint8_t>(detail));
        EXPECT_TRUE(
            test::WaitUntil([&] { return desktop.notifier().callsInFlight() == 0; }, kWaitMs));
        desktop.OnAlarmNumber(0);
        now += AlarmNotifier::kMergeMs + 1;
    };
    alarm(3);
    ASSERT_EQ(fake.notices.size(), 1u);

    sw->trigger();  // off
    EXPECT_FALSE(sw->isChecked());
    EXPECT_FALSE(desktop.notifications());
    EXPECT_FALSE(DesktopNotificationsWanted()) << test::ReadFile(SettingsFilePath());
    alarm(4);
    EXPECT_EQ(fake.notices.size(), 1u) << "turned off, yet notified";

    desktop.SetNotifications(true);  // as the popup menu does
    EXPECT_TRUE(sw->isChecked()) << "the tray's switch follows the popup menu's";
    EXPECT_TRUE(DesktopNotificationsWanted());
    alarm(5);
    ASSERT_EQ(fake.notices.size(), 2u);
    EXPECT_TRUE(fake.notices[1].body.startsWith(QStringLiteral("Alarm 5 ")));

    // The program's own save at the end keeps the user's choice.
    sw->trigger();
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(DesktopNotificationsWanted());
    fake.Unregister();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
}

TEST(AlarmNotifier, WithoutASessionBusNothingIsSent) {
    // A connection that never came up, as on a desktop with no session bus.
    AlarmNotifier notifier(QDBusConnection(QStringLiteral("no-such-connection")));
    notifier.OnAlarmNumber(1, 3);
    EXPECT_EQ(notifier.callsInFlight(), 0);
}

}  // namespace
}  // namespace travik::ui
