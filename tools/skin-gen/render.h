// Draws one manifest entry.
#pragma once

#include <QImage>
#include <stdexcept>

#include "manifest.h"

namespace travik::skin {

struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The entry's picture at its size, 32-bit opaque. Throws RenderError for a
// mark the generator cannot draw or a caption that does not fit.
QImage Render(const SkinEntry& entry);

// Window and dialog backgrounds (backgrounds.cpp).
void PaintLayoutBackground(QImage& image, int layout, bool extended);
void PaintStatusStrip(QImage& image);
void PaintLoginBackground(QImage& image);
void PaintLogo(QImage& image);
void PaintApplicationIcon(QImage& image);
void PaintFolderTree(QImage& image);

}  // namespace travik::skin
