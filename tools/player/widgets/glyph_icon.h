// Transport icons drawn in the skin's colours (the toolkit's own media icons
// are dark grey and vanish on the dark buttons): light glyphs, muted when
// the button is unavailable.
#pragma once

#include <QIcon>

namespace travik::player {

enum class Glyph {
    kPlay,
    kPause,
    kReverse,
    kStepBack,
    kStepForward,
    kPreviousFile,
    kNextFile,
    kOpen
};

QIcon GlyphIcon(Glyph glyph);

}  // namespace travik::player
