// Loading the skin: bitmaps by name from the "BMP" folder beside the program,
// so that a user re-skins it by replacing files.
#pragma once

#include <QImage>
#include <QString>
#include <string_view>

namespace travik::ui {

// The full path of a skin bitmap. `name` is a bare file name ("ch1.bmp") or
// a name as the string table gives it ("BMP\login_ok.bmp").
QString SkinFile(std::string_view name);

// The bitmap, or a null image when it is missing or unreadable.
QImage LoadSkinImage(std::string_view name);

// For drawing on the screens of this desktop: where they are scaled, the
// twice-as-large "name@2x.bmp" beside the file when there is one, marked as
// twice the density (so it paints at the plain file's size, sharp); else the
// file itself. Null when neither loads. Decoded once (SkinImageCache).
QImage LoadImageForScreen(const QString& path);
// The same, decoded each time (the cache's own decoder).
QImage DecodeImageForScreen(const QString& path);
QImage LoadSkinImageForScreen(std::string_view name);

}  // namespace travik::ui
