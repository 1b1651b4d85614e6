// The viewer in the desktop's tray: whether it is connected, logging in
// again, or shows an alarm, and a menu with the window's own commands. The
// tray is a second way in; the window's close still ends the program.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

namespace travik::ui {

class TrayStatus : public QObject {
  public:
    enum class Connection { Connected, Reconnecting, Disconnected };
    enum class Shown { Connected, Reconnecting, Disconnected, Alarm };

    struct Commands {
        std::function<void()> show, snapshot, record, quit;
        // The desktop-notifications switch was set to on or off.
        std::function<void(bool)> notifications;
    };

    explicit TrayStatus(Commands commands, QObject* parent = nullptr);

    // Puts the icon in the tray when the desktop has one.
    void Show();

    void SetConnection(Connection connection);
    // `channel` and `detail` of the alarm shown; detail 0: none.
    void SetAlarm(int channel, int detail);
    // Ticks the desktop-notifications switch (sends no command).
    void SetNotificationsChecked(bool on);

    Shown shown() const;
    QString toolTip() const { return tray_.toolTip(); }
    QIcon icon() const { return tray_.icon(); }
    QMenu& menu() { return menu_; }
    QSystemTrayIcon& tray() { return tray_; }

    // The icon of a state, drawn in the skin's colours.
    static QIcon IconFor(Shown shown);

  private:
    void Update();

    Commands commands_;
    QMenu menu_;
    QAction* notifications_ = nullptr;
    QSystemTrayIcon tray_;
    Connection connection_ = Connection::Connected;
    int alarmChannel_ = 0, alarmDetail_ = 0;
    Shown drawn_{};
    bool everDrawn_ = false;
};

}  // namespace travik::ui
