// The whole program on a real display server: as a native Wayland client
// (tests/wayland/run, under a headless compositor) and on X11 (ctest, under
// Xvfb). The login dialog, the viewer with live pictures from the simulated
// recorder on 127.0.0.1 and its alarm in the tray, full screen and back, the
// configuration sheet, the alarm recorded into the session's own alarm log
// and shown in the alarm list, from which it is chosen for playing (the
// player's start is caught, not run), and the frameless windows' rounded
// shape. Screenshots come from Qt's own grab (a Wayland client cannot read
// the screen) and go to build/screenshots/PLATFORM-*.png. On a private
// session bus a fake notification service counts the alarm's notifications,
// and a fake tray host (StatusNotifierWatcher) reads the tray's item and
// menu over D-Bus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "capture/alarm_list.h"
#include "capture/alarm_log.h"
#include "capture/player_launch.h"
#include "core/app_kernel_object.h"
#include "dialogs/alarm_list_dialog.h"
#include "dialogs/application_info_dialog.h"
#include "dialogs/config/system_dialog.h"
#include "dialogs/login_dialog.h"
#include "dialogs/progress_dialog.h"
#include "e2e/sim_raw_client.h"
#include "qt/alarm_notifier.h"
#include "qt/viewer_desktop.h"
#include "qt/viewer_program.h"
#include "recorder_sim.h"
#include "support/fakes.h"
#include "ui/support/fake_notifications.h"
#include "ui/support/fake_status_notifier_watcher.h"
#include "ui/support/ui_fixture.h"
#include "viewer/pallad_dlg.h"
#include "viewer/picture_view.h"

