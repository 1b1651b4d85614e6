/*
 * Lets the user pick a span of frames [first_, last_] on a track with two handles. It also marks
 * gaps between frames and a pointer at one marker frame. Mouse presses, drags and arrow keys all
 * move the active handle through MoveHandle, which calls SetRange. SetRange clamps the two ends,
 * keeps them in order and emits rangeChanged only when the span really changes. When the last
 * handle is locked, it stays on the final frame and only the first handle can move.
 */
#include "range_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "player_text.h"

#include "frame_tip.h"

namespace travik::player {
namespace {

// Knob size in pixels; the track is inset by kHandleWidth on each side so a knob centred on either
// end frame stays inside the widget.
constexpr int kHandleWidth = 10;
constexpr int kHandleHeight = 30;

}  // namespace

RangeBar::RangeBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeHorCursor);
    setAccessibleName(Text(msg::kExportRangeName));
}

// Resets the span to every frame, or to 0..0 when there are none. It repaints but emits no
// rangeChanged.
void RangeBar::SetFrames(std::vector<std::int64_t> playMs, std::vector<std::size_t> gapsAfter,
                         std::function<QString(std::size_t)> label) {
    scale_.SetTimes(std::move(playMs));
    gaps_ = std::move(gapsAfter);
    label_ = std::move(label);
    first_ = 0;
    last_ = scale_.empty() ? 0 : scale_.size() - 1;
    update();
}

// Both ends are clamped to the last frame index and swapped if reversed. For example, SetRange(9,
// 3) with 5 frames clamps to 4 and 3, then swaps to 3..4. Because unchanged spans return early, a
// drag that stays on one frame does not signal again.
void RangeBar::SetRange(std::size_t first, std::size_t last) {
    const std::size_t end = scale_.empty() ? 0 : scale_.size() - 1;
    first = std::min(first, end);
    last = std::min(last, end);
    if (first > last) {
        std::swap(first, last);
    }
    if (first == first_ && last == last_) {
        return;
    }
    first_ = first;
    last_ = last;
    update();
    emit rangeChanged(first_, last_);
}

void RangeBar::SetMarker(std::size_t frame) {
    marker_ = frame;
    update();
}

// Locking pins the last handle to the final frame and makes the first handle active, since only
// the first can move now.
void RangeBar::SetLastLocked(bool locked) {
    lastLocked_ = locked;
    if (locked) {
        active_ = Handle::kFirst;
        SetRange(first_, scale_.empty() ? 0 : scale_.size() - 1);
    }
    update();
}

// The 16 px above and below the track leave room for the marker pointer and the gap lines that
// overshoot it.
QRect RangeBar::Track() const {
    return rect().adjusted(kHandleWidth, 16, -kHandleWidth, -16);
}

// Each handle is held on its own side of the other, so they never cross. A locked last handle
// still becomes active but does not move.
void RangeBar::MoveHandle(Handle handle, std::size_t frame) {
    active_ = handle;
    if (handle == Handle::kFirst) {
        SetRange(std::min(frame, last_), last_);
    } else if (!lastLocked_) {
        SetRange(first_, std::max(frame, first_));
    }
    update();
}

void RangeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = Track();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#2D333B"));
    painter.drawRoundedRect(track, 4, 4);
    if (scale_.empty()) {
        return;
    }
    const int a = XOfFrame(first_), b = XOfFrame(last_);
    painter.setBrush(QColor(isEnabled() ? "#3DA5FF" : "#5C6570"));
    painter.drawRect(QRect(a, track.top(), std::max(1, b - a), track.height()));
    painter.setBrush(QColor("#E5484D"));
    for (std::size_t after : gaps_) {
        // A gap after frame i is drawn where frame i + 1 begins.
        const int gx = XOfFrame(after + 1);
        painter.drawRect(QRect(gx - 1, track.top() - 3, 2, track.height() + 6));
    }
    if (marker_ < scale_.size()) {
        // The picture on show: a small pointer above the track.
        const int mx = XOfFrame(marker_);
        const QPoint tip(mx, track.top() - 2);
        const QPoint points[] = {tip, tip + QPoint(-5, -7), tip + QPoint(5, -7)};
        painter.setBrush(QColor("#E6E8EB"));
        painter.drawPolygon(points, 3);
    }
    // Both knobs are drawn; a locked last knob is greyed, and the active one gets a blue outline
    // while the bar has focus.
    for (const Handle h : {Handle::kFirst, Handle::kLast}) {
        const int x = XOfFrame(h == Handle::kFirst ? first_ : last_);
        const QRect knob(x - kHandleWidth / 2, track.center().y() - kHandleHeight / 2, kHandleWidth,
                         kHandleHeight);
        const bool locked = h == Handle::kLast && lastLocked_;
        painter.setBrush(QColor(locked ? "#5C6570" : "#E6E8EB"));
        const bool focused = hasFocus() && h == active_;
        painter.setPen(QPen(QColor(focused ? "#3DA5FF" : "#15191D"), focused ? 2 : 1));
        painter.drawRoundedRect(knob, 3, 3);
        painter.setPen(Qt::NoPen);
    }
}

void RangeBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || scale_.empty()) {
        return;
    }
    const int x = event->position().toPoint().x();
    // The nearer handle; the first one where they meet and the pointer is left of them.
    const int toFirst = std::abs(x - XOfFrame(first_)), toLast = std::abs(x - XOfFrame(last_));
    // When the handles meet, a click on or left of them takes the first handle and a click right
    // of them takes the last one, so the span can grow either way.
    Handle handle = toFirst < toLast || (toFirst == toLast && x <= XOfFrame(first_))
                        ? Handle::kFirst
                        : Handle::kLast;
    if (handle == Handle::kLast && lastLocked_) {
        handle = Handle::kFirst;
    }
    dragging_ = true;
    MoveHandle(handle, FrameAtX(x));
}

void RangeBar::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (dragging_) {
        MoveHandle(active_, FrameAtX(x));
    }
    ShowFrameTip(this, event->globalPosition().toPoint(), x, label_, !scale_.empty(),
                 [this](int at) { return FrameAtX(at); });
}

void RangeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void RangeBar::keyPressEvent(QKeyEvent* event) {
    const std::size_t at = active_ == Handle::kFirst ? first_ : last_;
    const std::size_t end = scale_.empty() ? 0 : scale_.size() - 1;
    switch (event->key()) {
        case Qt::Key_Left:
            // At frame 0, Left stays at 0 rather than wrapping the unsigned index.
            MoveHandle(active_, at > 0 ? at - 1 : 0);
            break;
        case Qt::Key_Right:
            MoveHandle(active_, std::min(at + 1, end));
            break;
        case Qt::Key_Home:
            MoveHandle(active_, 0);
            break;
        case Qt::Key_End:
            MoveHandle(active_, end);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool RangeBar::focusNextPrevChild(bool next) {
    // Tab goes from the first handle to the last before it leaves the bar.
    if (next && active_ == Handle::kFirst && !lastLocked_) {
        active_ = Handle::kLast;
        update();
        return true;
    }
    if (!next && active_ == Handle::kLast) {
        active_ = Handle::kFirst;
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool RangeBar::event(QEvent* event) {
    // A tooltip request for a frame is answered here first; any other event goes to QWidget.
    return AnswerFrameTipRequest(this, event, label_, !scale_.empty(),
                                 [this](int at) { return FrameAtX(at); }) ||
           QWidget::event(event);
}

}  // namespace travik::player
