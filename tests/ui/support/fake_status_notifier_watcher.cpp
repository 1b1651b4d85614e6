#include "ui/support/fake_status_notifier_watcher.h"

#include <QMutexLocker>

namespace travik::test {
namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
const QString kConnectionName = QStringLiteral("fake-status-notifier-watcher");

}  // namespace

QStringList FakeStatusNotifierWatcher::RegisteredStatusNotifierItems() const {
    QMutexLocker lock(&mutex_);
    return items_;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service,
                                                           const QDBusMessage& message) {
    // The protocol allows an object path alone: the item is then on the
    // caller's connection.
    const QString item =
        service.startsWith(QLatin1Char('/')) ? message.service() + service : service;
    {
        QMutexLocker lock(&mutex_);
        items_ << item;
    }
    emit StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {
    emit StatusNotifierHostRegistered();
}

WatcherOnItsThread::WatcherOnItsThread()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)),
      watcher_(std::make_unique<FakeStatusNotifierWatcher>()) {
    thread_.setObjectName(QStringLiteral("fake tray host"));
    watcher_->moveToThread(&thread_);
    thread_.start();
}

WatcherOnItsThread::~WatcherOnItsThread() {
    bus_.unregisterService(kService);
    // Gone in its own thread, with the helpers the bus gave it.
    QMetaObject::invokeMethod(
        watcher_.get(),
        [this] {
            bus_.unregisterObject(kPath);
            watcher_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(kConnectionName);
}

bool WatcherOnItsThread::Register() {
    if (!bus_.isConnected()) {
        return false;
    }
    // In the watcher's thread: the bus gives the object helpers of its own.
    bool registered = false;
    QMetaObject::invokeMethod(
        watcher_.get(),
        [this, &registered] {
            registered = bus_.registerObject(kPath, watcher_.get(),
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals |
                                                 QDBusConnection::ExportAllProperties);
        },
        Qt::BlockingQueuedConnection);
    return registered && bus_.registerService(kService);
}

}  // namespace travik::test
