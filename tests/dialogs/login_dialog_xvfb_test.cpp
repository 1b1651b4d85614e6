// The login dialog, the progress dialog and a message box on a real X server
// (Xvfb): the rounded corners are cut out of the window, the generated skin
// shows at chosen points, the captions are drawn. Each test saves its
// screenshots for a person to look at; assertions check chosen regions only,
// never whole images (fonts differ between machines).
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "dialogs/login_dialog.h"
#include "dialogs/progress_dialog.h"
#include "ui/support/ui_fixture.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

using test::SaveScreenshot;
using test::WaitUntil;

const QColor kBackdrop(255, 0, 255);

// What the screen shows over `r` (global coordinates).
QImage Screen(const QRect& r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool Near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Luminance range inside `r`: a caption is light strokes on a face.
int Contrast(const QImage& image, const QRect& r) {
    int lo = 255, hi = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const int l = qGray(image.pixel(x, y));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    }
    return hi - lo;
}

class LoginDialogOnScreen : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "run under xvfb-run -a";
        // A loud backdrop behind the dialog shows through whatever its
        // window region cuts away.
        ASSERT_TRUE(test::ShowBackdrop(backdrop, kBackdrop, QSize(400, 320)));

        dialog = std::make_unique<RDlgLgoin>();
        dialog->SetFields({"admin", "", "127.0.0.1", 8080});
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Xvfb has no window manager to activate it (tool tips need that).
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTest::qWait(200);  // let the X server draw it
    }
    QRect Frame() const { return QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()); }
    ui::CVtxButton* Button(int id) {
        return dialog->findChild<ui::CVtxButton*>(QString::number(id));
    }

    QWidget backdrop;
    std::unique_ptr<RDlgLgoin> dialog;
};

TEST_F(LoginDialogOnScreen, TheRoundedCornersAreOutsideTheWindow) {
    const QImage shot = Screen(Frame());
    SaveScreenshot(shot, "login-dialog");
    const int w = shot.width(), h = shot.height();
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        EXPECT_EQ(shot.pixelColor(corner), kBackdrop) << corner.x() << "," << corner.y();
    }
    for (QPoint inside : {QPoint(5, 5), QPoint(w - 6, 5), QPoint(5, h - 6), QPoint(w - 6, h - 6),
                          QPoint(w / 2, 0), QPoint(0, h / 2)}) {
        EXPECT_NE(shot.pixelColor(inside), kBackdrop) << inside.x() << "," << inside.y();
    }
}

TEST_F(LoginDialogOnScreen, ShowsTheGeneratedBackgroundAndDrawnCaptions) {
    const QImage shot = Screen(Frame());
    SaveScreenshot(shot, "login-dialog-captions");
    const QImage skin = ui::LoadSkinImage(ui::kLoginBackground);
    ASSERT_FALSE(skin.isNull());
    // Header, the card below the labels, the strip below the buttons.
    for (QPoint p :
         {QPoint(150, 8), QPoint(290, 20), QPoint(60, 189), QPoint(100, 232), QPoint(150, 196)}) {
        EXPECT_TRUE(Near(shot.pixelColor(p), skin.pixelColor(p)))
            << p.x() << "," << p.y() << ": " << shot.pixelColor(p).name().toStdString()
            << " against the skin's " << skin.pixelColor(p).name().toStdString();
    }
    // Button captions: strokes on the face.
    for (QRect caption : {QRect(31, 204, 28, 17), QRect(87, 204, 54, 17), QRect(169, 204, 54, 17),
                          QRect(168, 165, 75, 17)}) {
        EXPECT_GT(Contrast(shot, caption), 100) << caption.x() << "," << caption.y();
    }
    // The labels: black on the light card.
    for (int top : {45, 85, 125, 165}) {
        const QRect label(26, top, 60, 12);
        EXPECT_GT(Contrast(shot, label), 150) << top;
        EXPECT_LT(qGray(shot.pixel(label.center().x(), top - 3)), 255);
    }
    // The edits hold the fields.
    EXPECT_GT(Contrast(shot, QRect(130, 46, 40, 12)), 150) << "user name";
}

TEST_F(LoginDialogOnScreen, APressOnTheBodyDragsTheWindow) {
    // Without a window manager (Xvfb) the window system's move is refused
    // and the dialog follows the mouse itself.
    const QPoint before = dialog->pos();
    const QPoint grip(150, 20), delta(40, 30);
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + delta),
                     QPointF(dialog->mapToGlobal(grip + delta)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(dialog.get(), &move);
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, grip + delta);
    EXPECT_TRUE(WaitUntil([&] { return dialog->pos() == before + delta; }, 2000))
        << dialog->pos().x() << "," << dialog->pos().y();
}

// The login buttons are push buttons (style 2): no hover image, and the held
// image the string table gives them is their normal one. The screenshots show
// how they look; the tool tip is the window system's own.
TEST_F(LoginDialogOnScreen, PointerOverTheButtonsAndTheToolTip) {
    auto pointTo = [&](int id, QPoint at) {
        QCursor::setPos(Button(id)->mapToGlobal(at));
        QTest::qWait(150);
    };
    pointTo(RDlgLgoin::kIdOk, QPoint(18, 12));
    SaveScreenshot(Screen(Frame()), "login-dialog-pointer-on-ok");

    pointTo(RDlgLgoin::kIdSearch, QPoint(30, 12));
    QTest::mousePress(Button(RDlgLgoin::kIdSearch), Qt::LeftButton, {}, QPoint(30, 12));
    QTest::qWait(100);
    SaveScreenshot(Screen(Frame()), "login-dialog-held-search");
    EXPECT_TRUE(Button(RDlgLgoin::kIdSearch)->isDown());
    QTest::mouseRelease(Button(RDlgLgoin::kIdSearch), Qt::LeftButton, {}, QPoint(200, 200));

    pointTo(RDlgLgoin::kIdCopyProgram, QPoint(10, 10));
    pointTo(RDlgLgoin::kIdCopyProgram, QPoint(12, 12));
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }, 4000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Backup Program"));
    QTest::qWait(150);
    SaveScreenshot(Screen(Frame().adjusted(0, 0, 120, 60)), "login-dialog-tooltip");
}

TEST_F(LoginDialogOnScreen, TheWrongPortMessageBoxAndTheProgressDialog) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Travik"),
                    QStringLiteral("Port number is wrong"), QMessageBox::Ok, dialog.get());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::qWait(150);
    SaveScreenshot(Screen(box.frameGeometry()), "message-box");
    box.accept();

    dialog->hide();  // the progress dialog's corners show the backdrop
    LoginProgressDialog progress;
    int ticks = 0;
    QImage shot;
    progress.Run([&] {
        progress.SetText(QStringLiteral("Connecting") + QString(ticks % 11 + 1, '.'));
        if (++ticks == 6) {
            shot = Screen(QRect(progress.mapToGlobal(QPoint(0, 0)), progress.size()));
        }
        return ticks < 7;
    });
    ASSERT_FALSE(shot.isNull());
    SaveScreenshot(shot, "progress-dialog");
    EXPECT_EQ(shot.pixelColor(0, 0), kBackdrop) << "rounded like the login dialog";
    EXPECT_GT(Contrast(shot, QRect(20, 18, 100, 18)), 100) << "the text is drawn";
}

}  // namespace
}  // namespace travik::dialogs
