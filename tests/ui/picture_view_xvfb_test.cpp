// Under X11 the message thread puts a picture that fits the view pixel for
// pixel straight into the view's window: what the X server shows is that
// picture although the widget never painted; a dimmed or scaled view goes
// back to painting, and a paint (an exposure, the dimming) shows the newest
// picture even when the GUI thread was never told of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <atomic>
#include <vector>

#include "platform/sync.h"
#include "ui/support/ui_fixture.h"
#include "viewer/picture_view.h"

namespace travik::ui {
namespace {

using test::WaitUntil;

class CountingView : public PictureView {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        PictureView::paintEvent(event);
    }
};

constexpr int kW = 64;
constexpr int kH = 48;

// 32-bit rows in the view's own buffer, each pixel (red, x * 3, y * 5),
// presented from a thread of its own as the message thread does.
bool PresentFromAnotherThread(PictureView& view, std::uint8_t red, int w = kW, int h = kH) {
    std::atomic<bool> shown{false};
    platform::Handle worker = platform::CreateThread(
        [&] {
            std::uint32_t* rows = view.WriteBuffer(w, h);
            if (rows == nullptr) {
                return 1u;
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    rows[y * w + x] = 0xFF000000u | std::uint32_t{red} << 16 |
                                      static_cast<std::uint32_t>(x * 3) << 8 |
                                      static_cast<std::uint32_t>(y * 5);
                }
            }
            PresentedPicture p;
            p.pixels = reinterpret_cast<const std::uint8_t*>(rows);
            p.width = w;
            p.height = h;
            p.stride = w * 4;
            p.rgb32 = true;
            shown = view.Present(p);
            return 0u;
        },
        64 * 1024);
    const bool ended = platform::WaitOne(worker, 5000) == 0;
    platform::CloseHandle(worker);
    return ended && shown;
}

// The view's window as the X server holds it.
QImage OnScreen(PictureView& view) {
    return view.screen()->grabWindow(view.winId()).toImage();
}

bool ShowsRed(PictureView& view, int red) {
    const QImage shown = OnScreen(view);
    return shown.width() >= kW && shown.pixelColor(10, 20) == QColor(red, 30, 100) &&
           shown.pixelColor(kW - 1, kH - 1) == QColor(red, (kW - 1) * 3, (kH - 1) * 5);
}

TEST(PictureViewOnX11, PicturesThatFitGoOnScreenWithoutAPaint) {
    CountingView view;
    ASSERT_TRUE(view.putsDirectly()) << "Xvfb offers shared memory; the put must be taken";
    std::vector<std::uint64_t> stamped;
    view.SetPicturePainted([&](std::uint64_t n) { stamped.push_back(n); });
    view.resize(kW, kH);
    view.show();
    ASSERT_TRUE(WaitUntil([&] { return view.paints > 0; }, 3000)) << "first exposure";
    const int paintsBefore = view.paints;

    for (std::uint8_t red : {40, 90, 140}) {
        ASSERT_TRUE(PresentFromAnotherThread(view, red));
        EXPECT_TRUE(WaitUntil([&] { return ShowsRed(view, red); }, 2000)) << int{red};
    }
    EXPECT_EQ(view.paints, paintsBefore) << "the pictures were painted, not put";
    EXPECT_EQ(stamped, (std::vector<std::uint64_t>{1, 2, 3}))
        << "each put is stamped as shown by the thread that put it";

    // Dimming paints the newest picture, also when the GUI thread was not
    // woken for it.
    view.SetStale(true);
    ASSERT_TRUE(WaitUntil([&] { return view.paints > paintsBefore; }, 2000));
    ASSERT_TRUE(WaitUntil([&] { return qRed(OnScreen(view).pixel(10, 20)) < 140 / 2; }, 2000));
    EXPECT_GT(qRed(OnScreen(view).pixel(10, 20)), 140 / 4) << "the newest picture, dimmed";

    // While dimmed, a new picture is painted (the window takes the dimming
    // away on its arrival), never put over the dimmed one.
    const int paintsDimmed = view.paints;
    ASSERT_TRUE(PresentFromAnotherThread(view, 200));
    ASSERT_TRUE(WaitUntil([&] { return view.paints > paintsDimmed; }, 2000));
    view.SetStale(false);
    EXPECT_TRUE(WaitUntil([&] { return ShowsRed(view, 200); }, 2000));
}

// Inside a window the picture goes to the view's place in it, nowhere else.
TEST(PictureViewOnX11, APictureInAWindowGoesToTheViewsPlace) {
    QWidget window;
    window.resize(kW + 60, kH + 50);
    window.setStyleSheet(QStringLiteral("background: #000000"));
    auto* view = new CountingView;
    view->setParent(&window);
    view->setGeometry(30, 20, kW, kH);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return view->paints > 0; }, 3000));
    const int paintsBefore = view->paints;
    ASSERT_TRUE(PresentFromAnotherThread(*view, 170));
    auto shows = [&] {
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        return shown.pixelColor(30 + 10, 20 + 20) == QColor(170, 30, 100) &&
               shown.pixelColor(30 + kW - 1, 20 + kH - 1) ==
                   QColor(170, (kW - 1) * 3, (kH - 1) * 5) &&
               shown.pixelColor(29, 19) == QColor(0, 0, 0) &&
               shown.pixelColor(30 + kW, 20 + kH) == QColor(0, 0, 0);
    };
    EXPECT_TRUE(WaitUntil(shows, 2000));
    EXPECT_EQ(view->paints, paintsBefore) << "put, not painted";
}

TEST(PictureViewOnX11, APictureThatDoesNotFitIsPaintedScaled) {
    CountingView view;
    ASSERT_TRUE(view.putsDirectly());
    view.resize(kW * 2, kH * 2);
    view.show();
    ASSERT_TRUE(WaitUntil([&] { return view.paints > 0; }, 3000));
    const int paintsBefore = view.paints;
    ASSERT_TRUE(PresentFromAnotherThread(view, 120));
    ASSERT_TRUE(WaitUntil([&] { return view.paints > paintsBefore; }, 2000));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage shown = OnScreen(view);
            return shown.width() == kW * 2 && qRed(shown.pixel(kW * 2 - 1, kH * 2 - 1)) == 120 &&
                   qRed(shown.pixel(0, 0)) == 120;
        },
        2000))
        << "the whole view holds the stretched picture";
}

}  // namespace
}  // namespace travik::ui
