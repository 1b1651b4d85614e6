/*
 * Draws the skin's key glyphs and the lens mark on a QPainter from hand-placed vector shapes. Each
 * glyph is a function in a static name-to-function table that draws through a Pen, which maps a 16
 * x 16 design square centred on the target box to device coordinates. DrawGlyph picks the scale
 * from the box, sends "turbo-" names through DrawTurbo, and wraps the drawing in save/restore so
 * the caller's painter state is unchanged. Helper shapes such as triangles, magnifiers and
 * reticles are shared by several table entries.
 */
#include "glyphs.h"

#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "paint_kit.h"

namespace travik::skin {
namespace {

namespace pal = ui::palette;

// Each glyph is drawn in a 16 x 16 design square centred on the box; `s`
// scales it to the box.
struct Pen {
    // Every drawing call goes through this painter, so a Pen carries no painter state of its own.
    QPainter& p;
    QPointF c;
    qreal s;
    QColor colour;

    // Maps a design point to the device; for example, with s = 1.5 and centre (16, 12), design (4,
    // -2) becomes (22, 9).
    QPointF At(qreal x, qreal y) const { return c + QPointF(x * s, y * s); }
    void Stroke(qreal width) const {
        // The width grows with the scale but never falls below the design width, because the
        // factor is at least 1. At s = 0.8 the factor is 1, so a 1.5 stroke stays 1.5.
        p.setPen(QPen(colour, width * std::max<qreal>(1.0, s * 0.9), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    void Fill(QColor fill) const {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
    }
    void Line(qreal x1, qreal y1, qreal x2, qreal y2) const { p.drawLine(At(x1, y1), At(x2, y2)); }
    void Polygon(std::initializer_list<QPointF> points) const {
        QPolygonF poly;
        for (const QPointF& pt : points) {
            poly << At(pt.x(), pt.y());
        }
        p.drawPolygon(poly);
    }
    void Circle(qreal x, qreal y, qreal r) const { p.drawEllipse(At(x, y), r * s, r * s); }
};

void Triangle(const Pen& g, qreal cx, qreal cy, qreal size, int dir) {
    // dir: 0 right, 1 left, 2 up, 3 down; `size` is the length along dir.
    const qreal h = size, w = size * 1.15;
    switch (dir) {
        case 0:
            g.Polygon({{cx - h / 2, cy - w / 2}, {cx + h / 2, cy}, {cx - h / 2, cy + w / 2}});
            break;
        case 1:
            g.Polygon({{cx + h / 2, cy - w / 2}, {cx - h / 2, cy}, {cx + h / 2, cy + w / 2}});
            break;
        case 2:
            g.Polygon({{cx - w / 2, cy + h / 2}, {cx, cy - h / 2}, {cx + w / 2, cy + h / 2}});
            break;
        default:
            g.Polygon({{cx - w / 2, cy - h / 2}, {cx, cy + h / 2}, {cx + w / 2, cy - h / 2}});
            break;
    }
}

void ChainLink(const Pen& g, qreal dx) {
    g.p.save();
    g.p.translate(g.c);
    // The painter is turned 45 degrees counter-clockwise about the glyph centre, so dx moves the
    // link along that diagonal. Two links whose offsets are less than their half length apart
    // overlap into a chain.
    g.p.rotate(-45);
    QRectF link(QPointF((dx - 4.6) * g.s, -2.6 * g.s), QSizeF(9.2 * g.s, 5.2 * g.s));
    g.p.drawRoundedRect(link, 2.6 * g.s, 2.6 * g.s);
    g.p.restore();
}

void Magnifier(const Pen& g, qreal x, qreal y, int sign) {
    g.Stroke(1.5);
    g.Circle(x, y, 4.2);
    g.Line(x + 3.1, y + 3.1, x + 6.2, y + 6.2);
    // With sign 0 only the lens and handle are drawn; a positive sign adds a plus and a negative
    // sign a minus.
    if (sign == 0) {
        return;
    }
    g.Stroke(1.3);
    g.Line(x - 2, y, x + 2, y);
    if (sign > 0) {
        g.Line(x, y - 2, x, y + 2);
    }
}

void Reticle(const Pen& g, qreal x, qreal y) {
    g.Stroke(1.4);
    g.Circle(x, y, 3.6);
    // Four short ticks stand off the circle, leaving a gap between 3.6 and 4.6 units from the
    // centre.
    g.Line(x, y - 6.4, x, y - 4.6);
    g.Line(x, y + 4.6, x, y + 6.4);
    g.Line(x - 6.4, y, x - 4.6, y);
    g.Line(x + 4.6, y, x + 6.4, y);
}

// Zoom and focus keys: an icon and a letter side by side.
void IconAndLetter(const Pen& g, std::function<void(const Pen&, qreal, qreal)> icon,
                   const QString& letter) {
    // The icon sits left of centre at x -4.5 and the letter right of it at x 6. The letter's font
    // size follows the scale; for example, s = 1.5 gives round(13.5) = 14.
    icon(g, -4.5, 0);
    const QRawFont& font = Font(FontFace::CondensedBold, static_cast<int>(std::round(9 * g.s)));
    DrawText(g.p, font, letter, g.At(6, 0), g.colour);
}

void Quality(const Pen& g, int lit, State state) {
    // Unlit bars are drawn darker when the key is unavailable, so a disabled key reads as dimmer
    // overall.
    const QColor dim =
        state == State::Unavailable ? QColor(0x33, 0x39, 0x40) : QColor(0x4A, 0x52, 0x5C);
    const qreal heights[3] = {5, 9, 13};
    for (int i = 0; i < 3; ++i) {
        const qreal x = -5.5 + i * 4.5;
        g.Fill(i < lit ? g.colour : dim);
        // The bars share a bottom edge at y 6.5 and rise by their heights of 5, 9 and 13; the
        // first `lit` bars take the glyph colour.
        g.p.drawRoundedRect(
            QRectF(g.At(x - 1.6, 6.5 - heights[i]), QSizeF(3.2 * g.s, heights[i] * g.s)), 0.8 * g.s,
            0.8 * g.s);
    }
}

void Gear(const Pen& g) {
    QPainterPath gear;
    const int teeth = 8;
    const qreal rOut = 7.2, rIn = 5.3;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * 2 * M_PI / teeth;
        // Each tooth uses four points: two on the inner radius at 0.34 radians either side of the
        // tooth's angle, and two on the outer radius at 0.2 radians. This tapers the tooth, and
        // chaining all eight teeth into one path forms the rim.
        const qreal pts[4][2] = {
            {rIn, a - 0.34}, {rOut, a - 0.2}, {rOut, a + 0.2}, {rIn, a + 0.34}};
        for (int k = 0; k < 4; ++k) {
            const QPointF pt =
                g.At(pts[k][0] * std::cos(pts[k][1]), pts[k][0] * std::sin(pts[k][1]));
            if (i == 0 && k == 0) {
                gear.moveTo(pt);
            } else {
                gear.lineTo(pt);
            }
        }
    }
    gear.closeSubpath();
    gear.addEllipse(g.c, 2.4 * g.s, 2.4 * g.s);
    // The odd-even rule turns the added centre circle into a hole instead of filling it.
    gear.setFillRule(Qt::OddEvenFill);
    g.p.fillPath(gear, g.colour);
}

void Bell(const Pen& g) {
    QPainterPath bell;
    bell.moveTo(g.At(-5, 3.5));
    // Two mirrored cubic curves meet at the crown (0, -5.5) and flare out to the rim at y 3.5.
    bell.cubicTo(g.At(-3.5, 2), g.At(-4.5, -5.5), g.At(0, -5.5));
    bell.cubicTo(g.At(4.5, -5.5), g.At(3.5, 2), g.At(5, 3.5));
    bell.closeSubpath();
    g.p.fillPath(bell, g.colour);
    g.Fill(g.colour);
    // The clapper hangs below the rim and a small knob sits above the crown.
    g.Circle(0, 5, 1.4);
    g.Circle(0, -6, 0.9);
}

using GlyphFn = std::function<void(const Pen&, State)>;

const std::map<std::string, GlyphFn, std::less<>>& Glyphs() {
    // Built once on first use. The transparent comparator std::less<> lets find take a string_view
    // without building a std::string.
    static const std::map<std::string, GlyphFn, std::less<>> glyphs = {
        {"link",
         [](const Pen& g, State) {
             g.Stroke(1.6);
             ChainLink(g, -2.9);
             ChainLink(g, 2.9);
         }},
        {"link-off",
         [](const Pen& g, State) {
             g.Stroke(1.6);
             ChainLink(g, -4.6);
             ChainLink(g, 4.6);
             g.Stroke(1.2);
             g.Line(-1.5, -3.5, -0.6, -2.0);
             g.Line(1.5, 3.5, 0.6, 2.0);
         }},
        {"quality-high", [](const Pen& g, State s) { Quality(g, 3, s); }},
        {"quality-mid", [](const Pen& g, State s) { Quality(g, 2, s); }},
        {"quality-low", [](const Pen& g, State s) { Quality(g, 1, s); }},
        {"adjust",
         [](const Pen& g, State) {
             g.Stroke(1.5);
             g.Circle(0, 0, 6.2);
             QPainterPath half;
             half.moveTo(g.c);
             // Qt angles run counter-clockwise from three o'clock, so a 180-degree sweep from 90
             // fills the left half of the circle.
             half.arcTo(QRectF(g.At(-6.2, -6.2), QSizeF(12.4 * g.s, 12.4 * g.s)), 90, 180);
             half.closeSubpath();
             g.p.fillPath(half, g.colour);
         }},
        {"camera",
         [](const Pen& g, State) {
             g.Stroke(1.5);
             g.p.drawRoundedRect(QRectF(g.At(-7, -3.5), QSizeF(14 * g.s, 10 * g.s)), 2 * g.s,
                                 2 * g.s);
             g.Line(-3, -3.5, -2, -5.5);
             g.Line(-2, -5.5, 2, -5.5);
             g.Line(2, -5.5, 3, -3.5);
             g.Circle(0, 1.5, 2.8);
             g.Fill(g.colour);
             g.Circle(4.6, -1.2, 0.8);
         }},
        {"record",
         [](const Pen& g, State s) {
             // An unavailable key shows the mark in the plain glyph colour instead of red, and
             // hovering lightens it by 18%.
             QColor red = s == State::Unavailable ? g.colour : Qc(pal::kRecord);
             if (s == State::Over) {
                 red = red.lighter(118);
             }
             g.Fill(red);
             g.Circle(0, 0, 4.6);
         }},
        {"recording",
         [](const Pen& g, State s) {
             // Every state except Unavailable counts as live; only OnOver lightens the dot.
             const bool live = s != State::Unavailable;
             QColor red = live ? Qc(pal::kRecord) : g.colour;
             if (s == State::OnOver) {
                 red = red.lighter(118);
             }
             g.Fill(red);
             g.Circle(0, 0, 4.2);
             g.p.setPen(QPen(live ? Qc(pal::kRecord, 150) : g.colour, 1.4 * g.s));
             g.p.setBrush(Qt::NoBrush);
             g.Circle(0, 0, 7.0);
         }},
        {"gear", [](const Pen& g, State) { Gear(g); }},
        {"power",
         [](const Pen& g, State) {
             g.Stroke(1.7);
             // Open at the top, where the bar stands.
             g.p.drawArc(QRectF(g.At(-6, -5.2), QSizeF(12 * g.s, 12 * g.s)), 122 * 16, 296 * 16);
             g.Line(0, -7, 0, -0.5);
         }},
        {"minimize",
         [](const Pen& g, State) {
             g.Stroke(1.4);
             g.Line(-3.5, 3, 3.5, 3);
         }},
        {"fullscreen",
         [](const Pen& g, State) {
             g.Stroke(1.3);
             // `a` is the distance from the centre to each corner and `b` is the length of each
             // bracket leg.
             const qreal a = 3.8, b = 1.6;
             g.Line(-a, -a + b, -a, -a);
             g.Line(-a, -a, -a + b, -a);
             g.Line(a - b, -a, a, -a);
             g.Line(a, -a, a, -a + b);
             g.Line(-a, a - b, -a, a);
             g.Line(-a, a, -a + b, a);
             g.Line(a - b, a, a, a);
             g.Line(a, a, a, a - b);
         }},
        {"close",
         [](const Pen& g, State) {
             g.Stroke(1.4);
             g.Line(-3.2, -3.2, 3.2, 3.2);
             g.Line(-3.2, 3.2, 3.2, -3.2);
         }},
        {"help", [](const Pen& g,
                    State) { DrawText(g.p, Font(FontFace::Bold, 10), "?", g.At(0, 0), g.colour); }},
        {"panel-open",
         [](const Pen& g, State) {
             g.Stroke(2.0);
             // Screen y grows downward, so this chevron points down; panel-close draws the same
             // shape mirrored, pointing up.
             g.Line(-5, -2.5, 0, 2.5);
             g.Line(0, 2.5, 5, -2.5);
         }},
        {"panel-close",
         [](const Pen& g, State) {
             g.Stroke(2.0);
             g.Line(-5, 2.5, 0, -2.5);
             g.Line(0, -2.5, 5, 2.5);
         }},
        {"user",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             g.Circle(0, -3.5, 2.9);
             QPainterPath body;
             body.moveTo(g.At(-5.5, 6.5));
             body.cubicTo(g.At(-5.5, 0.5), g.At(5.5, 0.5), g.At(5.5, 6.5));
             body.closeSubpath();
             g.p.fillPath(body, g.colour);
         }},
        {"bell", [](const Pen& g, State) { Bell(g); }},
        {"zoom-tele",
         [](const Pen& g, State) {
             IconAndLetter(
                 g, [](const Pen& q, qreal x, qreal y) { Magnifier(q, x, y - 1, 1); }, "T");
         }},
        {"zoom-wide",
         [](const Pen& g, State) {
             IconAndLetter(
                 g, [](const Pen& q, qreal x, qreal y) { Magnifier(q, x, y - 1, -1); }, "W");
         }},
        {"focus-near",
         [](const Pen& g, State) {
             IconAndLetter(
                 g, [](const Pen& q, qreal x, qreal y) { Reticle(q, x, y); }, "N");
         }},
        {"focus-far",
         [](const Pen& g, State) {
             IconAndLetter(
                 g, [](const Pen& q, qreal x, qreal y) { Reticle(q, x, y); }, "F");
         }},
        {"zoom-max-tele",
         [](const Pen& g, State) {
             // The magnifier is moved further left than in IconAndLetter to make room for the
             // three-letter MAX label.
             Magnifier(g, -7, -1, 1);
             DrawText(g.p, Font(FontFace::CondensedBold, static_cast<int>(std::round(8 * g.s))),
                      "MAX", g.At(5.5, 0), g.colour);
         }},
        {"zoom-max-wide",
         [](const Pen& g, State) {
             Magnifier(g, -7, -1, -1);
             DrawText(g.p, Font(FontFace::CondensedBold, static_cast<int>(std::round(8 * g.s))),
                      "MAX", g.At(5.5, 0), g.colour);
         }},
        {"digital-zoom",
         [](const Pen& g, State) {
             IconAndLetter(
                 g, [](const Pen& q, qreal x, qreal y) { Magnifier(q, x, y - 1, 0); }, "D");
         }},
        {"stop",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             g.p.drawRoundedRect(QRectF(g.At(-3.6, -3.6), QSizeF(7.2 * g.s, 7.2 * g.s)), 0.8 * g.s,
                                 0.8 * g.s);
         }},
        {"stop-record",
         [](const Pen& g, State s) {
             g.Fill(g.colour);
             // The square is shifted left to leave room for the record dot on its right, and the
             // dot turns red unless the key is unavailable.
             g.p.drawRoundedRect(QRectF(g.At(-6, -3.4), QSizeF(6.8 * g.s, 6.8 * g.s)), 0.8 * g.s,
                                 0.8 * g.s);
             g.Fill(s == State::Unavailable ? g.colour : Qc(pal::kRecord));
             g.Circle(4.2, 0, 3.2);
         }},
        {"play",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             Triangle(g, 0.8, 0, 8, 0);
         }},
        {"pause",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             g.p.drawRect(QRectF(g.At(-3.8, -4), QSizeF(2.6 * g.s, 8 * g.s)));
             g.p.drawRect(QRectF(g.At(1.2, -4), QSizeF(2.6 * g.s, 8 * g.s)));
         }},
        {"rewind",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             // Both triangles of a pair point the same way with their centres 5.2 units apart,
             // which is less than their 5.6 length, so the two shapes overlap slightly.
             Triangle(g, -2.6, 0, 5.6, 1);
             Triangle(g, 2.6, 0, 5.6, 1);
         }},
        {"fast-forward",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             Triangle(g, -2.6, 0, 5.6, 0);
             Triangle(g, 2.6, 0, 5.6, 0);
         }},
        {"slow",
         [](const Pen& g, State) {
             // Play, with a bar: one step at a time.
             g.Fill(g.colour);
             // The triangle is moved left of centre so that it and the bar together stay centred.
             Triangle(g, -1.6, 0, 7, 0);
             g.p.drawRect(QRectF(g.At(3.2, -4), QSizeF(2.2 * g.s, 8 * g.s)));
         }},
        {"arrow-left",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             Triangle(g, 0, 0, 7, 1);
         }},
        {"arrow-right",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             Triangle(g, 0, 0, 7, 0);
         }},
        {"arrow-up",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             Triangle(g, 0, 0, 7, 2);
         }},
        {"arrow-down",
         [](const Pen& g, State) {
             g.Fill(g.colour);
             Triangle(g, 0, 0, 7, 3);
         }},
        {"copy",
         [](const Pen& g, State) {
             g.Stroke(1.3);
             g.p.drawRoundedRect(QRectF(g.At(-5.5, -6), QSizeF(8 * g.s, 9.5 * g.s)), 1.2 * g.s,
                                 1.2 * g.s);
             // The front page is filled with the painter's background colour so that it hides the
             // part of the back page it overlaps.
             QColor under = g.p.background().color();
             g.p.setBrush(under);
             g.p.drawRoundedRect(QRectF(g.At(-2, -2.5), QSizeF(8 * g.s, 9.5 * g.s)), 1.2 * g.s,
                                 1.2 * g.s);
         }},
    };
    return glyphs;
}

