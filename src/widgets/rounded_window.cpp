#include "widgets/rounded_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "widgets/frameless.h"

namespace travik::ui {

ShapeMethod PlatformShapeMethod() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
               ? ShapeMethod::kPaint
               : ShapeMethod::kMask;
}

void MakeRoundedWindow(QWidget& window, int corner, ShapeMethod method) {
    if (method == ShapeMethod::kPaint) {
        window.setAttribute(Qt::WA_TranslucentBackground);
    }
    ReshapeRoundedWindow(window, corner);
}

void ReshapeRoundedWindow(QWidget& window, int corner) {
    window.setMask(RoundRectRegion(window.size(), corner, corner));
}

void BeginShapedPaint(QPainter& painter, const QWidget& window) {
    if (!window.testAttribute(Qt::WA_TranslucentBackground)) {
        return;
    }
    const QRegion shape = window.mask();
    if (!shape.isEmpty()) {
        // A later clip of the window's own must intersect this one
        // (Qt::IntersectClip): replacing it would paint the corners again.
        painter.setClipRegion(shape);
    }
    // A see-through window gets no background from Qt; an opaque one gets the
    // palette's window brush under its own paint.
    painter.fillRect(window.rect(), window.palette().window());
}

}  // namespace travik::ui
