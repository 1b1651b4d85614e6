/*
 * Exports this fake's slots at the notification service's object path and claims the service's
 * name on the given bus. It records each Notify call in `notices` and can emit ActionInvoked
 * signals, as if the person clicked a notification.
 */
#include "ui/support/fake_notifications.h"

#include <QDBusMessage>

namespace travik::test {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

bool FakeNotifications::Register() {
    // The object is exported before the name is claimed, so a caller that finds the name also
    // finds the object; if the export fails, && skips claiming the name.
    return bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(kService);
}

void FakeNotifications::Unregister() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
}

void FakeNotifications::Invoke(uint id, const QString& action) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    bus_.send(signal);
}

uint FakeNotifications::Notify(const QString& app, uint replaces, const QString& icon,
                               const QString& summary, const QString& body,
                               const QStringList& actions, const QVariantMap& hints, int timeout) {
    notices.push_back({replaces, summary, body, actions});
    // A nonzero `replaces` is returned unchanged; otherwise ids count up from 1, so the first new
    // notice gets 1 and the next gets 2.
    return replaces != 0 ? replaces : ++lastId_;
}

}  // namespace travik::test