namespace travik::ui {
namespace {

using test::GreySpread;
using test::SaveScreenshot;
using test::WaitUntil;

constexpr char kPassword[] = "s3cret";
constexpr int kLongWaitMs = 20000;

// What the compositor shows (the window's shape included), when the run
// script offers its screenshot tool: TRAVIK_COMPOSITOR_SHOT names the tool.
// A null image without it.
QImage CompositorShot(const std::string& name) {
    const QString tool = qEnvironmentVariable("TRAVIK_COMPOSITOR_SHOT");
    if (tool.isEmpty()) {
        return {};
    }
    QTest::qWait(200);  // the last frame committed
    QProcess shooter;
    const QString dir = QStringLiteral(TRAVIK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QDir before(dir);
    const QStringList old = before.entryList({QStringLiteral("wayland-screenshot-*.png")});
    shooter.setWorkingDirectory(dir);
    shooter.start(tool, {});
    // Its own event loop: keep ours running so the compositor hears us.
    if (!test::WaitUntil([&] { return shooter.state() == QProcess::NotRunning; }, 10000)) {
        shooter.kill();
        shooter.waitForFinished(2000);
        std::printf("compositor screenshot: the tool did not end\n");
        return {};
    }
    QImage shot;
    for (const QString& file : QDir(dir).entryList({QStringLiteral("wayland-screenshot-*.png")})) {
        if (!old.contains(file)) {
            const QString target =
                dir +
                QStringLiteral("/wayland-compositor-%1.png").arg(QString::fromStdString(name));
            QFile::remove(target);
            QFile::rename(dir + QLatin1Char('/') + file, target);
            std::printf("screenshot: %s\n", qPrintable(target));
            shot.load(target);
        }
    }
    return shot;
}

// Where a window lies in a compositor shot (a client is not told where the
// compositor put it): the place where a row of its own grab (`row`, through
// the opaque title band) is found, pixel for pixel.
std::optional<QPoint> FindInShot(const QImage& screen, const QImage& grab, int row) {
    const QImage s = screen.convertToFormat(QImage::Format_RGB32);
    const QImage g = grab.convertToFormat(QImage::Format_RGB32);
    const int from = 16, to = g.width() - 16;  // clear of the rounded ends
    for (int y = 0; y + g.height() <= s.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(s.constScanLine(y + row));
        const auto* want = reinterpret_cast<const QRgb*>(g.constScanLine(row));
        for (int x = 0; x + g.width() <= s.width(); ++x) {
            int i = from;
            while (i < to && line[x + i] == want[i]) {
                ++i;
            }
            if (i == to) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

// The compositor's own view of a window's shape, in its shot NAME: around
// the window, outside its mask, the run script's plain backdrop
// (TRAVIK_COMPOSITOR_BACKDROP, RRGGBB) shows through. "" when it does, or
// when there is no shot or no backdrop to look for.
std::string CompositorShapeFaults(const QWidget& w, const QImage& grab, const std::string& name) {
    bool known = false;
    const QRgb backdrop =
        qEnvironmentVariable("TRAVIK_COMPOSITOR_BACKDROP").toUInt(&known, 16) | 0xFF000000u;
    QImage screen = CompositorShot(name);
    // While the compositor starts it fades the whole screen in: shot again
    // (a few times) until the screen's free bottom-right corner shows the
    // backdrop's own colour.
    for (int again = 0; known && !screen.isNull() && again < 10; ++again) {
        if (screen.pixel(screen.width() - 1, screen.height() - 1) == backdrop) {
            break;
        }
        QTest::qWait(300);
        screen = CompositorShot(name);
    }
    if (screen.isNull() || !known) {
        std::printf("compositor shape: not looked at (no shot or no backdrop)\n");
        return {};
    }
    if (screen.pixel(screen.width() - 1, screen.height() - 1) != backdrop) {
        return "the compositor's shot never showed the plain backdrop";
    }
    const std::optional<QPoint> at = FindInShot(screen, grab, 15);
    if (!at) {
        return "the window was not found in the compositor's shot";
    }
    int faults = 0, outside = 0;
    for (int y = 0; y < w.height(); ++y) {
        for (int x = 0; x < w.width(); ++x) {
            if (!w.mask().contains(QPoint(x, y))) {
                ++outside;
                faults += screen.pixel(*at + QPoint(x, y)) != backdrop;
            }
        }
    }
    std::printf(
        "compositor shape: window at %d,%d, %d of %d points outside its shape hide the "
        "backdrop\n",
        at->x(), at->y(), faults, outside);
    if (outside == 0) {
        return "no point outside the shape";
    }
    return faults == 0 ? std::string()
                       : std::to_string(faults) + " of " + std::to_string(outside) +
                             " points outside the shape hide the backdrop";
}

QImage Shot(QWidget& w, const std::string& name) {
    QTest::qWait(100);  // the newest picture painted
    const QImage image = w.grab().toImage();
    SaveScreenshot(image, QGuiApplication::platformName().toStdString() + "-" + name);
    return image;
}

// A frameless window's rounded shape in its own grab, which holds the alpha
// channel the compositor gets and ignores the mask. A Wayland compositor
// shows the whole buffer, so outside the shape must be see-through there;
// X11 cuts the window itself, which paints its whole rectangle opaque as it
// always did. Without a mask (full screen) the whole window is opaque.
std::string ShapeFaults(const QWidget& w, const QImage& shot) {
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QRegion shape = w.mask().isEmpty() ? QRegion(w.rect()) : w.mask();
    return test::ShapeFaults(shot, shape, wayland);
}

class DesktopSession : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString platform = QGuiApplication::platformName();
        ASSERT_TRUE(platform == QLatin1String("wayland") || platform == QLatin1String("xcb"))
            << "needs a display server, not " << platform.toStdString();
        ASSERT_NO_FATAL_FAILURE(world_.Enter());
    }
    void TearDown() override {
        if (recorder) {
            recorder->Stop();
        }
        world_.Leave();
    }

    void StartRecorder(sim::Options o) {
        recorder = std::make_unique<sim::Recorder>(std::move(o));
        ASSERT_TRUE(recorder->Start());
    }

    // The program against the recorder: the login dialog is looked at and
    // answered, then `script` runs in the viewer window, which then closes.
    int RunProgram(const std::function<void(CPalladDlg&, ViewerProgram&)>& script) {
        test::WriteFile(dir_.File("Setting.ini"),
                        "[QXC519s]\nUsername=admin\nServerIP=127.0.0.1\nServer Name=127.0.0.1\n"
                        "ServerPort=" +
                            std::to_string(recorder->commandPort()) +
                            "\nImage Resolution=1\nRecord Path=" + recordFolder() +
                            "\nAlarm Trigger Record=1\nQXC519s Alarm trigger record=1\n");
        ViewerProgramOptions options;
        options.moduleDirectory = dir_.path();
        options.languageId = 1033;
        options.capture.alarmLogPath = capture::AlarmLogPath();  // as the program's main
        options.loginShown = [this](dialogs::RDlgLgoin& dialog) {
            dialog.findChild<QLineEdit*>(QString::number(dialogs::RDlgLgoin::kIdPassword))
                ->setText(kPassword);
            loginShot = Shot(dialog, "login");
            loginMasked = !dialog.mask().isEmpty();
            loginShapeFaults = ShapeFaults(dialog, loginShot);
            loginCompositorFaults = CompositorShapeFaults(dialog, loginShot, "login");
            QTimer::singleShot(0, &dialog, [&dialog] {
                QTest::mouseClick(
                    dialog.findChild<QAbstractButton*>(QString::number(dialogs::RDlgLgoin::kIdOk)),
                    Qt::LeftButton);
            });
        };
        ViewerProgram* running = nullptr;
        options.windowCreated = [&script, &running](CPalladDlg& window) {
            QTimer::singleShot(0, &window, [&script, &window, &running] {
                script(window, *running);
                window.close();
            });
        };
        ViewerProgram program(std::move(options));
        running = &program;
        return program.Run();
    }

    // Where the alarm records go: inside the test's own folder.
    std::string recordFolder() const { return dir_.path() + "records"; }

    std::unique_ptr<sim::Recorder> recorder;
    QImage loginShot;
    bool loginMasked = false;
    std::string loginShapeFaults;
    std::string loginCompositorFaults;
    test::ProgramWorld world_;

  private:
    const test::TempDir& dir_ = world_.programFolder();
};

TEST_F(DesktopSession, LoginViewerFullScreenAndBackTheSheetAndAnAlarmInTheTrayAndTheList) {
    sim::Options o = test::LoopbackOptions("admin", kPassword);
    o.videoStandard = 'P';
    o.framesPerSecond = 25;
    o.cycleLength = 8;
    o.alarm = true;
    o.alarmDetail = 3;
    o.deviceType = kDeviceTypeMpeg2Dvr;  // its alarms start recordings
    StartRecorder(std::move(o));
    ASSERT_TRUE(std::filesystem::create_directory(recordFolder()));

    // On a private bus (the run script's dbus-run-session) the alarm's
    // notification goes to a fake service.
    const bool privateBus = qEnvironmentVariableIsSet("TRAVIK_TEST_PRIVATE_BUS");
    QDBusConnection fakeBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    test::FakeNotifications fake(fakeBus);
    // And a tray host, there before the program looks for one.
    std::optional<test::WatcherOnItsThread> trayHost;
    if (privateBus) {
        ASSERT_TRUE(fake.Register());
        trayHost.emplace();
        ASSERT_TRUE(trayHost->Register());
    }

    bool ran = false;
    const int code = RunProgram([&](CPalladDlg& w, ViewerProgram& program) {
        ran = true;
        ASSERT_NE(w.windowHandle(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return w.picture()->presentedCount() >= 10; }, kLongWaitMs))
            << "no live pictures";
        // The rates line, which also carries the alarm.
        static const QRegularExpression rates(R"(^FR:\d+\.\d\d fps DR:\d+ kbps $)");
        ASSERT_TRUE(WaitUntil([&] { return rates.match(w.StatusText()).hasMatch(); }, kLongWaitMs));
        QImage shot = Shot(w, "viewer-compact");
        EXPECT_EQ(CompositorShapeFaults(w, shot, "viewer-compact"), "");
        EXPECT_GT(GreySpread(shot, w.picture()->geometry()), 20.0) << "the picture is flat";
        EXPECT_FALSE(w.mask().isEmpty()) << "the rounded window shape";
        EXPECT_EQ(ShapeFaults(w, shot), "") << "compact";
        const QSize compact = w.size();

        // The tray follows the alarm.
        ASSERT_NE(program.desktop(), nullptr);
        ASSERT_TRUE(
            WaitUntil([&] { return program.desktop()->tray().shown() == TrayStatus::Shown::Alarm; },
                      kLongWaitMs))
            << program.desktop()->tray().toolTip().toStdString();
        if (trayHost) {
            // The host got an item whose menu and tool tip are the tray's.
            ASSERT_TRUE(WaitUntil([&] { return !trayHost->items().empty(); }, kLongWaitMs))
                << "the tray registered no item with the host";
            const QString item = trayHost->items().back();
            const auto entries = test::ReadItemMenu(trayHost->bus(), item);
            ASSERT_TRUE(entries.has_value()) << "the item's menu can't be read";
            QStringList labels;
            for (const test::TrayMenuEntry& e : *entries) {
                labels << e.label;
            }
            EXPECT_EQ(labels,
                      (QStringList{"Show", "Snapshot", "Record", "Desktop notifications", "Quit"}));
            EXPECT_EQ(test::ReadItemToolTip(trayHost->bus(), item),
                      program.desktop()->tray().toolTip());
        }
        // Its menu, opened as a popup over the window (as a tray host would).
        QMenu& menu = program.desktop()->tray().menu();
        menu.popup(w.mapToGlobal(QPoint(120, 120)));
        ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }, 5000));
        const QImage menuShot = Shot(menu, "tray-menu");
        EXPECT_GT(menuShot.height(), 60) << "five entries";
        menu.hide();

        // The window's popup menu carries the notifications switch, ticked
        // as the setting says (on: the settings file does not name it).
        int popupSwitch = -1;  // -1: no popup, 0: no switch, 1: unticked, 2: ticked
        QTimer::singleShot(200, &w, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr) {
                return;
            }
            const auto* item = popup->findChild<QAction*>(QStringLiteral("notifications"));
            popupSwitch = item == nullptr ? 0 : item->isChecked() ? 2 : 1;
            popup->close();
        });
        QContextMenuEvent popupEvent(QContextMenuEvent::Mouse, QPoint(120, 120),
                                     w.mapToGlobal(QPoint(120, 120)));
        QApplication::sendEvent(&w, &popupEvent);
        EXPECT_EQ(popupSwitch, 2);

