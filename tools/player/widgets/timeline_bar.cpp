#include "timeline_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace travik::player {

TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    pendingSeek_.setSingleShot(true);
    connect(&pendingSeek_, &QTimer::timeout, this, [this] {
        if (dragging_ && position_ != lastSent_) {
            lastSent_ = position_;
            lastSeek_.restart();
            emit seekRequested(position_);
        }
    });
}

void TimelineBar::SetFrames(std::vector<std::int64_t> playMs, std::vector<std::size_t> gapsAfter,
                            std::function<QString(std::size_t)> label) {
    playMs_ = std::move(playMs);
    gaps_ = std::move(gapsAfter);
    label_ = std::move(label);
    position_ = 0;
    dragging_ = false;
    update();
}

void TimelineBar::SetPosition(std::size_t frame) {
    if (dragging_ || frame == position_) {
        return;
    }
    position_ = frame;
    update();
}

QRect TimelineBar::Track() const {
    return rect().adjusted(8, 12, -8, -12);
}

int TimelineBar::XOfFrame(std::size_t frame) const {
    const QRect track = Track();
    if (playMs_.empty() || playMs_.back() <= 0) {
        return track.left();
    }
    const double f = static_cast<double>(playMs_[std::min(frame, playMs_.size() - 1)]) /
                     static_cast<double>(playMs_.back());
    return track.left() + static_cast<int>(f * track.width());
}

std::size_t TimelineBar::FrameAtX(int x) const {
    if (playMs_.empty()) {
        return 0;
    }
    const QRect track = Track();
    const double f =
        std::clamp((x - track.left()) / static_cast<double>(std::max(1, track.width())), 0.0, 1.0);
    const auto ms = static_cast<std::int64_t>(f * static_cast<double>(playMs_.back()));
    // The picture whose play time is nearest.
    auto it = std::lower_bound(playMs_.begin(), playMs_.end(), ms);
    if (it == playMs_.end()) {
        return playMs_.size() - 1;
    }
    if (it != playMs_.begin() && ms - *(it - 1) < *it - ms) {
        --it;
    }
    return static_cast<std::size_t>(it - playMs_.begin());
}

void TimelineBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = Track();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#2D333B"));
    painter.drawRoundedRect(track, 4, 4);
    if (playMs_.empty()) {
        return;
    }
    const int x = XOfFrame(position_);
    painter.setBrush(QColor(isEnabled() ? "#3DA5FF" : "#5C6570"));
    painter.drawRoundedRect(QRect(track.left(), track.top(), x - track.left() + 1, track.height()),
                            4, 4);
    // Pauses in the recording.
    painter.setBrush(QColor("#E5484D"));
    for (std::size_t after : gaps_) {
        const int gx = XOfFrame(after + 1);
        painter.drawRect(QRect(gx - 1, track.top() - 4, 2, track.height() + 8));
    }
    painter.setBrush(QColor("#E6E8EB"));
    painter.setPen(QPen(QColor("#15191D"), 1));
    painter.drawEllipse(QPoint(x, track.center().y()), 8, 8);
}

void TimelineBar::DragTo(int x, bool force) {
    position_ = FrameAtX(x);
    update();
    if (!lastSeek_.isValid() || force || lastSeek_.elapsed() >= kSeekIntervalMs) {
        pendingSeek_.stop();
        if (position_ != lastSent_ || force) {
            lastSent_ = position_;
            lastSeek_.restart();
            emit seekRequested(position_);
        }
    } else if (!pendingSeek_.isActive()) {
        pendingSeek_.start(static_cast<int>(kSeekIntervalMs - lastSeek_.elapsed()));
    }
}

void TimelineBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || playMs_.empty()) {
        return;
    }
    dragging_ = true;
    lastSent_ = SIZE_MAX;
    lastSeek_.invalidate();
    DragTo(event->position().toPoint().x(), true);
}

void TimelineBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (dragging_) {
        DragTo(x, false);
    }
    if (label_ && !playMs_.empty()) {
        QToolTip::showText(event->globalPosition().toPoint(), label_(FrameAtX(x)), this);
    }
}

void TimelineBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        return;
    }
    DragTo(event->position().toPoint().x(), true);
    dragging_ = false;
    pendingSeek_.stop();
}

bool TimelineBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (label_ && !playMs_.empty()) {
            QToolTip::showText(help->globalPos(), label_(FrameAtX(help->pos().x())), this);
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace travik::player
