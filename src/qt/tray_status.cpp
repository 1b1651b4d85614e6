/*
 * Keeps the tray icon, its tooltip and its context menu in step with the connection and alarm
 * state. SetConnection and SetAlarm store the state and call Update. Update maps the state through
 * shown() to a tooltip and redraws the icon only when the state shown changes. The menu actions
 * and clicks on the icon call the Commands functions given at construction, and each call is
 * skipped when its function is empty.
 */
#include "qt/tray_status.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "dialogs/dialog_widgets.h"
#include "resources/string_ids.h"
#include "widgets/skin_palette.h"

namespace travik::ui {
namespace {

QColor Colour(palette::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// A rounded dark tile with a lens: the state is the lens's colour and mark.
QPixmap DrawIcon(TrayStatus::Shown shown, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    // The edge pen is size/32 wide, so it is one pixel at 32 and half a pixel at 16.
    p.setPen(QPen(Colour(palette::kEdgeLight), s / 32.0));
    p.setBrush(Colour(palette::kTitleArea));
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);

    QColor mark;
    switch (shown) {
        case TrayStatus::Shown::Connected:
            mark = Colour(palette::kOk);
            break;
        case TrayStatus::Shown::Reconnecting:
            mark = Colour(palette::kAccent);
            break;
        case TrayStatus::Shown::Disconnected:
            mark = Colour(palette::kGlyphUnavailable);
            break;
        case TrayStatus::Shown::Alarm:
            mark = Colour(palette::kRecord);
            break;
    }
    const QPointF centre(s / 2, s / 2);
    const double ring = s * 0.28;
    QPen pen(mark, s * 0.09, Qt::SolidLine, Qt::RoundCap);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    if (shown == TrayStatus::Shown::Reconnecting) {
        // A ring with a gap: under way.
        p.drawArc(QRectF(centre.x() - ring, centre.y() - ring, 2 * ring, 2 * ring), 30 * 16,
                  290 * 16);
    } else {
        p.drawEllipse(centre, ring, ring);
    }
    // Alarm fills a dot of 13% radius and Connected a smaller one of 7%. Disconnected strikes the
    // ring with the ring's own pen, drawing a diagonal from lower left to upper right.
    if (shown == TrayStatus::Shown::Alarm) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawEllipse(centre, s * 0.13, s * 0.13);
    } else if (shown == TrayStatus::Shown::Connected) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawEllipse(centre, s * 0.07, s * 0.07);
    } else if (shown == TrayStatus::Shown::Disconnected) {
        p.drawLine(QPointF(s * 0.3, s * 0.7), QPointF(s * 0.7, s * 0.3));
    }
    return pixmap;
}

}  // namespace

QIcon TrayStatus::IconFor(Shown shown) {
    QIcon icon;
    // Pixmaps at several sizes let QIcon pick the one nearest to the size the tray asks for.
    for (const int size : {16, 22, 32, 48, 64}) {
        icon.addPixmap(DrawIcon(shown, size));
    }
    return icon;
}

TrayStatus::TrayStatus(Commands commands, QObject* parent)
    : QObject(parent), commands_(std::move(commands)) {
    // The slot captures `command` by reference into commands_, a member, so it stays valid while
    // this object and its actions live.
    auto add = [this](std::uint32_t text, const char* name, std::function<void()>& command) {
        QAction* action = menu_.addAction(dialogs::LoadText(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [&command] {
            if (command) {
                command();
            }
        });
    };
    add(msg::kTrayShow, "show", commands_.show);
    menu_.addSeparator();
    add(msg::kTraySnapshot, "snapshot", commands_.snapshot);
    add(msg::kTrayRecord, "record", commands_.record);
    menu_.addSeparator();
    notifications_ = menu_.addAction(dialogs::LoadText(msg::kDesktopNotificationsMenu));
    notifications_->setObjectName(QStringLiteral("notifications"));
    notifications_->setCheckable(true);
    // triggered, not toggled: SetNotificationsChecked must not send a command.
    connect(notifications_, &QAction::triggered, this, [this](bool on) {
        if (commands_.notifications) {
            commands_.notifications(on);
        }
    });
    menu_.addSeparator();
    add(msg::kTrayQuit, "quit", commands_.quit);
    tray_.setContextMenu(&menu_);
    // A click on the icon itself brings the window up.
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a single or double click raises the window; the context click opens the menu
        // instead.
        if ((r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) &&
            commands_.show) {
            commands_.show();
        }
    });
    // Sets the first tooltip and icon from the defaults (connected, no alarm).
    Update();
}

void TrayStatus::Show() {
    // Without a system tray nothing is shown, but later state changes still update the tooltip and
    // icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_.show();
    }
}

void TrayStatus::SetConnection(Connection connection) {
    connection_ = connection;
    Update();
}

void TrayStatus::SetAlarm(int channel, int detail) {
    alarmChannel_ = channel;
    alarmDetail_ = detail;
    Update();
}

void TrayStatus::SetNotificationsChecked(bool on) {
    notifications_->setChecked(on);
}

TrayStatus::Shown TrayStatus::shown() const {
    // Reconnecting and disconnected take precedence over an alarm. For example, connection
    // Reconnecting with alarm detail 3 still shows Reconnecting.
    switch (connection_) {
        case Connection::Reconnecting:
            return Shown::Reconnecting;
        case Connection::Disconnected:
            return Shown::Disconnected;
        case Connection::Connected:
            break;
    }
    return alarmDetail_ != 0 ? Shown::Alarm : Shown::Connected;
}

void TrayStatus::Update() {
    const Shown now = shown();
    QString tip;
    switch (now) {
        case Shown::Connected:
            tip = dialogs::LoadText(msg::kTrayConnected);
            break;
        case Shown::Reconnecting:
            tip = dialogs::LoadText(msg::kTrayReconnecting);
            break;
        case Shown::Disconnected:
            tip = dialogs::LoadText(msg::kTrayDisconnected);
            break;
        case Shown::Alarm:
            // The alarm text is a printf format that takes the detail first and then the channel,
            // both as int.
            tip = QString::asprintf(dialogs::LoadText(msg::kTrayAlarm).toUtf8().constData(),
                                    alarmDetail_, alarmChannel_);
            break;
    }
    tray_.setToolTip(tip);
    // drawn_ starts as Connected, so everDrawn_ forces the first draw. After that only a change of
    // state rebuilds the five pixmaps.
    if (!everDrawn_ || now != drawn_) {
        tray_.setIcon(IconFor(now));
        drawn_ = now;
        everDrawn_ = true;
    }
}

}  // namespace travik::ui
