/*
 * Draws the track, the played part up to the current picture, a red mark at each pause and a round
 * knob, and turns presses and drags into seekRequested. TimelineScale maps pictures to x positions
 * and back inside Track. During a drag, DragTo throttles seeks with lastSeek_ and the single-shot
 * pendingSeek_, and lastSent_ keeps the same picture from being sent twice in a row. Press and
 * release force a send.
 */
#include "timeline_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "frame_tip.h"

namespace travik::player {

TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    pendingSeek_.setSingleShot(true);
    // Fires only after a throttled move. It sends whatever position_ the drag has reached by then,
    // and nothing if the drag has ended or that picture was already sent.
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
    scale_.SetTimes(std::move(playMs));
    gaps_ = std::move(gapsAfter);
    label_ = std::move(label);
    // A new file starts at its first picture and ends any drag in progress.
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
    // Inset 8 px left and right and 12 px top and bottom; the knob, of radius 8, is drawn centred
    // on the track's middle line.
    return rect().adjusted(8, 12, -8, -12);
}

std::size_t TimelineBar::FrameAtX(int x) const {
    return scale_.FrameAt(x, Track());
}

void TimelineBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = Track();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#2D333B"));
    painter.drawRoundedRect(track, 4, 4);
    if (scale_.empty()) {
        return;
    }
    const int x = XOfFrame(position_);
    painter.setBrush(QColor(isEnabled() ? "#3DA5FF" : "#5C6570"));
    painter.drawRoundedRect(QRect(track.left(), track.top(), x - track.left() + 1, track.height()),
                            4, 4);
    // Pauses in the recording.
    painter.setBrush(QColor("#E5484D"));
    for (std::size_t after : gaps_) {
        // A pause after picture n is marked where picture n + 1 begins, 2 px wide and reaching 4
        // px beyond the track above and below.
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
    // Example: a move 40 ms after the last seek starts the timer for the remaining 110 ms. Moves
    // in between only update position_, so the timer sends the latest one. A move 150 ms or more
    // after the last seek sends at once and stops any waiting timer.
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
    if (event->button() != Qt::LeftButton || scale_.empty()) {
        return;
    }
    dragging_ = true;
    // With this reset, the forced DragTo below sends the pressed picture and restarts the interval
    // from it.
    lastSent_ = SIZE_MAX;
    lastSeek_.invalidate();
    DragTo(event->position().toPoint().x(), true);
}

void TimelineBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (dragging_) {
        DragTo(x, false);
    }
    // Mouse tracking is on, so the tip follows the cursor with or without a drag.
    ShowFrameTip(this, event->globalPosition().toPoint(), x, label_, !scale_.empty(),
                 [this](int at) { return FrameAtX(at); });
}

void TimelineBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        return;
    }
    // The release position is always sent, even if it equals the last one. The timer is then
    // stopped so that no throttled seek follows the release.
    DragTo(event->position().toPoint().x(), true);
    dragging_ = false;
    pendingSeek_.stop();
}

bool TimelineBar::event(QEvent* event) {
    return AnswerFrameTipRequest(this, event, label_, !scale_.empty(),
                                 [this](int at) { return FrameAtX(at); }) ||
           QWidget::event(event);
}

}  // namespace travik::player
