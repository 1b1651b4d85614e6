// Window and dialog backgrounds, the status strip, the logo, the program's
// icon and the folder tree's pictures.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "glyphs.h"
#include "paint_kit.h"
#include "render.h"
#include "rules/layout_geometry.h"
#include "widgets/skin_names.h"

namespace travik::skin {
namespace {

namespace pal = ui::palette;

// The image's size in drawing units: a 2x picture is drawn with the same
// coordinates as the 1x one.
qreal Width(const QImage& image) {
    return image.deviceIndependentSize().width();
}
qreal Height(const QImage& image) {
    return image.deviceIndependentSize().height();
}

// The height of the dark title area of the viewer window.
constexpr int kTitleAreaHeight = 29;

void Wordmark(QPainter& p, QPointF origin, qreal lensRadius, int fontSize) {
    DrawLensMark(p, origin + QPointF(lensRadius, 0), lensRadius, Qc(pal::kAccent),
                 QColor(0x0B, 0x2A, 0x4A));
    DrawTextAt(p, Font(FontFace::Bold, fontSize), "TRAVIK", origin.x() + lensRadius * 2 + 6,
               origin.y(), Qc(pal::kText), 1.6);
}

// The window rim: a 1-pixel line along the rounded edge the window's region
// cuts (corner ellipses of `corner` pixels).
void Rim(QPainter& p, QRectF r, qreal corner) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x3A, 0x41, 0x4A), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), corner / 2, corner / 2);
    p.restore();
}

void HorizontalRule(QPainter& p, qreal y, qreal left, qreal right) {
    p.setPen(QPen(Qc(pal::kEdgeDark), 1));
    p.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
    p.setPen(QPen(QColor(0x2C, 0x32, 0x3A), 1));
    p.drawLine(QPointF(left, y + 1.5), QPointF(right, y + 1.5));
}

}  // namespace

void PaintLayoutBackground(QImage& image, int layout, bool extended) {
    const auto& g = ui::kLayouts[layout];
    const QRectF all(0, 0, Width(image), Height(image));
    QPainter p(&image);

    // Body, lighter at the top.
    QLinearGradient body(0, 0, 0, Height(image));
    body.setColorAt(0, Qc(pal::kBodyLight));
    body.setColorAt(0.25, Qc(pal::kBody));
    body.setColorAt(1, Qc(pal::kBody));
    p.fillRect(all, body);

    // Title area with the wordmark; the program writes "IP:n" in cyan and
    // places the title buttons on it.
    p.fillRect(QRectF(0, 0, Width(image), kTitleAreaHeight), Qc(pal::kTitleArea));
    HorizontalRule(p, kTitleAreaHeight, 0, Width(image));
    Wordmark(p, QPointF(12, 14.5), 6.5, 11);

    // Below the picture: the plate the remote panel's keys sit on.
    const qreal plateTop = g.picture.bottom + 2;
    p.fillRect(QRectF(0, plateTop, Width(image), Height(image) - plateTop), Qc(pal::kPanelPlate));
    HorizontalRule(p, plateTop - 1, 1, Width(image) - 1);
    if (extended && ui::IsVga(layout)) {
        // A faint line under the keys: the panel's lower edge around the
        // close button (the QVGA panels have keys beside the button).
        const auto& close = g.closePanel;
        p.setPen(QPen(QColor(0x23, 0x28, 0x2F), 1));
        const qreal y = close.top + close.Height() / 2.0 + 0.5;
        p.drawLine(QPointF(16, y), QPointF(close.left - 8, y));
        p.drawLine(QPointF(close.right + 8, y), QPointF(Width(image) - 16, y));
    }

    // The picture well, dark so that the picture stands out; the program
    // draws the sunken frame around it.
    const QRectF picture(g.picture.left, g.picture.top, g.picture.Width(), g.picture.Height());
    p.fillRect(picture.adjusted(-2, -2, 2, 2), Qc(pal::kEdgeDark));
    p.fillRect(picture, Qc(pal::kPictureWell));
    const qreal markRadius = ui::IsVga(layout) ? 34 : 20;
    DrawLensMark(p, picture.center(), markRadius, QColor(0x17, 0x1B, 0x20),
                 QColor(0x12, 0x15, 0x19), false);

    // Behind the status strip (stretched over it by the program).
    const auto& s = g.statusStrip;
    p.fillRect(QRectF(s.left - 1, s.top - 1, s.Width() + 2, s.Height() + 2), Qc(pal::kEdgeDark));

    Rim(p, all, 15);
}

