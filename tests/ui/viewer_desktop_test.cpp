// The tray status and its menu, fed as the window port feeds them: what the
// workers post about the connection and alarms turns into the icon and tool
// tip, and each menu entry reaches the window's command.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/ports.h"
#include "core/settings.h"
#include "qt/viewer_desktop.h"
#include "session/relogin.h"
#include "ui/support/ui_fixture.h"
#include "viewer/pallad_dlg.h"
#include "widgets/skin_palette.h"

namespace travik::ui {
namespace {

using Shown = TrayStatus::Shown;

// Counts close events so the Quit test can tell a real close (closes becomes 1) from a hide; the
// event still goes on to QWidget::closeEvent, so the window does hide afterwards.
class Window : public QWidget {
  public:
    int closes = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// Builds a ViewerDesktop around its own Window, with channel and command hooks that read and write
// this struct's fields, so a test sets channel before feeding and reads commands afterwards. The
// hooks capture this, so a Desktop must stay where it was built. Members are declared window
// before desktop, so the window exists when ViewerDesktop receives it and desktop is destroyed
// first.
struct Desktop {
    Desktop() {
        ViewerDesktop::Options o;
        // No bus: the tray alone.
        o.bus = QDBusConnection(QStringLiteral("no-bus"));
        o.channel = [this] { return channel; };
        o.command = [this](int id) { commands.push_back(id); };
        desktop = std::make_unique<ViewerDesktop>(window, std::move(o));
    }
    // Looks the action up by its object name in the tray menu; findChild gives nullptr when no
    // child has that name.
    QAction* Entry(const char* name) {
        return desktop->tray().menu().findChild<QAction*>(QString::fromLatin1(name));
    }

