/*
 * Paints the shared frame of skinned dialogs: a vertical body gradient, a title band kTitleHeight
 * high with two lines under it, the lens mark and an elided bold title, then each rectangle in
 * cards_ as a rounded gradient panel with a shadow line, and finally a one-pixel rim. SetTitle
 * repaints only the title band, while AddCard and SetCards repaint the whole dialog. The rounded
 * window shape is set at construction and reapplied on each resize, and mouse events on the body
 * drag the window through mover_.
 */
#include "dialogs/skinned_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "widgets/rounded_window.h"
#include "widgets/skin_palette.h"

namespace travik::dialogs {
namespace {

namespace pal = ui::palette;

QColor Colour(pal::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// The lens of the wordmark: an accent ring with a dark pupil.
void DrawLensMark(QPainter& p, QPointF centre) {
    // A ring of radius 6 drawn with a 1.8-pixel accent pen, then a filled accent dot of radius 1.4
    // offset 1.6 up and left of the centre.
    p.setPen(QPen(Colour(pal::kAccent), 1.8));
    p.setBrush(QColor(0x0B, 0x2A, 0x4A));
    p.drawEllipse(centre, 6.0, 6.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(pal::kAccent));
    p.drawEllipse(centre + QPointF(-1.6, -1.6), 1.4, 1.4);
}

}  // namespace

SkinnedDialog::SkinnedDialog(QWidget* parent, QSize size) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(size);
    ui::MakeRoundedWindow(*this, kCorner);
}

void SkinnedDialog::SetTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title);
    update(0, 0, width(), kTitleHeight);
}

void SkinnedDialog::AddCard(const QRect& rect) {
    cards_.push_back(rect);
    update();
}

void SkinnedDialog::SetCards(std::vector<QRect> cards) {
    cards_ = std::move(cards);
    update();
}

void SkinnedDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ui::BeginShapedPaint(p, *this);
    const QRectF all = rect();
    QLinearGradient body(0, 0, 0, height());
    body.setColorAt(0, Colour(pal::kBodyLight));
    body.setColorAt(1, Colour(pal::kBody));
    p.fillRect(all, body);

    p.fillRect(QRectF(0, 0, width(), kTitleHeight), Colour(pal::kTitleArea));
    p.setPen(Colour(pal::kEdgeDark));
    // These two lines under the band are drawn before antialiasing is turned on below.
    p.drawLine(QPointF(0, kTitleHeight + 0.5), QPointF(width(), kTitleHeight + 0.5));
    p.setPen(QColor(0x2C, 0x32, 0x3A));
    p.drawLine(QPointF(0, kTitleHeight + 1.5), QPointF(width(), kTitleHeight + 1.5));

    p.setRenderHint(QPainter::Antialiasing, true);
    DrawLensMark(p, QPointF(20.5, 16));
    QFont font = this->font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Colour(pal::kText));
    // The title starts at x 34, right of the lens mark centred at 20.5, and is elided to width() -
    // 44, so a long title ends in an ellipsis.
    p.drawText(QRect(34, 0, width() - 44, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(title_, Qt::ElideRight, width() - 44));

    p.setBrush(Qt::NoBrush);
    for (const QRect& card : cards_) {
        // The half-pixel inset keeps the one-pixel edge inside the card; the shadow line lies one
        // pixel below the card's bottom, inset 5 at each end to clear the rounded corners.
        const QRectF r = QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient light(r.topLeft(), r.bottomLeft());
        light.setColorAt(0, Colour(pal::kCardTop));
        light.setColorAt(1, Colour(pal::kCardBottom));
        QPainterPath shape;
        shape.addRoundedRect(r, 5, 5);
        p.fillPath(shape, light);
        p.setPen(QPen(Colour(pal::kCardEdge), 1));
        p.drawPath(shape);
        p.setPen(QPen(QColor(0x0E, 0x10, 0x13, 160), 1));
        p.drawLine(QPointF(r.left() + 5, r.bottom() + 1), QPointF(r.right() - 5, r.bottom() + 1));
    }

    // The rim, as the login dialog's background has it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour(pal::kEdgeLight), 1));
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), kCorner / 2.0, kCorner / 2.0);
}

void SkinnedDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ui::ReshapeRoundedWindow(*this, kCorner);
}

void SkinnedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Over the window that opened it, or in the middle of the screen.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (over && over->isVisible()) {
        move(over->frameGeometry().center() - rect().center());
    } else if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void SkinnedDialog::mousePressEvent(QMouseEvent* event) {
    mover_.Press(*this, *event);
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent* event) {
    mover_.Move(*this, *event);
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent*) {
    mover_.Release();
}

}  // namespace travik::dialogs
