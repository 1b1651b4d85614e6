// The font families the program's texts are drawn in. DejaVu Sans draws the
// Latin scripts; Chinese, Japanese and Korean need a face of their own, and
// the one that matches the language: the same Han character has a different
// shape in Traditional Chinese, Japanese and Korean.
#pragma once

#include <QStringList>
#include <cstdint>

namespace travik::ui {

// "DejaVu Sans", then for a CJK language id the installed face of that
// language ("Noto Sans CJK JP" and the like, else any face that has the
// language's writing system). Families that are not installed are left out.
QStringList LanguageFontFamilies(std::uint16_t languageId);

}  // namespace travik::ui
