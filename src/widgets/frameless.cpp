/*
 * Helpers for windows without a system frame. One builds a rounded-rectangle region for a window
 * mask. The other moves a window by a left-button drag, preferring the window system's own move
 * and following the mouse itself only when that is refused.
 */
#include "widgets/frameless.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace travik::ui {

QRegion RoundRectRegion(QSize size, int cornerWidth, int cornerHeight) {
    const int w = size.width(), h = size.height();
    // Corner width and height are diameters: they are capped at the size and halved to radii.
    const double rx = std::min(cornerWidth, w) / 2.0, ry = std::min(cornerHeight, h) / 2.0;
    const int cornerRows = static_cast<int>(std::ceil(ry));
    // The middle band spans the full width, and the corner rows are added on top and bottom.
    QRegion region(0, cornerRows, w, std::max(0, h - 2 * cornerRows));
    for (int y = 0; y < cornerRows; ++y) {
        // How far the ellipse leaves the row's middle in from the edge.
        const double dy = (ry - y - 0.5) / ry;
        const int inset =
            static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
        region += QRegion(inset, y, w - 2 * inset, 1);
        region += QRegion(inset, h - 1 - y, w - 2 * inset, 1);
    }
    return region;
}

void WindowMover::Press(QWidget& window, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) {
        return;
    }
    // Once the system has taken over the move, Move events do nothing.
    if (QWindow* handle = window.windowHandle(); handle && handle->startSystemMove()) {
        following_ = false;
        return;
    }
    following_ = true;
    // Keeps the grab point within the frame so the window follows without jumping.
    grabOffset_ = event.globalPosition().toPoint() - window.frameGeometry().topLeft();
}

void WindowMover::Move(QWidget& window, QMouseEvent& event) {
    if (following_ && (event.buttons() & Qt::LeftButton)) {
        window.move(event.globalPosition().toPoint() - grabOffset_);
    }
}

}  // namespace travik::ui
