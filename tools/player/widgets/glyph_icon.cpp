/*
 * Draws each transport glyph as filled vector shapes on a transparent 48-pixel square, and bundles
 * three colourings of it into one QIcon, one per icon mode, so Qt picks the colour from the
 * button's state. Triangle builds the arrow heads most glyphs share; Draw combines them with bars
 * or, for the folder, an outline.
 */
#include "glyph_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace travik::player {
namespace {

constexpr int kSize = 48;  // drawn large, shown at 20 px: crisp at 200 % too

// The triangle spans left to right between y 12 and 36, with its tip on the vertical centre at 24;
// pointsRight puts the tip at `right`, otherwise at `left`. E.g. Triangle(15, 37, true) runs
// (15,12) to (37,24) to (15,36).
QPainterPath Triangle(qreal left, qreal right, bool pointsRight) {
    QPainterPath path;
    const qreal top = 12, bottom = 36;
    if (pointsRight) {
        path.moveTo(left, top);
        path.lineTo(right, kSize / 2.0);
        path.lineTo(left, bottom);
    } else {
        path.moveTo(right, top);
        path.lineTo(left, kSize / 2.0);
        path.lineTo(right, bottom);
    }
    path.closeSubpath();
    return path;
}

QPixmap Draw(Glyph glyph, const QColor& colour) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Coordinates are in the 48-pixel square; step and file glyphs pair triangles with thin bars
    // set just past them, e.g. kStepForward's bar starts at 31, one past its triangle's tip at 30.
    switch (glyph) {
        case Glyph::kPlay:
            p.drawPath(Triangle(15, 37, true));
            break;
        case Glyph::kReverse:
            p.drawPath(Triangle(11, 33, false));
            break;
        case Glyph::kPause:
            p.drawRoundedRect(QRectF(13, 12, 8, 24), 2, 2);
            p.drawRoundedRect(QRectF(27, 12, 8, 24), 2, 2);
            break;
        case Glyph::kStepForward:
            p.drawPath(Triangle(12, 30, true));
            p.drawRect(QRectF(31, 12, 5, 24));
            break;
        case Glyph::kStepBack:
            p.drawRect(QRectF(12, 12, 5, 24));
            p.drawPath(Triangle(18, 36, false));
            break;
        case Glyph::kNextFile:
            p.drawPath(Triangle(6, 22, true));
            p.drawPath(Triangle(21, 37, true));
            p.drawRect(QRectF(38, 12, 4, 24));
            break;
        case Glyph::kPreviousFile:
            p.drawRect(QRectF(6, 12, 4, 24));
            p.drawPath(Triangle(11, 27, false));
            p.drawPath(Triangle(26, 42, false));
            break;
        case Glyph::kOpen: {
            QPainterPath folder;
            folder.moveTo(7, 14);
            folder.lineTo(19, 14);
            folder.lineTo(23, 18);
            folder.lineTo(41, 18);
            folder.lineTo(41, 36);
            folder.lineTo(7, 36);
            folder.closeSubpath();
            // The folder is outlined, not filled: the brush is cleared and a round-capped pen
            // takes the colour instead.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(folder);
            break;
        }
    }
    return pixmap;
}

}  // namespace

QIcon GlyphIcon(Glyph glyph) {
    QIcon icon;
    // Normal, Active and Disabled each get a pixmap of their own; Qt draws the Active one while
    // the user interacts with the button and the Disabled one when it is disabled.
    icon.addPixmap(Draw(glyph, QColor("#E6E8EB")), QIcon::Normal);
    icon.addPixmap(Draw(glyph, QColor("#3DA5FF")), QIcon::Active);
    icon.addPixmap(Draw(glyph, QColor("#5C6570")), QIcon::Disabled);
    return icon;
}

}  // namespace travik::player