void PaintStatusStrip(QImage& image) {
    QPainter p(&image);
    const QRectF r(0, 0, Width(image), Height(image));
    QLinearGradient lcd(r.topLeft(), r.bottomLeft());
    lcd.setColorAt(0, Qc(pal::kLcdTop));
    lcd.setColorAt(1, Qc(pal::kLcdBottom));
    p.fillRect(r, lcd);
    // Sunk into the body: shadow along the top and left, light below.
    p.setPen(QPen(Qc(pal::kLcdShadow), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(r.width(), 0.5));
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, r.height()));
    p.setPen(QPen(QColor(0xD8, 0xE1, 0xD5), 1));
    p.drawLine(QPointF(1, r.height() - 0.5), QPointF(r.width(), r.height() - 0.5));
    p.drawLine(QPointF(r.width() - 0.5, 1), QPointF(r.width() - 0.5, r.height()));
}

void PaintLoginBackground(QImage& image) {
    QPainter p(&image);
    const QRectF all(0, 0, Width(image), Height(image));
    QLinearGradient body(0, 0, 0, Height(image));
    body.setColorAt(0, Qc(pal::kBodyLight));
    body.setColorAt(1, Qc(pal::kBody));
    p.fillRect(all, body);

    // Header with the wordmark.
    p.fillRect(QRectF(0, 0, Width(image), 31), Qc(pal::kTitleArea));
    HorizontalRule(p, 31, 0, Width(image));
    Wordmark(p, QPointF(14, 16), 7, 12);

    // The light card behind the labels (drawn in black by the dialog at
    // x 26) and the edits (x 126..275).
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card(12.5, 35.5, Width(image) - 25, 157);
    QLinearGradient light(card.topLeft(), card.bottomLeft());
    light.setColorAt(0, Qc(pal::kCardTop));
    light.setColorAt(1, Qc(pal::kCardBottom));
    QPainterPath shape;
    shape.addRoundedRect(card, 5, 5);
    p.fillPath(shape, light);
    p.setPen(QPen(Qc(pal::kCardEdge), 1));
    p.drawPath(shape);
    p.setPen(QPen(QColor(0x0E, 0x10, 0x13, 160), 1));
    p.drawLine(QPointF(card.left() + 5, card.bottom() + 1),
               QPointF(card.right() - 5, card.bottom() + 1));
    // A rule between the label column and the edits.
    p.setPen(QPen(QColor(0xC5, 0xCC, 0xD4), 1));
    p.drawLine(QPointF(119.5, card.top() + 8), QPointF(119.5, card.bottom() - 8));

    Rim(p, all, 10);
}

