// The rounded corners of a frameless window, both ways: cut by the window
// system (X11: the window paints its whole rectangle, as it always did) and
// painted (Wayland: see-through outside the shape). The window's own grab
// carries the alpha channel the compositor gets; the grab ignores the mask,
// so what it shows outside the shape is what the window painted there.
#include "widgets/rounded_window.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "ui/support/ui_fixture.h"
#include "widgets/frameless.h"

namespace travik::ui {
namespace {

constexpr int kCorner = 12;
const QColor kBand(200, 30, 40);
const QColor kWindowColour(20, 90, 160);

// Paints a title band across the top, corners included, and leaves the rest
// to the background.
class BandWindow : public QWidget {
  public:
    explicit BandWindow(ShapeMethod method)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        QPalette palette;
        palette.setColor(QPalette::Window, kWindowColour);
        setPalette(palette);
        resize(120, 80);
        MakeRoundedWindow(*this, kCorner, method);
    }
    void resizeEvent(QResizeEvent*) override { ReshapeRoundedWindow(*this, kCorner); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        BeginShapedPaint(p, *this);
        p.fillRect(0, 0, width(), 20, kBand);
    }
};

TEST(RoundedWindow, PaintedShapeIsSeeThroughOutsideAndOpaqueInsideAtEverySize) {
    BandWindow window(ShapeMethod::kPaint);
    for (const QSize size : {QSize(120, 80), QSize(37, 200), QSize(8, 8)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window.resize(size);
        window.show();
        const QImage grab = window.grab().toImage();
        EXPECT_EQ(window.mask(), RoundRectRegion(size, kCorner, kCorner));
        EXPECT_EQ(test::ShapeFaults(grab, window.mask(), true), "");
        EXPECT_EQ(grab.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(grab.pixelColor(size.width() - 1, size.height() - 1).alpha(), 0);
        // Inside: the window's own paint, and the background it did not paint.
        EXPECT_EQ(grab.pixelColor(size.width() / 2, 2), kBand);
        if (size.height() > 40) {
            EXPECT_EQ(grab.pixelColor(size.width() / 2, size.height() / 2), kWindowColour);
        }
    }
}

TEST(RoundedWindow, ChildrenDoNotShowInThePaintedCornersWhereverTheyGo) {
    BandWindow window(ShapeMethod::kPaint);
    QWidget inCorner(&window);  // there before the window is shown
    inCorner.setAutoFillBackground(true);
    inCorner.setGeometry(0, 60, 120, 20);
    window.show();
    EXPECT_EQ(test::ShapeFaults(window.grab().toImage(), window.mask(), true), "");

    QWidget later(&window);  // added to a shown window, then moved into a corner
    later.setAutoFillBackground(true);
    later.setGeometry(40, 30, 20, 20);
    later.show();
    later.move(100, 0);
    EXPECT_EQ(test::ShapeFaults(window.grab().toImage(), window.mask(), true), "");

    QWidget speck(&window);  // wholly outside the shape
    speck.setAutoFillBackground(true);
    speck.setGeometry(0, 0, 2, 2);
    speck.show();
    EXPECT_EQ(test::ShapeFaults(window.grab().toImage(), window.mask(), true), "");

    // Out of the corner, or the window square (full screen): whole again.
    inCorner.setGeometry(20, 60, 80, 20);
    EXPECT_TRUE(inCorner.mask().isEmpty());
    UnshapeRoundedWindow(window);
    EXPECT_TRUE(later.mask().isEmpty());
    EXPECT_EQ(test::ShapeFaults(window.grab().toImage(), QRegion(window.rect()), true), "");
    ReshapeRoundedWindow(window, kCorner);
    EXPECT_EQ(test::ShapeFaults(window.grab().toImage(), window.mask(), true), "");
}

TEST(RoundedWindow, ACutWindowPaintsItsWholeRectangleAsBefore) {
    BandWindow window(ShapeMethod::kMask);
    QWidget child(&window);
    child.setAutoFillBackground(true);
    child.setGeometry(0, 60, 120, 20);
    window.show();
    window.resize(130, 90);
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.mask(), RoundRectRegion(QSize(130, 90), kCorner, kCorner));
    EXPECT_TRUE(child.mask().isEmpty());
    const QImage grab = window.grab().toImage();
    EXPECT_EQ(test::ShapeFaults(grab, window.mask(), false), "");
    EXPECT_EQ(grab.pixelColor(0, 0), kBand) << "the window system cuts the corner, not the paint";
}

TEST(RoundedWindow, APaintedWindowWithoutItsShapeIsOpaqueWhole) {
    // Full screen: square, nothing see-through.
    BandWindow window(ShapeMethod::kPaint);
    window.show();
    UnshapeRoundedWindow(window);
    const QImage grab = window.grab().toImage();
    EXPECT_EQ(test::ShapeFaults(grab, QRegion(window.rect()), true), "");
    EXPECT_EQ(grab.pixelColor(0, 0), kBand);
    EXPECT_EQ(grab.pixelColor(0, 79), kWindowColour);
}

}  // namespace
}  // namespace travik::ui
