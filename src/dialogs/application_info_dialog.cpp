/*
 * Shows the program's version over the login dialog's skin images in a frameless rounded window
 * with one OK button. The window is centred on its screen when shown and can be moved by dragging.
 * The constructor loads the background and logo once. paintEvent draws them, or a flat palette
 * colour when the background is missing, and then the version text. The mouse handlers pass drags
 * to a WindowMover.
 */
#include "dialogs/application_info_dialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "dialogs/dialog_widgets.h"
#include "platform/trace.h"
#include "resources/string_ids.h"
#include "widgets/rounded_window.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/skin_palette.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

constexpr int kCorner = 10;
// The viewer's help button and its tool tip have this number too.
constexpr std::uint32_t kApplicationInfoText = 8203;
constexpr QRect kLogoRect{12, 38, ui::kLogoSize.width, ui::kLogoSize.height};
constexpr QPoint kVersionAt{160, 50};
// The OK slot is 49 x 25 at 250, 200; the button takes its image's size
// (images are copied 1:1), centred in the slot.
constexpr int kOkSlotX = 250, kOkSlotWidth = 49, kOkY = 200;
constexpr int kOkWidth = 36, kOkHeight = 25;

}  // namespace

CApplicationInfoDialog::CApplicationInfoDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(LoadText(kApplicationInfoText));
    setFixedSize(ui::kLoginDialogSize.width, ui::kLoginDialogSize.height);
    ui::MakeRoundedWindow(*this, kCorner);

    background_ = ui::LoadSkinImage(ui::kLoginBackground);
    logo_ = ui::LoadSkinImage(ui::kLogo);
    if (background_.isNull() || logo_.isNull()) {
        // Drawn plain then, but the version and the way out stay.
        TRACE("CApplicationInfoDialog: the skin's background or logo cannot be loaded\n");
    }

    auto* ok = new ui::CVtxButton(this);
    ok->setObjectName(QString::number(kIdOk));
    // With integer division, (49 − 36) / 2 = 6, so the button sits at x 256.
    ok->setGeometry(kOkSlotX + (kOkSlotWidth - kOkWidth) / 2, kOkY, kOkWidth, kOkHeight);
    const auto file = [](std::uint32_t id) { return ui::SkinFile(LoadText(id).toStdString()); };
    const std::uint32_t first = msg::kLoginButtonBitmapsFirst;  // OK's three images
    // Three consecutive text ids, starting at kLoginButtonBitmapsFirst, name the three image
    // files.
    ok->LoadButtonBitmap(file(first), file(first + 1), file(first + 2), ui::CVtxButton::kStylePush);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

QString CApplicationInfoDialog::VersionText() const {
    return QStringLiteral("Version : %1").arg(QLatin1String(kApplicationVersion));
}

void CApplicationInfoDialog::paintEvent(QPaintEvent*) {
    namespace pal = ui::palette;
    QPainter p(this);
    ui::BeginShapedPaint(p, *this);
    if (background_.isNull()) {
        p.fillRect(rect(), QColor(pal::kBody.r, pal::kBody.g, pal::kBody.b));
    } else {
        p.drawImage(rect(), background_);
    }
    if (!logo_.isNull()) {
        p.drawImage(kLogoRect, logo_);
    }
    QFont font = this->font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    // The palette's text colour is used on the plain fill, and black on the skin image.
    p.setPen(background_.isNull() ? QColor(pal::kText.r, pal::kText.g, pal::kText.b)
                                  : QColor(Qt::black));
    // drawText takes a baseline point, so adding the ascent puts the text's top at kVersionAt.
    p.drawText(kVersionAt + QPoint(0, QFontMetrics(font).ascent()), VersionText());
}

void CApplicationInfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // screen() can be null, and then the dialog stays where it was placed.
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void CApplicationInfoDialog::mousePressEvent(QMouseEvent* event) {
    mover_.Press(*this, *event);
}

void CApplicationInfoDialog::mouseMoveEvent(QMouseEvent* event) {
    mover_.Move(*this, *event);
}

void CApplicationInfoDialog::mouseReleaseEvent(QMouseEvent*) {
    mover_.Release();
}

void RunApplicationInfo(QWidget* parent) {
    CApplicationInfoDialog dialog(parent);
    dialog.exec();
}

}  // namespace travik::dialogs
