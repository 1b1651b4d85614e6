/*
 * Shows a small frameless modal dialog with a text label and an animated activity bar while a
 * caller's tick function runs every 100 ms. Run connects the timer, starts it and blocks in exec;
 * each timeout stops the timer, advances ticks_, repaints the bar and either restarts the timer or
 * accepts when tick returns false. After exec returns, the timer is stopped and disconnected, so a
 * later Run does not add a second handler.
 */
#include "dialogs/progress_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "widgets/rounded_window.h"
#include "widgets/skin_palette.h"

namespace travik::dialogs {
namespace {

namespace pal = ui::palette;

constexpr int kWidth = 280;
constexpr int kHeight = 78;
constexpr int kCorner = 10;
constexpr QRect kBar{20, 52, kWidth - 40, 4};

QColor Colour(pal::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace

LoginProgressDialog::LoginProgressDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QCoreApplication::applicationName());
    setFixedSize(kWidth, kHeight);
    ui::MakeRoundedWindow(*this, kCorner);

    text_ = new QLabel(this);
    text_->setObjectName(QString::number(kTextId));
    text_->setGeometry(20, 16, kWidth - 40, 24);
    text_->setStyleSheet(QStringLiteral("color: #e6e8eb; font-size: 14px;"));

    timer_ = new QTimer(this);
    timer_->setInterval(kTickMilliseconds);
}

void LoginProgressDialog::SetText(const QString& text) {
    text_->setText(text);
}

QString LoginProgressDialog::Text() const {
    return text_->text();
}

void LoginProgressDialog::Run(const std::function<bool()>& tick) {
    // The lambda holds tick by reference; this holds up only because the connection is removed
    // before Run returns.
    connect(timer_, &QTimer::timeout, this, [this, &tick] {
        // A tick may show a message box (the 20-second limit): the next tick
        // waits until it has been closed.
        timer_->stop();
        ++ticks_;
        update(kBar);
        if (tick()) {
            timer_->start();
        } else {
            accept();
        }
    });
    timer_->start();
    exec();
    timer_->stop();
    disconnect(timer_, nullptr, this, nullptr);
}

void LoginProgressDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ui::BeginShapedPaint(p, *this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), Colour(pal::kBody));
    p.setPen(QPen(Colour(pal::kEdgeLight), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner / 2, kCorner / 2);
    // An activity bar: an accent segment sweeping along a dark track, one
    // step per tick.
    QPainterPath track;
    track.addRoundedRect(kBar, 2, 2);
    p.fillPath(track, Colour(pal::kPanelPlate));
    const int segment = kBar.width() / 4;
    const int travel = kBar.width() + segment;
    // Worked: the bar is 240 wide, so the segment is 60 and the travel 300; the segment starts at
    // x -40 (20 - 60), moves 12 pixels per tick and wraps after 25 ticks, clipped to the track.
    const int x = kBar.left() - segment + (ticks_ * 12) % travel;
    p.setClipPath(track, Qt::IntersectClip);
    p.fillRect(QRect(x, kBar.top(), segment, kBar.height()), Colour(pal::kAccent));
}

void LoginProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace travik::dialogs