// The turbo variants: the same key with its mark doubled (arrows) or lit
// (zoom and focus), so that TURBO being on shows on the keys it speeds up.
bool DrawTurbo(QPainter& p, std::string_view name, const Pen& g, State state) {
    // Hovering uses a lighter blue than the accent colour.
    const QColor lit = state == State::Over ? QColor(0x8C, 0xCB, 0xFF) : Qc(pal::kAccent);
    // A second Pen with the same centre and scale but the accent colour, so every turbo mark is
    // drawn lit.
    const Pen accent{p, g.c, g.s, lit};
    accent.Fill(lit);
    // The arrow keys get a doubled triangle in place of their single glyph. Up and down pairs sit
    // further apart, 3.0 units from the centre, than left and right pairs.
    if (name == "arrow-left" || name == "arrow-right") {
        const int dir = name == "arrow-left" ? 1 : 0;
        Triangle(accent, -2.4, 0, 5.4, dir);
        Triangle(accent, 2.4, 0, 5.4, dir);
        return true;
    }
    if (name == "arrow-up" || name == "arrow-down") {
        const int dir = name == "arrow-up" ? 2 : 3;
        Triangle(accent, -3.0, 0, 5.4, dir);
        Triangle(accent, 3.0, 0, 5.4, dir);
        return true;
    }
    // Any other key draws its normal glyph in the accent colour. A name with no glyph returns
    // false so that DrawGlyph can report it as unknown.
    auto it = Glyphs().find(name);
    if (it == Glyphs().end()) {
        return false;
    }
    it->second(accent, state);
    return true;
}

}  // namespace