        // A press on the body asks the compositor to move the window; the
        // window must neither jump nor lose its shape.
        const QPoint before = w.pos();
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(200, 15));
        QTest::mouseMove(&w, QPoint(260, 40));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(260, 40));
        EXPECT_EQ(w.size(), compact);
        EXPECT_FALSE(w.mask().isEmpty());
        std::printf("window position before/after a body drag: %d,%d / %d,%d\n", before.x(),
                    before.y(), w.pos().x(), w.pos().y());

        w.OnCommand(CPalladDlg::kIdOpenPanel);
        ASSERT_TRUE(w.panelOpen());
        const QSize extended = w.size();
        shot = Shot(w, "viewer-extended");
        EXPECT_GT(GreySpread(shot, w.picture()->geometry()), 20.0);
        EXPECT_EQ(ShapeFaults(w, shot), "") << "extended";

        w.OnCommand(CPalladDlg::kIdFullScreen);
        ASSERT_TRUE(WaitUntil([&] { return w.fullScreen(); }, 5000));
        ASSERT_TRUE(WaitUntil([&] { return w.size() == w.screen()->size(); }, 5000))
            << w.width() << "x" << w.height() << " on " << w.screen()->size().width() << "x"
            << w.screen()->size().height();
        const std::uint64_t seen = w.picture()->presentedCount();
        ASSERT_TRUE(
            WaitUntil([&] { return w.picture()->presentedCount() >= seen + 3; }, kLongWaitMs));
        shot = Shot(w, "viewer-fullscreen");
        CompositorShot("viewer-fullscreen");
        EXPECT_GT(GreySpread(shot, w.picture()->geometry()), 20.0);
        EXPECT_EQ(qGray(shot.pixel(2, 2)), 0) << "black around the picture";
        EXPECT_TRUE(w.mask().isEmpty()) << "no rounded corners in full screen";
        EXPECT_EQ(ShapeFaults(w, shot), "") << "full screen";

        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.fullScreen());
        ASSERT_TRUE(WaitUntil([&] { return w.size() == extended; }, 5000))
            << w.width() << "x" << w.height();
        EXPECT_FALSE(w.mask().isEmpty());
        shot = Shot(w, "viewer-after-fullscreen");
        EXPECT_GT(GreySpread(shot, w.picture()->geometry()), 20.0);
        EXPECT_EQ(ShapeFaults(w, shot), "") << "after full screen";

        // The sheet opens once the configuration has been read; it is modal,
        // so a timer looks at it from inside its own loop and closes it.
        bool sheetSeen = false;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* sheet = dynamic_cast<dialogs::config::MySystemDialog*>(top);
                if (sheet != nullptr && sheet->isVisible() && !sheetSeen) {
                    sheetSeen = true;
                    const QImage image = Shot(*sheet, "sheet");
                    EXPECT_GT(image.width(), 200);
                    sheet->reject();
                }
            }
        });
        poll.start();
        w.OpenConfigurationSheet();
        EXPECT_TRUE(WaitUntil([&] { return sheetSeen; }, kLongWaitMs)) << "the sheet never opened";
        poll.stop();

        // The alarm was recorded and logged in this session's own log; the
        // list (key L) shows it, and choosing it plays its file from the
        // alarm's first picture.
        const std::string logPath = world_.AlarmLogPath();
        EXPECT_EQ(capture::AlarmLogPath(), logPath);
        std::optional<capture::AlarmRow> logged;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const auto rows = capture::ReadAlarmLog(logPath);
                if (rows && rows->size() == 1 && !rows->front().recordFile.empty()) {
                    logged = rows->front();
                }
                return logged.has_value();
            },
            kLongWaitMs))
            << "the alarm was not logged with a record file in " << logPath;
        // The player's start is caught, not run.
        std::vector<dialogs::PlayerCommand> launched;
        w.SetPlayerStarter([&launched](const dialogs::PlayerCommand& command) {
            launched.push_back(command);
            return true;
        });
        int listsOpened = 0;
        std::vector<capture::AlarmListEntry> listed;
        QStringList firstRow;
        QElapsedTimer listWait;
        listWait.start();
        QTimer listPoll;
        listPoll.setInterval(100);
        QObject::connect(&listPoll, &QTimer::timeout, [&] {
            auto* list = test::VisibleTopLevel<dialogs::AlarmListDialog>();
            if (list == nullptr) {
                return;
            }
            // The log is written from another thread: read it again until the
            // row is there, for a bounded time.
            if (list->entries().empty() && listWait.elapsed() < kLongWaitMs) {
                list->Reload();
                return;
            }
            ++listsOpened;
            listed = list->entries();
            auto* rows = list->findChild<QTreeWidget*>(dialogs::AlarmListDialog::kList);
            if (const QTreeWidgetItem* item = rows->topLevelItem(0)) {
                for (int c = 0; c < item->columnCount(); ++c) {
                    firstRow << item->text(c);
                }
                EXPECT_EQ(ShapeFaults(*list, Shot(*list, "alarm-list")), "") << "the alarm list";
                // Chosen as a person does: a click, then a double-click.
                const QRect rowRect = rows->visualItemRect(item);
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rowRect.center());
                QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, rowRect.center());
            }
            list->reject();
        });
        listPoll.start();
        QTest::keyClick(&w, Qt::Key_L);
        EXPECT_TRUE(WaitUntil([&] { return listsOpened > 0; }, kLongWaitMs))
            << "the alarm list never opened";
        listPoll.stop();
        EXPECT_EQ(listsOpened, 1);
        ASSERT_EQ(listed.size(), 1u);
        const capture::AlarmListEntry& entry = listed.front();
        EXPECT_EQ(entry.row.recordFile, logged->recordFile);
        EXPECT_EQ(std::filesystem::path(entry.row.recordFile).parent_path(),
                  std::filesystem::path(recordFolder()));
        EXPECT_TRUE(std::filesystem::is_regular_file(entry.row.recordFile)) << entry.row.recordFile;
        EXPECT_TRUE(entry.recorded);
        EXPECT_FALSE(entry.fileGone);
        EXPECT_EQ(entry.row.detail, 3);
        // A new file begins with the pictures just before the alarm.
        EXPECT_EQ(entry.row.firstPicture, 0u);
        const QString fileName =
            QString::fromStdString(std::filesystem::path(entry.row.recordFile).filename());
        EXPECT_TRUE(fileName.startsWith(QStringLiteral("Alarm"))) << fileName.toStdString();
        EXPECT_EQ(firstRow.value(3), QStringLiteral("open")) << "the alarm still lasts";
        EXPECT_EQ(firstRow.value(4), fileName);
        // The double-click asked for the player beside the program, on the
        // alarm's file from its first picture.
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].program,
                  QString::fromStdString(capture::PlayerProgram(test::BinaryDirectory())));
        EXPECT_EQ(launched[0].arguments,
                  (QStringList{QString::fromStdString(logged->recordFile), QStringLiteral("--at"),
                               QStringLiteral("0")}));

        // The other frameless dialogs keep their corners too.
        dialogs::LoginProgressDialog progress(&w);
        progress.SetText(QStringLiteral("Connecting"));
        dialogs::CApplicationInfoDialog info(&w);
        for (QDialog* dialog : {static_cast<QDialog*>(&progress), static_cast<QDialog*>(&info)}) {
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            const std::string name = dialog == &info ? "application-info" : "login-progress";
            EXPECT_EQ(ShapeFaults(*dialog, Shot(*dialog, name)), "") << name;
            dialog->hide();
        }

        if (privateBus) {
            ASSERT_TRUE(WaitUntil([&] { return !fake.notices.empty(); }, kLongWaitMs));
            // The alarm lasted the whole session: still one notification.
            QTest::qWait(2500);
            EXPECT_EQ(fake.notices.size(), 1u);
            EXPECT_TRUE(fake.notices[0].body.startsWith(QStringLiteral("Alarm 3 ")))
                << fake.notices[0].body.toStdString();
        }
    });
    EXPECT_TRUE(ran) << "the viewer never opened";
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(loginShot.isNull()) << "the login dialog was never shown";
    EXPECT_TRUE(loginMasked) << "the login dialog's rounded shape";
    EXPECT_EQ(loginShapeFaults, "") << "the login dialog";
    EXPECT_EQ(loginCompositorFaults, "") << "the login dialog";
    if (!privateBus) {
        std::printf("no private session bus: the notification was not checked\n");
    }
    fake.Unregister();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
}

}  // namespace
}  // namespace travik::ui
