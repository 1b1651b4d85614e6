#include "widgets/rounded_window.h"

#include <QChildEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "widgets/frameless.h"

namespace travik::ui {
namespace {

// Marks a child's mask as the window's corners rather than its own.
constexpr char kCornerMask[] = "travikCornerMask";

// A see-through window's children paint with their own painters, which the
// window's clip does not reach: a child that reaches into a cut-away corner
// gets the shape as its mask while it stays there.
class CornerGuard : public QObject {
  public:
    explicit CornerGuard(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        for (QObject* child : window.children()) {
            Watch(child);
        }
    }

    void FitAll() {
        for (QObject* child : window_.children()) {
            if (child->isWidgetType()) {
                Fit(static_cast<QWidget&>(*child));
            }
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            if (event->type() == QEvent::ChildPolished) {
                Watch(static_cast<QChildEvent*>(event)->child());
            }
        } else if (watched->parent() != &window_) {
            watched->removeEventFilter(this);  // gone to another parent
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            Fit(static_cast<QWidget&>(*watched));
        }
        return false;
    }

  private:
    void Watch(QObject* child) {
        if (child == nullptr || !child->isWidgetType() || child->parent() != &window_) {
            return;
        }
        child->removeEventFilter(this);  // polished again: watched once
        child->installEventFilter(this);
        Fit(static_cast<QWidget&>(*child));
    }

    void Fit(QWidget& child) const {
        if (child.isWindow()) {
            return;  // a dialog or popup of its own
        }
        const QRegion shape = window_.mask();
        const QRect place = child.geometry();
        const bool ours = child.property(kCornerMask).toBool();
        if (shape.isEmpty() || (QRegion(place) - shape).isEmpty()) {
            if (ours) {
                child.clearMask();
                child.setProperty(kCornerMask, false);
            }
            return;
        }
        if (!ours && !child.mask().isEmpty()) {
            return;  // shaped by itself: left alone
        }
        const QRegion inside = (shape & place).translated(-place.topLeft());
        // An empty mask is no mask: a child wholly in a corner gets a mask
        // beside itself, which shows none of it.
        child.setMask(inside.isEmpty() ? QRegion(-1, -1, 1, 1) : inside);
        child.setProperty(kCornerMask, true);
    }

    QWidget& window_;
};

// (Not findChild: without its own meta-object a guard is any QObject to it.)
CornerGuard* GuardOf(QWidget& window) {
    for (QObject* child : window.children()) {
        if (auto* guard = dynamic_cast<CornerGuard*>(child)) {
            return guard;
        }
    }
    return nullptr;
}

}  // namespace

ShapeMethod PlatformShapeMethod() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
               ? ShapeMethod::kPaint
               : ShapeMethod::kMask;
}

void MakeRoundedWindow(QWidget& window, int corner, ShapeMethod method) {
    if (method == ShapeMethod::kPaint) {
        window.setAttribute(Qt::WA_TranslucentBackground);
        if (GuardOf(window) == nullptr) {
            new CornerGuard(window);
        }
    }
    ReshapeRoundedWindow(window, corner);
}

void ReshapeRoundedWindow(QWidget& window, int corner) {
    window.setMask(RoundRectRegion(window.size(), corner, corner));
    if (CornerGuard* guard = GuardOf(window)) {
        guard->FitAll();
    }
}

void UnshapeRoundedWindow(QWidget& window) {
    window.clearMask();
    if (CornerGuard* guard = GuardOf(window)) {
        guard->FitAll();
    }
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