bool DrawGlyph(QPainter& p, std::string_view name, QRectF box, QColor colour, State state) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The 16-unit design square fits the shorter side of the box; for example, a 32 x 24 box gives
    // s = 1.5.
    const qreal s = std::min(box.width(), box.height()) / 16.0;
    const Pen g{p, box.center(), s, colour};
    bool known = true;
    // "turbo-" is six characters long, so substr(6) leaves the base glyph name.
    if (name.starts_with("turbo-")) {
        known = DrawTurbo(p, name.substr(6), g, state);
    } else if (auto it = Glyphs().find(name); it != Glyphs().end()) {
        it->second(g, state);
    } else {
        known = false;
    }
    // Restoring here undoes the pen, brush and antialiasing changes made by every glyph, whether
    // the name was known or not.
    p.restore();
    return known;
}

void DrawLensMark(QPainter& p, QPointF center, qreal radius, QColor ring, QColor pupil,
                  bool highlight) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The ring width follows the radius, at 22% of it, but is never thinner than 1.2.
    p.setPen(QPen(ring, std::max<qreal>(1.2, radius * 0.22)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(center, radius * 0.86, radius * 0.86);
    p.setPen(Qt::NoPen);
    p.setBrush(pupil);
    p.drawEllipse(center, radius * 0.42, radius * 0.42);
    if (!highlight) {
        p.restore();
        return;
    }
    // A small, mostly opaque white dot placed up and to the left of the centre.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(center + QPointF(-radius * 0.16, -radius * 0.16), radius * 0.12, radius * 0.12);
    p.restore();
}

}  // namespace travik::skin
