/*
 * Render turns one manifest entry into an opaque RGB32 image of the entry's size. It fills the
 * image with the surface colour, then does one of two things. For the whole-picture roles it hands
 * the image to a background painter; otherwise it opens a painter and draws a title button, a
 * status icon or a key. A key gets a corner radius, an inner box for its mark and a font size
 * chosen by its role, then its face, an optional lamp and finally its mark. A mark that starts
 * with "glyph:" is drawn as a glyph; any other mark is a caption fitted to the box. An unknown
 * glyph or a caption that does not fit throws RenderError carrying the entry's file name.
 */
#include "render.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "glyphs.h"
#include "paint_kit.h"

namespace travik::skin {
namespace {

namespace pal = ui::palette;

// rfind from position 0 only tests for the prefix. "glyph:" is six characters, which is why
// callers strip it with substr(6).
bool IsGlyph(const std::string& mark) {
    return mark.rfind("glyph:", 0) == 0;
}

// A caption or glyph centred in `box`.
void DrawMark(QPainter& p, const SkinEntry& e, QRectF box, QColor colour, int largestFont) {
    // The box is moved by an offset that depends on the state, before either kind of mark is
    // drawn.
    box.translate(MarkShift(e.state));
    if (IsGlyph(e.mark)) {
        // DrawGlyph returns false when it has no glyph of the name left after the "glyph:" prefix.
        if (!DrawGlyph(p, std::string_view(e.mark).substr(6), box, colour, e.state)) {
            throw RenderError("skin: " + e.file + ": no glyph " + e.mark);
        }
        return;
    }
    const QString text = QString::fromStdString(e.mark);
    // The caption is fitted to the box width with largestFont as the upper bound. fit.font is
    // dereferenced only after fits has been checked.
    const CaptionFit fit = FitCaption(text, box.width(), largestFont);
    if (!fit.fits) {
        throw RenderError("skin: " + e.file + ": caption \"" + e.mark + "\" does not fit");
    }
    p.setRenderHint(QPainter::TextAntialiasing, true);
    DrawText(p, *fit.font, text, box.center(), colour, fit.spacing);
}

void PaintTitleButton(QPainter& p, const SkinEntry& e, QRectF r) {
    // Only the Over state gets a filled rounded background with a white glyph. The close glyph's
    // background uses the record colour. In every other state the glyph is drawn in the dim text
    // colour with no background.
    const bool over = e.state == State::Over;
    QColor glyph = Qc(pal::kTextDim);
    if (over) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(e.mark == "glyph:close" ? Qc(pal::kRecord) : QColor(0x3A, 0x41, 0x4A));
        // The rectangle is inset half a pixel on each side so the antialiased edge of the 3-pixel
        // rounded corner stays inside the image.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        glyph = QColor(255, 255, 255);
    }
    // The mark is taken as a glyph name without checking for the "glyph:" prefix.
    if (!DrawGlyph(p, std::string_view(e.mark).substr(6), r, glyph, e.state)) {
        throw RenderError("skin: " + e.file + ": no glyph " + e.mark);
    }
}

// A small lamp along the bottom edge: lit for the "on" states.
void DrawLamp(QPainter& p, QRectF r, State state) {
    // The lamp is lit for On and OnOver. Every other state gets the grey lamp.
    const bool on = state == State::On || state == State::OnOver;
    // The lamp is at most 16 wide, 12 narrower than the key when that is less; a key 20 wide gets
    // 8. For a key 24 high the lamp spans rows 19 to 21, and the callers' one-pixel downward shift
    // moves it to 20 to 22.
    const qreal w = std::min<qreal>(16, r.width() - 12);
    QRectF lamp(r.center().x() - w / 2, r.bottom() - 5, w, 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Qc(pal::kAccent) : QColor(0x45, 0x4D, 0x57));
    p.drawRoundedRect(lamp, 1, 1);
}

void PaintKey(QPainter& p, const SkinEntry& e, QRectF r) {
    // These are the defaults for roles that do not set them. PanelRound keeps font 9, and
    // PanelToggle and DialogButton keep radius 3.5.
    qreal radius = 3.5;
    QRectF box;
    int font = 9;
    switch (e.role) {
        case Role::ToolButton:
            radius = 4;
            // A tool glyph is boxed 5 pixels in on every side. A caption is only 2 in
            // horizontally, leaving more width for text.
            box = r.adjusted(5, 5, -5, -5);
            font = 9;
            if (!IsGlyph(e.mark)) {
                box = r.adjusted(2, 5, -2, -5);
            }
            break;
        case Role::ChannelButton:
            radius = 4;
            // Channel and toggle boxes lose 7 pixels at the bottom, which keeps the mark clear of
            // the lamp DrawLamp puts there.
            box = r.adjusted(3, 4, -3, -7);
            font = 10;
            break;
        case Role::PanelToggle:
            box = r.adjusted(3, 3, -3, -7);
            font = 9;
            break;
        case Role::DialogButton:
            box = r.adjusted(4, 5, -4, -5);
            font = 10;
            break;
        case Role::PanelRound:
            // A radius of half the width, less 0.5, turns the face of a square key into a circle.
            radius = r.width() / 2 - 0.5;
            box = r.adjusted(8, 8, -8, -8);
            break;
        default:  // panel keys
            box = IsGlyph(e.mark) ? r.adjusted(3, 4, -3, -4) : r.adjusted(2, 4, -2, -4);
            // Marks of up to two characters get font 10; longer ones get 9.
            font = e.mark.size() <= 2 ? 10 : 9;
            break;
    }
    // The face is drawn first, then any lamp, then the mark, so the mark is never covered.
    DrawFace(p, r, e.state, e.face, radius);
    QColor colour = MarkColour(e.state, e.face);
    if (e.role == Role::ChannelButton) {
        // A channel button in the Normal state uses the dim text colour instead of MarkColour's
        // choice.
        if (e.state == State::Normal) {
            colour = Qc(pal::kTextDim);
        }
        DrawLamp(p, r.adjusted(0, 1, 0, 1), e.state);
    }
    if (e.role == Role::PanelToggle) {
        DrawLamp(p, r.adjusted(0, 1, 0, 1), e.state);
    }
    // The copy glyph fills its front page with the face colour.
    p.setBackground(e.face == Face::Light ? QColor(0xF6, 0xF7, 0xF9) : Qc(pal::kFace));
    DrawMark(p, e, box, colour, font);
}

void PaintStatusIcon(QPainter& p, const SkinEntry& e, QRectF r) {
    // The strip's own gradient at the icon's place (rows 2..18 of its 20).
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Stops at 0.1 and 0.9 of the LCD gradient match rows 2 and 18 of 20 (2/20 and 18/20), so the
    // icon blends with the strip around it.
    g.setColorAt(0, Mix(Qc(pal::kLcdTop), Qc(pal::kLcdBottom), 0.1));
    g.setColorAt(1, Mix(Qc(pal::kLcdTop), Qc(pal::kLcdBottom), 0.9));
    p.fillRect(r, g);
    // The bell is inked in the record colour and every other icon in the LCD ink. The mark is
    // taken as a glyph without checking its prefix.
    const QColor ink = e.mark == "glyph:bell" ? Qc(pal::kRecord) : Qc(pal::kLcdInk);
    if (!DrawGlyph(p, std::string_view(e.mark).substr(6), r.adjusted(0, 1, 0, -1), ink, e.state)) {
        throw RenderError("skin: " + e.file + ": no glyph " + e.mark);
    }
}

}  // namespace

