/*
 * Joins the tray and the alarm notifier to the viewer window. The tray's commands are built from
 * the window's own actions. As the window port's observer, this class turns status messages,
 * Connect button states and alarm numbers into tray states and notifications.
 */
#include "qt/viewer_desktop.h"

#include "platform/trace.h"
#include "session/relogin.h"
#include "viewer/pallad_dlg.h"

namespace travik::ui {

ViewerDesktop::ViewerDesktop(QWidget& window, Options options)
    : window_(&window), options_(std::move(options)) {
    TrayStatus::Commands commands;
    // window_ is a QPointer, so show and quit do nothing once the window is gone.
    commands.show = [this] {
        if (window_) {
            Raise(*window_);
        }
    };
    commands.snapshot = [this] { options_.command(CPalladDlg::kIdSnapshot); };
    commands.record = [this] { options_.command(CPalladDlg::kIdRecord); };
    // As the window's own close button: the program ends with the window.
    commands.quit = [this] {
        if (window_) {
            window_->close();
        }
    };
    commands.notifications = [this](bool on) { SetNotifications(on); };
    tray_ = std::make_unique<TrayStatus>(std::move(commands));
    // Both the tray's switch and the notifier start from the setting, and ticking the switch sends
    // no command, so nothing is written back at start.
    tray_->SetNotificationsChecked(options_.notifications);
    tray_->Show();
    notifier_ = std::make_unique<AlarmNotifier>(options_.bus);
    notifier_->SetEnabled(options_.notifications);
    QObject::connect(notifier_.get(), &AlarmNotifier::raiseRequested, [this] {
        if (window_) {
            Raise(*window_);
        }
    });
}

void ViewerDesktop::SetNotifications(bool on) {
    // Setting the notifier and the tray's switch together keeps both in step, whichever switch the
    // call came from.
    notifier_->SetEnabled(on);
    tray_->SetNotificationsChecked(on);
    // The switch still holds for this run when the file can't be written.
    if (options_.saveNotifications && !options_.saveNotifications(on)) {
        TRACE("ViewerDesktop: the notification setting could not be written\n");
    }
}

void ViewerDesktop::Raise(QWidget& window) {
    if (window.isMinimized()) {
        // Clears only the minimized bit, so a maximized or full-screen state is kept.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void ViewerDesktop::OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t) {
    using Connection = TrayStatus::Connection;
    // lParam is unused. Message ids other than these two, and status codes not listed below, leave
    // the tray as it is.
    if (id == kMsgReconnect) {
        tray_->SetConnection(Connection::Reconnecting);
        return;
    }
    if (id != kMsgStatusCode) {
        return;
    }
    switch (wParam) {
        case session::kStatusConnected:
            tray_->SetConnection(Connection::Connected);
            break;
        // A login starting, a failed login and too many users all show as reconnecting rather than
        // disconnected.
        case session::kStatusStartLogin:
        case session::kStatusLoginFailed:
        case session::kStatusTooManyUsers:
            tray_->SetConnection(Connection::Reconnecting);
            break;
        case session::kStatusDisconnected:
            tray_->SetConnection(Connection::Disconnected);
            break;
        default:
            break;
    }
}

void ViewerDesktop::OnButtonState(WindowButton button, int state) {
    if (button != WindowButton::Connect) {
        return;
    }
    // 1: the button offers CONNECT, the stream is down; 0 before the
    // connection is up again is a login under way.
    if (state == 1) {
        tray_->SetConnection(TrayStatus::Connection::Disconnected);
    } else if (state == 0) {
        tray_->SetConnection(TrayStatus::Connection::Reconnecting);
    }
}

void ViewerDesktop::OnAlarmNumber(std::uint8_t number) {
    // Without a channel function the alarm is taken to be on channel 1. An alarm number of 0
    // clears the tray's alarm.
    const int channel = options_.channel ? options_.channel() : 1;
    tray_->SetAlarm(channel, number);
    notifier_->OnAlarmNumber(channel, number);
}

}  // namespace travik::ui
