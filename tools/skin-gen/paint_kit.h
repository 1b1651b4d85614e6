// Drawing helpers of the skin generator: colours, fonts loaded from their
// files (never by family name, so the output does not depend on what the
// machine's font matching picks), text placement and button faces.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <string>

#include "manifest.h"
#include "widgets/skin_palette.h"

namespace travik::skin {

inline QColor Qc(ui::palette::Rgb c, int alpha = 255) {
    return QColor(c.r, c.g, c.b, alpha);
}
QColor Mix(QColor a, QColor b, qreal t);  // t = 0 gives a

enum class FontFace { CondensedBold, Bold, Regular };

// Loads the DejaVu files from `directory`; false (with the missing file in
// `missing`) when one cannot be read.
bool LoadFonts(const std::string& directory, std::string& missing);
const QRawFont& Font(FontFace face, int pixelSize);

qreal TextWidth(const QRawFont& font, const QString& text, qreal spacing = 0);
// Draws `text` with its cap height centred on `center`.
void DrawText(QPainter& p, const QRawFont& font, const QString& text, QPointF center, QColor color,
              qreal spacing = 0);
// Left-aligned at `left`, caps centred on `centerY`.
void DrawTextAt(QPainter& p, const QRawFont& font, const QString& text, qreal left, qreal centerY,
                QColor color, qreal spacing = 0);
// A caption's font and tracking: the largest condensed-bold size from
// `largest` down to 8 pixels that fits `width`, then 8 pixels set a little
// tighter; `fits` is false when even that is too wide.
struct CaptionFit {
    const QRawFont* font;
    qreal spacing;
    bool fits;
};
CaptionFit FitCaption(const QString& text, qreal width, int largest);

// The colour under a button of this role: its corners show it.
QColor SurfaceColour(Role role, Face face);

// A button face over `r` (the whole image), in the state's look.
void DrawFace(QPainter& p, QRectF r, State state, Face face, qreal radius);
// The colour of a glyph or caption on that face.
QColor MarkColour(State state, Face face);
// Held faces shift their mark one pixel down and right.
QPointF MarkShift(State state);

}  // namespace travik::skin
