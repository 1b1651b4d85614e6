// A fake of the desktop's notification service for a private session bus:
// registers the service's name on the connection it is given and records
// every Notify call.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace travik::test {

struct Notice {
    uint replaces;
    QString summary, body;
    QStringList actions;
};

// Numbers its notifications from 1.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    explicit FakeNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~FakeNotifications() override { Unregister(); }

    bool Register();
    void Unregister();
    // The person clicks on notification `id`.
    void Invoke(uint id, const QString& action);

    std::vector<Notice> notices;

  public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

  private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};

}  // namespace travik::test
