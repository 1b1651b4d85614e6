// Rounded corners for the frameless windows, on every window system. X11
// cuts a window to its mask. Wayland takes a mask as the input region only
// and shows the window's whole buffer, so there the window gets an alpha
// channel and paints nothing outside its shape; the mask still keeps the
// clicks inside.
#pragma once

class QPainter;
class QWidget;

namespace travik::ui {

enum class ShapeMethod {
    kMask,   // the window system cuts the window to its mask
    kPaint,  // the mask limits input only: see-through outside the shape
};

// The method of the platform this program runs on ("wayland*": kPaint).
ShapeMethod PlatformShapeMethod();

// From the window's constructor, before it is first shown (an alpha channel
// can't be given to a window that already exists): the shape and, for
// kPaint, the see-through background; a child placed into a cut-away corner
// is then masked to the shape as well.
void MakeRoundedWindow(QWidget& window, int corner, ShapeMethod method = PlatformShapeMethod());

// The shape for the window's present size (after each resize).
void ReshapeRoundedWindow(QWidget& window, int corner);

// Square, without a mask (full screen); ReshapeRoundedWindow rounds it again.
void UnshapeRoundedWindow(QWidget& window);

// First thing in the window's paintEvent. A see-through window's painter is
// kept inside the shape (nothing outside it, however the rest paints), and
// the inside gets the background an opaque window gets from Qt. Does
// nothing for a window the window system cuts. A window without a mask (full
// screen) is painted whole.
void BeginShapedPaint(QPainter& painter, const QWidget& window);

}  // namespace travik::ui
