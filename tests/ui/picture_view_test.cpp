// The picture widget: the message thread's blue-green-red rows, and 32-bit
// rows prepared in the view's own buffer, become the right colours on screen;
// a presentation never waits for the GUI thread, the newest picture wins, and
// a stale picture is dimmed.
#include "viewer/picture_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <vector>

#include "platform/sync.h"
#include "ui/support/ui_fixture.h"

namespace travik::ui {
namespace {

using test::WaitUntil;

// Rows of `w` x `h` pixels with `pad` spare bytes per row, each pixel
// (blue, green, red) = (x * 40, y * 90, 200).
std::vector<std::uint8_t> Rows(int w, int h, int pad) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w * 3 + pad) * h, 0xEE);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = rows.data() + y * (w * 3 + pad) + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 90);
            p[2] = 200;
        }
    }
    return rows;
}

PresentedPicture Of(const std::vector<std::uint8_t>& rows, int w, int h, int stride) {
    PresentedPicture p;
    p.pixels = rows.data();
    p.width = w;
    p.height = h;
    p.stride = stride;
    return p;
}

TEST(PictureView, ShowsEachPixelInItsColourWithRowPadding) {
    PictureView view;
    view.resize(3, 2);
    view.show();
    const auto rows = Rows(3, 2, 5);
    ASSERT_TRUE(view.Present(Of(rows, 3, 2, 14)));
    ASSERT_TRUE(WaitUntil([&] { return !view.PictureSize().isEmpty(); }, 2000));
    const QImage shown = view.grab().toImage();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(shown.pixelColor(x, y), QColor(200, y * 90, x * 40)) << x << "," << y;
        }
    }
}

TEST(PictureView, RefusesPicturesItCannotHold) {
    PictureView view;
    const auto rows = Rows(4, 4, 0);
    EXPECT_FALSE(view.Present(PresentedPicture{}));
    EXPECT_FALSE(view.Present(Of(rows, 4, 4, 11))) << "stride shorter than a row";
    std::vector<std::uint8_t> wide(705 * 3 * 2);
    EXPECT_FALSE(view.Present(Of(wide, 705, 2, 705 * 3)));
    std::vector<std::uint8_t> tall(3 * 577);
    EXPECT_FALSE(view.Present(Of(tall, 1, 577, 3)));
    EXPECT_EQ(view.presentedCount(), 0u);
}

TEST(PictureView, TheMessageThreadNeverWaitsAndTheNewestPictureWins) {
    PictureView view;
    view.resize(2, 1);
    view.show();
    int arrivals = 0;
    view.SetPictureArrived([&] { ++arrivals; });
    std::vector<std::vector<std::uint8_t>> pictures;
    for (std::uint8_t red : {10, 20, 30, 40, 50}) {
        pictures.push_back({0, 0, red, 0, 0, red});
    }
    // The GUI thread does not run its loop meanwhile: nothing can be waited for.
    std::atomic<int> accepted{0};
    platform::Handle worker = platform::CreateThread(
        [&] {
            for (const auto& p : pictures) {
                accepted += view.Present(Of(p, 2, 1, 6)) ? 1 : 0;
            }
            return 0u;
        },
        64 * 1024);
    ASSERT_EQ(platform::WaitOne(worker, 5000), 0u) << "a presentation waited for the GUI";
    platform::CloseHandle(worker);
    EXPECT_EQ(accepted.load(), 5);
    EXPECT_EQ(view.presentedCount(), 5u);

    ASSERT_TRUE(WaitUntil([&] { return arrivals > 0; }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(arrivals, 1) << "one paint for the whole batch";
    EXPECT_EQ(view.grab().toImage().pixelColor(0, 0), QColor(50, 0, 0));
}

TEST(PictureView, AStalePictureIsDimmedUntilTheNextOne) {
    PictureView view;
    view.resize(1, 1);
    view.show();
    const std::vector<std::uint8_t> grey = {200, 200, 200};
    ASSERT_TRUE(view.Present(Of(grey, 1, 1, 3)));
    ASSERT_TRUE(WaitUntil([&] { return !view.PictureSize().isEmpty(); }, 2000));
    const int live = qGray(view.grab().toImage().pixel(0, 0));
    view.SetStale(true);
    const int stale = qGray(view.grab().toImage().pixel(0, 0));
    EXPECT_EQ(live, 200);
    EXPECT_LT(stale, live / 2);
    view.SetStale(false);
    EXPECT_EQ(qGray(view.grab().toImage().pixel(0, 0)), 200);
}

// A picture prepared in the buffer the view hands out is shown as it is; the
// next buffer handed out is never the one just presented, and 32-bit rows
// from elsewhere are copied.
TEST(PictureView, ShowsAPicturePreparedInItsOwnBuffer) {
    PictureView view;
    view.resize(3, 2);
    view.show();
    EXPECT_EQ(view.WriteBuffer(705, 1), nullptr);
    EXPECT_EQ(view.WriteBuffer(1, 577), nullptr);
    EXPECT_EQ(view.WriteBuffer(0, 1), nullptr);
    std::uint32_t* rows = view.WriteBuffer(3, 2);
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < 6; ++i) {
        rows[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40) << 16 | 0x7700u | 9u;
    }
    PresentedPicture own;
    own.pixels = reinterpret_cast<const std::uint8_t*>(rows);
    own.width = 3;
    own.height = 2;
    own.stride = 12;
    own.rgb32 = true;
    ASSERT_TRUE(view.Present(own));
    EXPECT_NE(view.WriteBuffer(3, 2), rows);
    ASSERT_TRUE(WaitUntil([&] { return !view.PictureSize().isEmpty(); }, 2000));
    QImage shown = view.grab().toImage();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown.pixelColor(i % 3, i / 3), QColor(i * 40, 0x77, 9)) << i;
    }

    // Rows of another buffer, with padding: copied, not taken as the view's own.
    std::vector<std::uint32_t> other = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0,
                                        0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0};
    PresentedPicture foreign = own;
    foreign.pixels = reinterpret_cast<const std::uint8_t*>(other.data());
    foreign.stride = 16;
    ASSERT_TRUE(view.Present(foreign));
    other.assign(other.size(), 0xFF123456u);
    ASSERT_TRUE(WaitUntil(
        [&] { return view.grab().toImage().pixelColor(0, 0) == QColor(0, 0, 255); }, 2000));
    shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 0), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(0, 1), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(2, 1), QColor(128, 128, 128));

    foreign.stride = 11;
    EXPECT_FALSE(view.Present(foreign)) << "stride shorter than a row of 32-bit pixels";
}

}  // namespace
}  // namespace travik::ui