QImage Render(const SkinEntry& e) {
    // RGB32 has no alpha channel, so every pixel is opaque once filled.
    QImage image(e.width, e.height, QImage::Format_RGB32);
    image.fill(SurfaceColour(e.role, e.face));
    // A fixed resolution keeps the written files identical run to run.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const QRectF r(0, 0, e.width, e.height);
    // These roles are painted by the background functions straight onto the image and returned
    // before any painter is opened here.
    switch (e.role) {
        case Role::Background:
            PaintLayoutBackground(image, e.layout, e.extended);
            return image;
        case Role::StatusStrip:
            PaintStatusStrip(image);
            return image;
        case Role::LoginBackground:
            PaintLoginBackground(image);
            return image;
        case Role::Logo:
            PaintLogo(image);
            return image;
        case Role::AppIcon:
            PaintApplicationIcon(image);
            return image;
        case Role::FolderTree:
            PaintFolderTree(image);
            return image;
        default:
            break;
    }
    QPainter p(&image);
    switch (e.role) {
        case Role::TitleButton:
            PaintTitleButton(p, e, r);
            break;
        case Role::StatusIcon:
            PaintStatusIcon(p, e, r);
            break;
        default:
            // Every role not handled above, including the named key roles, is drawn as a key.
            PaintKey(p, e, r);
            break;
    }
    return image;
}

}  // namespace travik::skin
