// Frameless skinned windows: the rounded window region, and moving the window
// by a press anywhere on its body.
#pragma once

#include <QPoint>
#include <QRegion>
#include <QSize>

class QMouseEvent;
class QWidget;

namespace travik::ui {

// The region of a rectangle of `size` with elliptic corners `cornerWidth` x
// `cornerHeight` pixels, in whole pixels (a window mask has no half pixels).
QRegion RoundRectRegion(QSize size, int cornerWidth, int cornerHeight);

// Moves a window by its body. The window system's own move is asked for
// first (it works on Wayland as well as X11 and lets the window manager
// snap); without a window manager to do it, the window follows the mouse.
class WindowMover {
  public:
    // From the window's mousePressEvent / mouseMoveEvent / mouseReleaseEvent.
    void Press(QWidget& window, QMouseEvent& event);
    void Move(QWidget& window, QMouseEvent& event);
    void Release() { following_ = false; }

  private:
    bool following_ = false;
    QPoint grabOffset_;  // from the window's top-left to the press
};

}  // namespace travik::ui