    int channel = 1;
    std::vector<int> commands;
    Window window;
    std::unique_ptr<ViewerDesktop> desktop;
};

using Feed = std::function<void(ViewerDesktop&)>;
// Each helper returns one step that a case replays on a fresh ViewerDesktop: a status code as the
// kMsgStatusCode window message with 0 as its last argument, a Connect button state, or an alarm
// number.
Feed Status(std::uint32_t code) {
    return [code](ViewerDesktop& d) { d.OnWindowMessage(kMsgStatusCode, code, 0); };
}
Feed ConnectButton(int state) {
    return [state](ViewerDesktop& d) { d.OnButtonState(WindowButton::Connect, state); };
}
Feed Alarm(std::uint8_t number) {
    return [number](ViewerDesktop& d) { d.OnAlarmNumber(number); };
}

TEST(TrayStatus, FollowsTheConnectionAndTheAlarm) {
    struct Case {
        const char* name;
        std::vector<Feed> feed;
        Shown shown;
        const char* tip;
    };
    // Cases that end in the same state by different feeds pin down which input wins: an alarm
    // under Disconnected leaves the connection shown, while Alarm(4) from before a re-login shows
    // again once kStatusConnected arrives. ConnectButton(kButtonBusy) then 1 is the user's
    // DISCONNECT, and 1 then 0 is a CONNECT under way.
    const std::vector<Case> cases = {
        {"a fresh viewer is connected", {}, Shown::Connected, "Travik: connected"},
        {"an alarm", {Alarm(3)}, Shown::Alarm, "Travik: alarm 3 on channel 2"},
        {"the alarm is over", {Alarm(3), Alarm(0)}, Shown::Connected, "Travik: connected"},
        {"the stream dropped and the re-login runs",
         {ConnectButton(1), Status(session::kStatusStartLogin)},
         Shown::Reconnecting,
         "Travik: connecting again"},
        {"a re-login that fails goes on trying",
         {Status(session::kStatusLoginFailed)},
         Shown::Reconnecting,
         "Travik: connecting again"},
        {"the re-login succeeded",
         {ConnectButton(1), Status(session::kStatusConnected)},
         Shown::Connected,
         "Travik: connected"},
        {"the recorder asks for a new login",
         {[](ViewerDesktop& d) { d.OnWindowMessage(kMsgReconnect, 0, 0); }},
         Shown::Reconnecting,
         "Travik: connecting again"},
        {"DISCONNECT by the user",
         {ConnectButton(kButtonBusy), ConnectButton(1)},
         Shown::Disconnected,
         "Travik: not connected"},
        {"CONNECT by the user, under way",
         {ConnectButton(1), ConnectButton(0)},
         Shown::Reconnecting,
         "Travik: connecting again"},
        {"an alarm while not connected shows the connection",
         {Status(session::kStatusDisconnected), Alarm(2)},
         Shown::Disconnected,
         "Travik: not connected"},
        {"an alarm that outlasted a re-login shows again once connected",
         {Alarm(4), Status(session::kStatusStartLogin), Status(session::kStatusConnected)},
         Shown::Alarm,
         "Travik: alarm 4 on channel 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Desktop per case keeps state from leaking between cases; channel 2 is why every
        // alarm tip names channel 2 whatever the alarm number.
        Desktop d;
        d.channel = 2;
        for (const Feed& f : c.feed) {
            f(*d.desktop);
        }
        EXPECT_EQ(d.desktop->tray().shown(), c.shown);
        EXPECT_EQ(d.desktop->tray().toolTip(), QString::fromLatin1(c.tip));
        // The icon shown is the state's.
        EXPECT_EQ(d.desktop->tray().icon().pixmap(32).toImage(),
                  TrayStatus::IconFor(c.shown).pixmap(32).toImage());
    }
}

// Each state's 64-point icon is sampled at (14, 32), 18 points left of the centre, which must
// match the palette colour exactly, and at (0, 0), which must be fully transparent.
TEST(TrayStatus, EachStateHasItsOwnIconInTheSkinColours) {
    const std::vector<std::pair<Shown, palette::Rgb>> marks = {
        {Shown::Connected, palette::kOk},
        {Shown::Reconnecting, palette::kAccent},
        {Shown::Disconnected, palette::kGlyphUnavailable},
        {Shown::Alarm, palette::kRecord},
    };
    std::vector<QImage> images;
    for (const auto& [shown, colour] : marks) {
        const QImage image = TrayStatus::IconFor(shown).pixmap(64).toImage();
        ASSERT_EQ(image.size(), QSize(64, 64));
        // The lens's ring, on the left of the centre, in the state's colour.
        const QColor ring = image.pixelColor(32 - 18, 32);
        EXPECT_EQ(ring, QColor(colour.r, colour.g, colour.b)) << static_cast<int>(shown);
        // The corner stays see-through: the tray's own background shows.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        // Each image is compared with all earlier ones, so any two states sharing an icon fail
        // here.
        for (const QImage& other : images) {
            EXPECT_NE(image, other);
        }
        images.push_back(image);
        // Saved as tray-icon-N, where N is the state's integer value.
        test::SaveScreenshot(image, "tray-icon-" + std::to_string(static_cast<int>(shown)));
    }
}

TEST(TrayStatus, TheMenuReachesTheWindowsCommands) {
    Desktop d;
    // The two recorder entries forward the window's command ids, in the order they were triggered.
    d.Entry("snapshot")->trigger();
    d.Entry("record")->trigger();
    EXPECT_EQ(d.commands, (std::vector<int>{CPalladDlg::kIdSnapshot, CPalladDlg::kIdRecord}));

    // Show brings a minimised window back.
    d.window.showMinimized();
    d.Entry("show")->trigger();
    EXPECT_TRUE(d.window.isVisible());
    EXPECT_FALSE(d.window.isMinimized());

    // Quit closes the window as its own close button does (which ends the
    // program); it does not hide it in the tray.
    d.Entry("quit")->trigger();
    // Exactly one close event reached the window, not a hide alone.
    EXPECT_EQ(d.window.closes, 1);
    EXPECT_FALSE(d.window.isVisible());
    EXPECT_EQ(d.commands.size(), 2u) << "Show and Quit are no recorder commands";
}

class NotificationSetting : public test::KernelTest {};

TEST_F(NotificationSetting, OnUnlessTheSettingsFileSaysZeroAndKeptWhenTheProgramSaves) {
    const struct {
        const char* name;
        const char* file;  // nullptr: no settings file
        bool wanted;
    } cases[] = {
        {"no settings file yet", nullptr, true},
        {"a file without the key", "[QXC519s]\nUsername=admin\n", true},
        {"turned off", "[QXC519s]\nDesktop Notifications=0\n", false},
        {"turned on", "[QXC519s]\nDesktop Notifications=1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file a previous case left, so the nullptr case really runs without a settings
        // file; a failing remove when no file exists is ignored.
        std::remove(SettingsFilePath().c_str());
        if (c.file != nullptr) {
            test::WriteFile(SettingsFilePath(), c.file);
        }
        EXPECT_EQ(DesktopNotificationsWanted(), c.wanted);
        if (c.file != nullptr) {
            // The program writes its own keys back at the end; this one is
            // not among them and must survive that.
            ASSERT_TRUE(SaveSettings());
            EXPECT_EQ(DesktopNotificationsWanted(), c.wanted);
        }
    }
}

}  // namespace
}  // namespace travik::ui
