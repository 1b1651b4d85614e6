/*
 * For every layout in the layout table, this pastes generated bitmaps onto a background and saves
 * the result as PNG pictures in the output directory. Each layout gets one compact picture with
 * the panel closed, plus one picture per panel style from 1 upward that has the extended
 * background, the title, channel, tool and close keys, and the slots that style has. Each bitmap
 * is read from the bitmap directory by file name and scaled into its rectangle from the layout
 * geometry. The function returns false at the first output directory or picture it cannot write.
 */
#include "preview.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "rules/layout_geometry.h"
#include "rules/panel_layout.h"
#include "widgets/skin_names.h"

namespace travik::skin {
namespace {

// The path is `dir + "/" + name`. A file that is missing or unreadable gives a null QImage instead
// of an error, so it is not reported here.
QImage Load(const std::string& dir, const std::string& name) {
    return QImage(QString::fromStdString(dir + "/" + name));
}

// drawImage with a target QRect scales the loaded bitmap to the rectangle's width and height,
// whatever the bitmap's own size.
void Blit(QPainter& p, const std::string& dir, const std::string& name, const ui::PixelRect& r) {
    p.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), Load(dir, name));
}

}  // namespace

bool WritePreviews(const std::string& dir, const std::string& out) {
    // mkpath also succeeds when the directory already exists. If it fails, nothing is written.
    if (!QDir().mkpath(QString::fromStdString(out))) {
        return false;
    }
    for (int layout = 0; layout < ui::kLayoutCount; ++layout) {
        // The geometry of this layout, indexed 0 to kLayoutCount-1. Its rectangles place every key
        // below.
        const auto& g = ui::kLayouts[layout];
        {  // compact, the panel closed
            // The background is the canvas. Keys are drawn over it in call order, so later ones
            // lie on top.
            QImage image = Load(dir, ui::CompactBackgroundName(layout));
            QPainter p(&image);
            Blit(p, dir, ui::StatusStripName(layout), g.statusStrip);
            Blit(p, dir, ui::OpenPanelName(layout, false), g.openPanel);
            // The painter is ended before the save, so all drawing has reached the image.
            p.end();
            // For out "pv" and prefix "x" the file is "pv/x_compact.png".
            if (!image.save(QString("%1/%2_compact.png")
                                .arg(QString::fromStdString(out))
                                .arg(QString::fromUtf8(g.prefix.data(), g.prefix.size())))) {
                return false;
            }
        }
        // Style 0 gets no extended picture; only styles 1 to kPanelStyleCount-1 are drawn.
        for (int style = 1; style < ui::kPanelStyleCount; ++style) {
            QImage image = Load(dir, ui::ExtendedBackgroundName(layout));
            QPainter p(&image);
            Blit(p, dir, ui::StatusStripName(layout), g.statusStrip);
            for (int i = 0; i < 3; ++i) {
                Blit(p, dir, std::string(ui::kTitleButtons[i].normal), g.titleButtons.At(i));
            }
            // The first channel button shows its enable image and the second its disable image.
            for (int i = 0; i < 2; ++i) {
                const auto& c = ui::kChannelButtons[i];
                Blit(p, dir, std::string(i == 0 ? c.enable : c.disable), g.channelButtons.At(i));
            }
            for (int i = 0; i < ui::kToolButtonCount; ++i) {
                Blit(p, dir, std::string(ui::kToolButtons[i].images[0]), g.tools.At(i));
            }
            Blit(p, dir, ui::ClosePanelName(layout, false), g.closePanel);
            for (const auto& slot : ui::kPanelSlots) {
                // A slot that SlotPresent rules out for this style is left off, showing the
                // background beneath.
                if (!ui::SlotPresent(style, slot.slot)) {
                    continue;
                }
                Blit(p, dir, ui::SlotImageName(slot, layout, ui::SlotImage::Normal),
                     ui::SlotRect(slot, layout));
            }
            p.end();
            // The style is zero-padded to two digits, so style 3 becomes "x_style03.png".
            const QString name = QString("%1/%2_style%3.png")
                                     .arg(QString::fromStdString(out))
                                     .arg(QString::fromUtf8(g.prefix.data(), g.prefix.size()))
                                     .arg(style, 2, 10, QChar('0'));
            if (!image.save(name)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace travik::skin
