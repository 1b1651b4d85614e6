// Draws one manifest entry.
#pragma once

#include <QImage>
#include <stdexcept>

#include "manifest.h"

namespace travik::skin {

struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The entry's picture at its size times `scale` (1, or 2 for screens at
// twice the density, drawn with the same coordinates), 32-bit opaque. Throws
// RenderError for a mark the generator cannot draw or a caption that does not
// fit.
QImage Render(const SkinEntry& entry, int scale = 1);

// The file name of an entry's picture at `scale`: "link.bmp", "link@2x.bmp".
std::string ScaledFileName(const std::string& file, int scale);

// Window and dialog backgrounds (backgrounds.cpp).
void PaintLayoutBackground(QImage& image, int layout, bool extended);
void PaintStatusStrip(QImage& image);
void PaintLoginBackground(QImage& image);
void PaintLogo(QImage& image);
void PaintApplicationIcon(QImage& image);
void PaintFolderTree(QImage& image);

// The desktop's icon of the program (or of the player and its files) at
// `side` pixels, transparent around the rounded tile.
QImage DesktopIcon(int side, bool player);

}  // namespace travik::skin
