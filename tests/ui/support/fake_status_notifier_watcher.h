// A fake of the desktop's tray host for a private session bus: owns the
// StatusNotifierWatcher name, says a host is there, and records the items
// that register with it. It answers on a thread of its own, because the
// program under test asks it questions with calls that block its own
// (the test's) thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace travik::test {

class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

  public:
    bool IsStatusNotifierHostRegistered() const { return true; }
    QStringList RegisteredStatusNotifierItems() const;
    int ProtocolVersion() const { return 0; }

  public slots:
    // `service`: the item's bus name, or its object path on the caller's
    // connection.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

  signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

  private:
    mutable QMutex mutex_;
    QStringList items_;
};

// The watcher on its thread and its own connection to the session bus.
class WatcherOnItsThread {
  public:
    WatcherOnItsThread();
    ~WatcherOnItsThread();

    // Registers the object and the name; false when the bus refused.
    bool Register();
    // The items registered so far, oldest first.
    QStringList items() const { return watcher_->RegisteredStatusNotifierItems(); }
    QDBusConnection& bus() { return bus_; }

  private:
    QDBusConnection bus_;
    QThread thread_;
    std::unique_ptr<FakeStatusNotifierWatcher> watcher_;
};

// What a host reads from an item (`item`: its bus name), each call answered
// on the event loop, since the item answers on this thread.
struct TrayMenuEntry {
    QString label;
    QString toggleType;    // "checkmark" for a switch
    int toggleState = -1;  // 1 ticked, 0 not, -1 not a switch
};
// The entries of the item's menu, separators left out; nothing when it
// can't be read.
std::optional<std::vector<TrayMenuEntry>> ReadItemMenu(QDBusConnection& bus, const QString& item);
// The item's tool tip: its title and text run together.
std::optional<QString> ReadItemToolTip(QDBusConnection& bus, const QString& item);

}  // namespace travik::test
