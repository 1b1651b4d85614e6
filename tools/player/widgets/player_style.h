// The player's look: a dark Fusion palette and a few style rules in the
// colours of the viewer's skin, so that both read as one product.
#pragma once

#include <cstdint>
#include <string>

class QApplication;

namespace travik::player {

void ApplyPlayerStyle(QApplication& app);

// The viewer's language for `languageId` from the tables in `folder` (English
// when there is none), and the font that draws its script. Returns the
// language id in use.
std::uint16_t ApplyPlayerLanguage(std::uint16_t languageId, const std::string& folder);

}  // namespace travik::player
