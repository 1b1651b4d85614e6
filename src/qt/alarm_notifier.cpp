/*
 * Turns the viewer's repeated alarm numbers into desktop notifications sent over D-Bus to the
 * freedesktop notification service. OnAlarmNumber tracks whether an alarm is on, and on which
 * channel and with which detail. It then decides whether to send a new notification, replace the
 * shown one, or do nothing. Send makes the asynchronous Notify call and records the id that comes
 * back. An update asked for before that id arrives waits in pendingUpdate_ and is sent from the
 * reply handler. OnActionInvoked raises the viewer only for notifications whose ids are among the
 * latest sixteen this object received.
 */
#include "qt/alarm_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <chrono>

#include "core/settings.h"
#include "dialogs/dialog_widgets.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "resources/string_ids.h"

namespace travik::ui {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// The action that raises the viewer; "default" is a click on the
// notification itself.
constexpr char kShowAction[] = "show";
// Bounds ownIds_, so an action on an older notification of ours is ignored.
constexpr std::size_t kOwnIdsKept = 16;

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// A missing key reads as 1, so notifications are on by default.
bool DesktopNotificationsWanted() {
    return platform::GetProfileInt(SettingsFilePath(), kSettingsSection, AlarmNotifier::kSettingKey,
                                   1) != 0;
}

bool WriteDesktopNotificationsWanted(bool wanted) {
    return platform::WriteProfileInt(SettingsFilePath(), kSettingsSection,
                                     AlarmNotifier::kSettingKey, wanted ? 1 : 0);
}

// The loaded text is used as a printf format that takes the channel number.
QString AlarmNotifier::Title(int channel) {
    return QString::asprintf(dialogs::LoadText(msg::kNotifyTitle).toUtf8().constData(), channel);
}

QString AlarmNotifier::Body(int detail, const QDateTime& when) {
    const QByteArray time = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    return QString::asprintf(dialogs::LoadText(msg::kNotifyBody).toUtf8().constData(), detail,
                             time.constData());
}

AlarmNotifier::AlarmNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), clock_(SteadyMs) {
    // Without a connected bus nothing is subscribed and Send returns at once, so the notifier
    // stays silent.
    if (bus_.isConnected()) {
        // Any sender: naming the service would make the bus library look up
        // its owner, a call that waits.
        bus_.connect(QString(), kPath, kInterface, "ActionInvoked", this,
                     SLOT(OnActionInvoked(uint, QString)));
    }
}

void AlarmNotifier::OnAlarmNumber(int channel, int detail) {
    const std::int64_t now = clock_();
    // Detail 0 ends the alarm and records when, which starts the merge window; a repeated 0 keeps
    // the first end time.
    if (detail == 0) {
        if (active_) {
            active_ = false;
            endedAt_ = now;
        }
        return;
    }
    if (active_ && channel == channel_ && detail == detail_) {
        return;  // the same alarm, learnt again
    }
    // The same alarm means the same channel, and either still on or back within kMergeMs of its
    // end. If it ended at 10000 and returns at 14000, 4000 <= 5000 merges it; at 16000 it is new.
    // A clock that went back never merges.
    const bool sameAlarm =
        channel == channel_ &&
        (active_ || (endedAt_ >= 0 && now - endedAt_ >= 0 && now - endedAt_ <= kMergeMs));
    const bool changed = detail != detail_;
    // State is kept even while disabled, so after enabling, the next number is compared with the
    // current alarm.
    active_ = true;
    channel_ = channel;
    detail_ = detail;
    if (!enabled_) {
        return;
    }
    if (!sameAlarm) {
        Send(channel, detail, 0);
    } else if (changed) {
        // The shown notification says what the alarm is now.
        if (sendPending_) {
            // The reply to Send is still out, so the id to replace isn't known yet; the reply
            // handler sends the update.
            pendingUpdate_ = true;
        } else if (shownId_ != 0) {
            // With no id received yet, a change is not shown.
            Send(channel, detail, shownId_);
        }
    }
}

void AlarmNotifier::Send(int channel, int detail, std::uint32_t replaces) {
    if (!bus_.isConnected()) {
        return;
    }
    const QString summary = Title(channel);
    const QString body = Body(detail, QDateTime::currentDateTime());
    QVariantMap hints;
    // Urgency 2 is critical in the notification specification.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
    hints.insert(QStringLiteral("category"), QStringLiteral("device"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("travik"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // Notify's arguments in order: application name, id to replace (0 for a new one), icon,
    // summary, body, actions as id and label pairs, hints, and -1 for the server's default
    // timeout.
    call << QStringLiteral("Travik") << uint{replaces} << QStringLiteral("travik") << summary
         << body
         << QStringList{QStringLiteral("default"), dialogs::LoadText(msg::kTrayShow),
                        QString::fromLatin1(kShowAction), dialogs::LoadText(msg::kNotifyShowViewer)}
         << hints << int{-1};
    // Never started by the bus for us: a desktop without the service
    // answers at once.
    call.setAutoStartService(false);
    ++callsInFlight_;
    sendPending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        --callsInFlight_;
        sendPending_ = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (!errorTraced_) {
                errorTraced_ = true;
                TRACE("AlarmNotifier: no notification: %s\n", qPrintable(reply.error().message()));
            }
            // A failed call drops any waiting update; the next change tries again with the id last
            // received.
            pendingUpdate_ = false;
            return;
        }
        shownId_ = reply.value();
        // Each id received is remembered so that a later action on it is recognised as ours.
        ownIds_.push_back(shownId_);
        if (ownIds_.size() > kOwnIdsKept) {
            ownIds_.pop_front();
        }
        if (pendingUpdate_) {
            pendingUpdate_ = false;
            // Uses the latest channel and detail rather than those of the finished call, so
            // several changes made while the reply was out collapse into one update.
            Send(channel_, detail_, shownId_);
        }
    });
}

void AlarmNotifier::OnActionInvoked(uint id, const QString& action) {
    if (action != QLatin1String("default") && action != QLatin1String(kShowAction)) {
        return;
    }
    // The signal is taken from any sender on the bus, so ids not among ours belong to other
    // applications and are ignored.
    for (const std::uint32_t own : ownIds_) {
        if (own == id) {
            emit raiseRequested();
            return;
        }
    }
}

}  // namespace travik::ui
