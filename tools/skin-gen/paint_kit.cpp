/*
 * Holds the shared painting tools of the generator. LoadFonts must run first: it reads each DejaVu
 * file's bytes into a static map, and Font builds cached raw fonts from those bytes at each face
 * and pixel size. The text helpers measure strings from glyph advances and place glyph runs on
 * whole-pixel baselines. FitCaption chooses a font size on top of them. For buttons, SurfaceColour
 * gives the colour behind the corners, DrawFace paints the face, and MarkColour and MarkShift say
 * how to place the caption or glyph on it.
 */
#include "paint_kit.h"

#include <QFile>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <utility>

namespace travik::skin {
namespace {

namespace pal = ui::palette;

// Links each face to the file it is read from, inside the directory given to LoadFonts.
struct FontFile {
    FontFace face;
    const char* file;
};
constexpr FontFile kFontFiles[] = {
    {FontFace::CondensedBold, "DejaVuSansCondensed-Bold.ttf"},
    {FontFace::Bold, "DejaVuSans-Bold.ttf"},
    {FontFace::Regular, "DejaVuSans.ttf"},
};

// A function-local static, so it exists before first use. Its operator[] inserts an empty array
// for a face that was never loaded.
std::map<FontFace, QByteArray>& FontData() {
    static std::map<FontFace, QByteArray> data;
    return data;
}

// Positions each glyph at the pen, then moves the pen by the glyph's advance plus the spacing.
// With advances of 6 and 7, spacing −0.4 and a start at x 10, the positions are 10 and 15.6.
QGlyphRun Run(const QRawFont& font, const QString& text, qreal spacing, QPointF baseline) {
    QList<quint32> glyphs = font.glyphIndexesForString(text);
    QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    QPointF pen = baseline;
    for (const QPointF& advance : advances) {
        positions.append(pen);
        pen += QPointF(advance.x() + spacing, 0);
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

}  // namespace

// Rounds each channel half up and returns an opaque colour, since alpha is not mixed. Mixing red 0
// and red 255 at t 0.5 gives 127.5 + 0.5, which is 128.
QColor Mix(QColor a, QColor b, qreal t) {
    auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Each file is first opened as a size-10 raw font to prove it parses, and only then are its bytes
// read. The loop stops at the first bad file, and faces read before it stay in the map.
bool LoadFonts(const std::string& directory, std::string& missing) {
    for (const auto& f : kFontFiles) {
        QRawFont probe(QString::fromStdString(directory + "/" + f.file), 10);
        if (!probe.isValid()) {
            missing = directory + "/" + f.file;
            return false;
        }
        QFile file(QString::fromStdString(directory + "/" + f.file));
        file.open(QIODevice::ReadOnly);
        FontData()[f.face] = file.readAll();
    }
    return true;
}

// Entries are built once per face and size and are never removed. Returned references and
// pointers, such as those in CaptionFit, stay valid for the whole run.
const QRawFont& Font(FontFace face, int pixelSize) {
    static std::map<std::pair<FontFace, int>, QRawFont> cache;
    auto key = std::pair(face, pixelSize);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Vertical hinting only: crisp baselines at small sizes, and the same
        // pixels wherever the generator runs with this font file.
        it = cache.emplace(key, QRawFont(FontData()[face], pixelSize, QFont::PreferVerticalHinting))
                 .first;
    }
    return it->second;
}

// Spacing is added between glyphs only, so n glyphs get n − 1 gaps. Advances of 5, 6 and 5 with
// spacing −0.4 give 16 − 0.8, which is 15.2. Empty text gives 0.
qreal TextWidth(const QRawFont& font, const QString& text, qreal spacing) {
    qreal width = 0;
    const auto advances = font.advancesForGlyphIndexes(font.glyphIndexesForString(text));
    for (const QPointF& a : advances) {
        width += a.x();
    }
    return width + spacing * std::max<qsizetype>(0, advances.size() - 1);
}

void DrawTextAt(QPainter& p, const QRawFont& font, const QString& text, qreal left, qreal centerY,
                QColor color, qreal spacing) {
    // Baselines on whole pixels keep the hinted stems sharp.
    const qreal baseline = std::round(centerY + font.capHeight() / 2);
    p.save();
    p.setPen(color);
    // The run already holds absolute positions, so it is drawn at the origin.
    p.drawGlyphRun(QPointF(0, 0), Run(font, text, spacing, QPointF(std::round(left), baseline)));
    p.restore();
}

void DrawText(QPainter& p, const QRawFont& font, const QString& text, QPointF center, QColor color,
              qreal spacing) {
    DrawTextAt(p, font, text, center.x() - TextWidth(font, text, spacing) / 2, center.y(), color,
               spacing);
}

// Tries each size from the largest down to 8 and takes the first whose natural width fits. If
// largest is below 8, the loop is skipped and the tight 8-pixel setting is used straight away.
CaptionFit FitCaption(const QString& text, qreal width, int largest) {
    for (int size = largest; size >= 8; --size) {
        const QRawFont& font = Font(FontFace::CondensedBold, size);
        if (TextWidth(font, text) <= width) {
            return {&font, 0, true};
        }
    }
    // Below 8 pixels the captions stop being readable: tighten instead.
    const QRawFont& font = Font(FontFace::CondensedBold, 8);
    constexpr qreal kTight = -0.4;
    return {&font, kTight, TextWidth(font, text, kTight) <= width};
}

QColor SurfaceColour(Role role, Face face) {
    switch (role) {
        case Role::TitleButton:
            return Qc(pal::kTitleArea);
        case Role::PanelKey:
        case Role::PanelToggle:
        case Role::PanelRound:
            return Qc(pal::kPanelPlate);
        case Role::StatusIcon:
            return Qc(pal::kLcdTop);
        case Role::DialogButton:
            // The light dialog face sits on the card, 85% of the way from its top colour to its
            // bottom colour.
            return face == Face::Light ? Mix(Qc(pal::kCardTop), Qc(pal::kCardBottom), 0.85)
                                       : Qc(pal::kBody);
        default:
            return Qc(pal::kBody);
    }
}

// An unavailable state overrides every face. Otherwise a primary face always shows white. A dark
// face that is on shows the accent, or a lighter blue when hovered.
QColor MarkColour(State state, Face face) {
    if (state == State::Unavailable) {
        return Qc(pal::kGlyphUnavailable);
    }
    const bool over = state == State::Over || state == State::OnOver;
    switch (face) {
        case Face::Primary:
            return QColor(255, 255, 255);
        case Face::Light:
            return over ? Qc(pal::kAccentDark) : QColor(0x1F, 0x23, 0x29);
        case Face::Dark:
            break;
    }
    if (state == State::On || state == State::OnOver) {
        return over ? QColor(0x8C, 0xCB, 0xFF) : Qc(pal::kAccent);
    }
    return over ? Qc(pal::kAccent) : Qc(pal::kText);
}

QPointF MarkShift(State state) {
    return state == State::Held ? QPointF(1, 1) : QPointF(0, 0);
}

void DrawFace(QPainter& p, QRectF r, State state, Face face, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The 0.5 inset puts a one-pixel outline on pixel centres. The inner rectangle lies one pixel
    // inside it, for the highlight and the glow.
    const QRectF outer = r.adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF inner = r.adjusted(1.5, 1.5, -1.5, -1.5);

    QColor top, bottom, outline, highlight;
    switch (face) {
        case Face::Primary:
            top = QColor(0x4C, 0xAE, 0xFF);
            bottom = Qc(pal::kAccentDark);
            outline = QColor(0x12, 0x3F, 0x6E);
            highlight = QColor(0x8C, 0xCB, 0xFF);
            break;
        case Face::Light:
            top = QColor(0xFF, 0xFF, 0xFF);
            bottom = QColor(0xEC, 0xEF, 0xF2);
            outline = QColor(0x9A, 0xA4, 0xAF);
            highlight = QColor(0xFF, 0xFF, 0xFF);
            break;
        case Face::Dark:
            top = QColor(0x35, 0x3C, 0x45);
            bottom = QColor(0x29, 0x2F, 0x37);
            outline = QColor(0x0F, 0x12, 0x15);
            highlight = Qc(pal::kFaceHighlight);
            break;
    }
    const bool over = state == State::Over || state == State::OnOver;
    if (over) {
        // Hovering lightens dark and primary faces by 14% but leaves light faces unchanged. A
        // light face shows hover only by its accent outline.
        top = top.lighter(face == Face::Light ? 100 : 114);
        bottom = bottom.lighter(face == Face::Light ? 100 : 114);
        if (face == Face::Light) {
            outline = Qc(pal::kAccentDark);
        }
        if (face == Face::Dark) {
            outline = QColor(0x0B, 0x3A, 0x66);
        }
    }
    // A held face reverses its gradient and darkens both ends, so it looks pressed in.
    if (state == State::Held) {
        std::swap(top, bottom);
        top = top.darker(125);
        bottom = bottom.darker(118);
    }

    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);
    // An unavailable face is a flat fill with a fixed outline. It returns early, with no gradient,
    // highlight or glow.
    if (state == State::Unavailable) {
        p.fillPath(shape, Qc(pal::kFaceUnavailable));
        p.setPen(QPen(QColor(0x1A, 0x1E, 0x23), 1));
        p.drawPath(shape);
        p.restore();
        return;
    }
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);

