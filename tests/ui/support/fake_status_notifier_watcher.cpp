/*
 * Implements the fake tray host's watcher and the helpers a test uses to read what a registered
 * item publishes. WatcherOnItsThread opens a named session-bus connection, moves the watcher to a
 * thread of its own and starts that thread. Register exports the object from inside that thread
 * and only then claims the watcher name. Registered items are kept under a mutex, because bus
 * calls arrive on the watcher's thread while the test reads the list from its own thread.
 * ReadItemMenu and ReadItemToolTip send asynchronous calls and run the event loop until each reply
 * arrives.
 */
#include "ui/support/fake_status_notifier_watcher.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMutexLocker>

#include "ui/support/ui_fixture.h"

namespace travik::test {
namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
const QString kConnectionName = QStringLiteral("fake-status-notifier-watcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
constexpr int kCallMs = 10000;

// The call is sent asynchronously and the event loop keeps running through WaitUntil, so an item
// served on this same thread can still answer. The wait is one second longer than the call's own
// timeout, so the call times out first and produces an error reply.
QDBusMessage Call(QDBusConnection& bus, const QDBusMessage& call) {
    QDBusPendingCall pending = bus.asyncCall(call, kCallMs);
    WaitUntil([&] { return pending.isFinished(); }, kCallMs + 1000);
    return pending.reply();
}

QVariant ItemProperty(QDBusConnection& bus, const QString& item, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        item, kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kItemInterface << name;
    const QDBusMessage reply = Call(bus, get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Properties.Get replies with a variant that wraps the value; this unwraps it to the property
    // itself.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// A dbusmenu layout node (ia{sv}av): the entries below it, in order.
void ReadLayout(const QDBusArgument& node, std::vector<TrayMenuEntry>& entries, bool root) {
    int id = 0;
    QVariantMap properties;
    // Each node is a structure of id, property map and an array of variant children, and it must
    // be read in that order.
    node.beginStructure();
    node >> id >> properties;
    // The root node is the menu itself, not an entry. Separators are left out, but their children
    // are still walked.
    if (!root &&
        properties.value(QStringLiteral("type")).toString() != QLatin1String("separator")) {
        // A missing toggle-state reads as -1, which is the "not a switch" value.
        entries.push_back({properties.value(QStringLiteral("label")).toString(),
                           properties.value(QStringLiteral("toggle-type")).toString(),
                           properties.value(QStringLiteral("toggle-state"), -1).toInt()});
    }
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        // Walks depth first, so each entry comes before the entries of its submenu, in menu order.
        ReadLayout(child.variant().value<QDBusArgument>(), entries, false);
    }
    node.endArray();
    node.endStructure();
}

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
        // The lock covers only the list; the signal is emitted after the lock is released.
        QMutexLocker lock(&mutex_);
        items_ << item;
    }
    emit StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {
    emit StatusNotifierHostRegistered();
}

std::optional<std::vector<TrayMenuEntry>> ReadItemMenu(QDBusConnection& bus, const QString& item) {
    const QVariant menuPath = ItemProperty(bus, item, QStringLiteral("Menu"));
    // A missing Menu property or an error reply gives an invalid QVariant, which fails this check
    // and returns nullopt.
    if (!menuPath.canConvert<QDBusObjectPath>()) {
        return std::nullopt;
    }
    QDBusMessage getLayout = QDBusMessage::createMethodCall(
        item, menuPath.value<QDBusObjectPath>().path(), QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("GetLayout"));
    // Parent id 0 with depth -1 asks for the whole tree, and an empty property list asks for every
    // property.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = Call(bus, getLayout);
    // A good reply carries a revision and the layout; any other reply counts as unreadable.
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2) {
        return std::nullopt;
    }
    std::vector<TrayMenuEntry> entries;
    ReadLayout(layout.arguments().at(1).value<QDBusArgument>(), entries, true);
    return entries;
}

std::optional<QString> ReadItemToolTip(QDBusConnection& bus, const QString& item) {
    const QVariant tip = ItemProperty(bus, item, QStringLiteral("ToolTip"));
    if (!tip.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    // (icon name, icon pixmaps (iiay), title, text)
    const QDBusArgument argument = tip.value<QDBusArgument>();
    QString iconName, title, text;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    // The icon pixmaps are read and discarded only to get past them to the title and text.
    while (!argument.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> w >> h >> bytes;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> text;
    argument.endStructure();
    return title + text;
}

WatcherOnItsThread::WatcherOnItsThread()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)),
      watcher_(std::make_unique<FakeStatusNotifierWatcher>()) {
    thread_.setObjectName(QStringLiteral("fake tray host"));
    // The watcher is moved before the thread starts, so its slots run on the new thread from the
    // first queued call.
    watcher_->moveToThread(&thread_);
    thread_.start();
}

WatcherOnItsThread::~WatcherOnItsThread() {
    // The name is released first, on this thread, so no new calls reach the object while it is
    // torn down.
    bus_.unregisterService(kService);
    // Gone in its own thread, with the helpers the bus gave it.
    QMetaObject::invokeMethod(
        watcher_.get(),
        [this] {
            // Runs on the watcher's thread while this thread blocks, so the object is unregistered
            // and destroyed on the thread it lives on, before that thread quits.
            bus_.unregisterObject(kPath);
            watcher_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // The named connection is closed last, once the object and its thread are gone.
    QDBusConnection::disconnectFromBus(kConnectionName);
}

bool WatcherOnItsThread::Register() {
    // A connection that failed to open gives false at once.
    if (!bus_.isConnected()) {
        return false;
    }
    // In the watcher's thread: the bus gives the object helpers of its own.
    bool registered = false;
    QMetaObject::invokeMethod(
        watcher_.get(),
        [this, &registered] {
            // BlockingQueuedConnection makes this thread wait until the lambda has run, so
            // `registered` is set before it is read.
            registered = bus_.registerObject(kPath, watcher_.get(),
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals |
                                                 QDBusConnection::ExportAllProperties);
        },
        Qt::BlockingQueuedConnection);
    // The name is claimed only after the export succeeded.
    return registered && bus_.registerService(kService);
}

}  // namespace travik::test
