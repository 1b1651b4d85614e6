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

}  // namespace travik::ui
