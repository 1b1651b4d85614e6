// The viewer's presence on the desktop outside its window: the tray status
// and the alarm notifications, both fed from what the workers tell the
// window (the window port's observer) and both acting through the window's
// own commands.
#pragma once

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "qt/alarm_notifier.h"
#include "qt/gui_window_port.h"
#include "qt/tray_status.h"

namespace travik::ui {

class ViewerDesktop : public WindowPortObserver {
  public:
    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bool notifications = true;  // the setting
        // Keeps the setting when the user turns it on or off; false when it
        // could not be kept.
        std::function<bool(bool)> saveNotifications = WriteDesktopNotificationsWanted;
        // The channel whose alarm the window shows (read when it changes).
        std::function<int()> channel;
        // A command of the window by its control identifier.
        std::function<void(int)> command;
    };

    ViewerDesktop(QWidget& window, Options options);

    // Brings the window up: restored, on top and active.
    static void Raise(QWidget& window);

    // Desktop notifications on or off from now on, the setting written at
    // once (the popup menu's and the tray's switch).
    void SetNotifications(bool on);
    bool notifications() const { return notifier_->enabled(); }

    // WindowPortObserver
    void OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) override;
    void OnButtonState(WindowButton button, int state) override;
    void OnAlarmNumber(std::uint8_t number) override;

    TrayStatus& tray() { return *tray_; }
    AlarmNotifier& notifier() { return *notifier_; }

  private:
    QPointer<QWidget> window_;
    Options options_;
    std::unique_ptr<TrayStatus> tray_;
    std::unique_ptr<AlarmNotifier> notifier_;
};

}  // namespace travik::ui