    if (state == State::Held) {
        // Inner shadow along the top and left edges.
        p.setClipPath(shape);
        p.setPen(QPen(QColor(0, 0, 0, 110), 2));
        p.drawLine(QPointF(outer.left(), outer.top() + 1), QPointF(outer.right(), outer.top() + 1));
        p.drawLine(QPointF(outer.left() + 1, outer.top()),
                   QPointF(outer.left() + 1, outer.bottom()));
        p.setClipping(false);
    } else {
        // Top highlight, one pixel inside the outline.
        QPainterPath hl;
        // The highlight stops short of the corners by the radius less one pixel, so it stays on
        // the flat top edge.
        hl.moveTo(inner.left() + radius - 1, inner.top());
        hl.lineTo(inner.right() - radius + 1, inner.top());
        p.setPen(QPen(highlight, 1));
        p.drawPath(hl);
    }
    if (state == State::On || state == State::OnOver) {
        // A lit key: a faint accent glow inside the outline.
        p.setPen(QPen(Qc(pal::kAccent, 90), 1));
        p.drawRoundedRect(inner, radius - 1, radius - 1);
    }
    // The outline is drawn last so that it lies over the fill, highlight and glow.
    p.setPen(QPen(outline, 1));
    p.drawPath(shape);
    p.restore();
}

}  // namespace travik::skin
