// The line icons of the skin: simple shapes with 1.5-2 pixel strokes, drawn
// centred in a box.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <string_view>

#include "manifest.h"

namespace travik::skin {

// Draws glyph `name` (without the "glyph:" prefix) centred in `box`. False
// for an unknown name.
bool DrawGlyph(QPainter& p, std::string_view name, QRectF box, QColor colour, State state);

// The program's mark: a lens (a ring around a pupil, with a highlight unless
// it is a watermark).
void DrawLensMark(QPainter& p, QPointF center, qreal radius, QColor ring, QColor pupil,
                  bool highlight = true);

}  // namespace travik::skin