void PaintLogo(QImage& image) {
    QPainter p(&image);
    const QRectF r(0, 0, Width(image), Height(image));
    QLinearGradient tile(r.topLeft(), r.bottomLeft());
    tile.setColorAt(0, QColor(0x2A, 0x30, 0x38));
    tile.setColorAt(1, QColor(0x17, 0x1A, 0x1F));
    p.fillRect(r, tile);
    p.setPen(QPen(Qc(pal::kEdgeLight), 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    DrawLensMark(p, QPointF(r.center().x(), 31), 19, Qc(pal::kAccent), QColor(0x0B, 0x2A, 0x4A));
    DrawText(p, Font(FontFace::Bold, 9), "TRAVIK", QPointF(r.center().x() + 1, 62), Qc(pal::kText),
             1.2);
}

namespace {

// The icon's tile and lens drawn on its 32-pixel grid; `player` replaces the
// lens with a play mark (the record player and its files).
void DrawIcon(QPainter& p, bool player) {
    const QRectF r(0, 0, ui::kApplicationIconSize.width, ui::kApplicationIconSize.height);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient tile(r.topLeft(), r.bottomLeft());
    tile.setColorAt(0, QColor(0x2F, 0x36, 0x3F));
    tile.setColorAt(1, QColor(0x16, 0x19, 0x1E));
    QPainterPath shape;
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(shape, tile);
    p.setPen(QPen(Qc(pal::kEdgeLight), 1));
    p.drawPath(shape);
    if (!player) {
        DrawLensMark(p, r.center(), 11, Qc(pal::kAccent), QColor(0x0B, 0x2A, 0x4A));
        return;
    }
    QPainterPath play;
    play.moveTo(11.5, 8);
    play.lineTo(24, 16);
    play.lineTo(11.5, 24);
    play.closeSubpath();
    p.fillPath(play, Qc(pal::kAccent));
}

}  // namespace

void PaintApplicationIcon(QImage& image) {
    QPainter p(&image);
    DrawIcon(p, false);
}

QImage DesktopIcon(int side, bool player) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(qreal(side) / ui::kApplicationIconSize.width,
            qreal(side) / ui::kApplicationIconSize.height);
    DrawIcon(p, player);
    return image;
}

void PaintFolderTree(QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    image.fill(Qt::white);
    const qreal side = ui::kFolderTreeImageSide;
    const QColor ink(0x3A, 0x41, 0x4A);
    const QColor folder(0xE8, 0xB6, 0x4C), folderDark(0xB9, 0x8A, 0x2A);
    const QColor drive(0xB8, 0xC0, 0xCA), accent = Qc(pal::kAccent);
    auto cell = [&](int i) { return QRectF(i * side, 0, side, side); };
    auto folderShape = [&](QRectF c, bool open) {
        QPainterPath back;
        back.addRoundedRect(QRectF(c.left() + 1.5, c.top() + 3.5, 14, 10), 1.2, 1.2);
        p.fillPath(back, folderDark);
        p.fillRect(QRectF(c.left() + 1.5, c.top() + 2.5, 6, 2), folderDark);
        QPainterPath front;
        if (open) {
            front.moveTo(c.left() + 3.5, c.top() + 6.5);
            front.lineTo(c.left() + 16, c.top() + 6.5);
            front.lineTo(c.left() + 14, c.top() + 13.5);
            front.lineTo(c.left() + 1.5, c.top() + 13.5);
            front.closeSubpath();
        } else {
            front.addRoundedRect(QRectF(c.left() + 1.5, c.top() + 5.5, 14, 8), 1.2, 1.2);
        }
        p.fillPath(front, folder);
    };
    auto driveBox = [&](QRectF c, QColor light) {
        QPainterPath box;
        box.addRoundedRect(QRectF(c.left() + 1.5, c.top() + 5.5, 14, 7), 1.5, 1.5);
        p.fillPath(box, drive);
        p.setPen(QPen(ink, 1));
        p.drawPath(box);
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawEllipse(QPointF(c.left() + 12.5, c.top() + 9), 1.2, 1.2);
    };
    folderShape(cell(0), false);
    folderShape(cell(1), true);
    {  // removable: a stick
        const QRectF c = cell(2);
        p.fillRect(QRectF(c.left() + 5.5, c.top() + 1.5, 6, 4), drive);
        QPainterPath body;
        body.addRoundedRect(QRectF(c.left() + 4.5, c.top() + 5.5, 8, 10), 1.5, 1.5);
        p.fillPath(body, accent);
    }
    driveBox(cell(3), Qc(pal::kOk));
    {  // network drive: a disk on a cable
        const QRectF c = cell(4);
        driveBox(c.translated(0, -3), accent);
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(c.center().x(), c.top() + 10), QPointF(c.center().x(), c.top() + 15));
        p.drawLine(QPointF(c.left() + 3, c.top() + 15), QPointF(c.right() - 3, c.top() + 15));
    }
    {  // CD-ROM
        const QRectF c = cell(5);
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xD7, 0xDD, 0xE4));
        p.drawEllipse(c.center(), 6.5, 6.5);
        p.setBrush(Qt::white);
        p.drawEllipse(c.center(), 1.8, 1.8);
    }
    {  // RAM disk: a chip
        const QRectF c = cell(6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x8B, 0x57));
        p.drawRoundedRect(QRectF(c.left() + 1.5, c.top() + 5.5, 14, 6), 1, 1);
        p.setBrush(folderDark);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(c.left() + 3 + i * 3, c.top() + 11.5, 1.5, 2.5));
        }
    }
    {  // the network: a globe
        const QRectF c = cell(7);
        p.setPen(QPen(accent, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c.center(), 6.5, 6.5);
        p.drawEllipse(c.center(), 2.8, 6.5);
        p.drawLine(QPointF(c.left() + 2, c.center().y()), QPointF(c.right() - 2, c.center().y()));
    }
    {  // a server: a tower
        const QRectF c = cell(8);
        QPainterPath tower;
        tower.addRoundedRect(QRectF(c.left() + 4.5, c.top() + 1.5, 8, 14), 1.2, 1.2);
        p.fillPath(tower, drive);
        p.setPen(QPen(ink, 1));
        p.drawPath(tower);
        p.drawLine(QPointF(c.left() + 6.5, c.top() + 5), QPointF(c.left() + 10.5, c.top() + 5));
        p.drawLine(QPointF(c.left() + 6.5, c.top() + 8), QPointF(c.left() + 10.5, c.top() + 8));
    }
    {  // a share: a folder on a cable
        const QRectF c = cell(9);
        folderShape(c.translated(0, -2), false);
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(c.center().x(), c.top() + 11.5),
                   QPointF(c.center().x(), c.top() + 15.5));
        p.drawLine(QPointF(c.left() + 3, c.top() + 15.5), QPointF(c.right() - 3, c.top() + 15.5));
    }
    {  // home: a house
        const QRectF c = cell(10);
        QPainterPath house;
        house.moveTo(c.left() + 8.5, c.top() + 1.5);
        house.lineTo(c.left() + 16, c.top() + 8.5);
        house.lineTo(c.left() + 14, c.top() + 8.5);
        house.lineTo(c.left() + 14, c.top() + 15.5);
        house.lineTo(c.left() + 3, c.top() + 15.5);
        house.lineTo(c.left() + 3, c.top() + 8.5);
        house.lineTo(c.left() + 1, c.top() + 8.5);
        house.closeSubpath();
        p.fillPath(house, accent);
        p.fillRect(QRectF(c.left() + 7, c.top() + 10.5, 3, 5), Qt::white);
    }
}

}  // namespace travik::skin
