// Desktop notifications of alarms through the desktop's notification service
// on the session bus. One notification per alarm: the viewer learns of an
// alarm again and again while it lasts, and an alarm input that drops and
// comes back within a few seconds is the same alarm to a person. Every call
// is asynchronous: a desktop without the service (or without a session bus)
// loses the notification and nothing else.
#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

namespace travik::ui {

class AlarmNotifier : public QObject {
    Q_OBJECT

  public:
    // An alarm that starts again this soon after it ended is merged into
    // the notification already shown.
    static constexpr std::int64_t kMergeMs = 5000;
    // The settings key that turns the notifications off (0).
    static constexpr const char* kSettingKey = "Desktop Notifications";

    // `bus`: the session bus (tests pass a private one).
    explicit AlarmNotifier(QDBusConnection bus, QObject* parent = nullptr);

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // Milliseconds of a monotonic clock (tests step it by hand).
    void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

    // The alarm number the viewer shows for `channel` (0: no alarm), each
    // time it learns it.
    void OnAlarmNumber(int channel, int detail);

    // The notification's title and body in the current language.
    static QString Title(int channel);
    static QString Body(int detail, const QDateTime& when);

    // Notify calls whose answer has not come yet (tests wait for 0).
    int callsInFlight() const { return callsInFlight_; }

  signals:
    // The person chose the notification or its "Show" action.
    void raiseRequested();

  private slots:
    void OnActionInvoked(uint id, const QString& action);

  private:
    void Send(int channel, int detail, std::uint32_t replaces);

    QDBusConnection bus_;
    bool enabled_ = true;
    std::function<std::int64_t()> clock_;
    bool active_ = false;  // an alarm is on now
    int channel_ = 0, detail_ = 0;
    std::int64_t endedAt_ = -1;         // when the last alarm ended; -1: none yet
    std::uint32_t shownId_ = 0;         // the service's id of the latest notification
    bool sendPending_ = false;          // the latest notification's id is still to come
    bool pendingUpdate_ = false;        // an update waits for that id
    std::deque<std::uint32_t> ownIds_;  // ours, newest last, a few kept
    int callsInFlight_ = 0;
    bool errorTraced_ = false;
};

// The settings file's answer whether notifications are wanted (default on).
bool DesktopNotificationsWanted();
// Writes the answer at once; false when the settings file can't be written.
bool WriteDesktopNotificationsWanted(bool wanted);

}  // namespace travik::ui
