// The colours of the skin. The skin generator paints the bitmaps with them and
// the few widgets drawn in code (progress dialog, message boxes) use the same
// values, so that both look like one program. No Qt here: the generator and
// the widgets both include it.
#pragma once

#include <cstdint>

namespace travik::ui::palette {

struct Rgb {
    std::uint8_t r, g, b;
    constexpr std::uint32_t Argb() const {
        return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }
};

// Surfaces.
inline constexpr Rgb kTitleArea{0x14, 0x17, 0x1B};
inline constexpr Rgb kBody{0x1F, 0x23, 0x29};
inline constexpr Rgb kBodyLight{0x25, 0x2A, 0x31};   // top of the body's gradient
inline constexpr Rgb kPanelPlate{0x19, 0x1C, 0x21};  // below the picture: panel keys sit here
inline constexpr Rgb kPictureWell{0x0B, 0x0D, 0x10};
inline constexpr Rgb kEdgeLight{0x3A, 0x41, 0x4A};  // window rim and separators
inline constexpr Rgb kEdgeDark{0x0E, 0x10, 0x13};

// Button faces.
inline constexpr Rgb kFace{0x2D, 0x33, 0x3B};
inline constexpr Rgb kFaceHighlight{0x3A, 0x41, 0x4A};
inline constexpr Rgb kFaceShade{0x15, 0x19, 0x1D};
inline constexpr Rgb kFaceOver{0x37, 0x3E, 0x48};
inline constexpr Rgb kFaceHeld{0x22, 0x26, 0x2C};
inline constexpr Rgb kFaceUnavailable{0x24, 0x29, 0x2F};

// Marks.
inline constexpr Rgb kText{0xE6, 0xE8, 0xEB};
inline constexpr Rgb kTextDim{0x9A, 0xA3, 0xAD};
inline constexpr Rgb kGlyphUnavailable{0x5C, 0x65, 0x70};
inline constexpr Rgb kAccent{0x3D, 0xA5, 0xFF};
inline constexpr Rgb kAccentDark{0x1F, 0x6F, 0xC0};
inline constexpr Rgb kRecord{0xE5, 0x48, 0x4D};
inline constexpr Rgb kOk{0x46, 0xA7, 0x58};

// The light form card of the login dialog (black labels sit on it).
inline constexpr Rgb kCardTop{0xE9, 0xEC, 0xF0};
inline constexpr Rgb kCardBottom{0xD9, 0xDE, 0xE4};
inline constexpr Rgb kCardEdge{0xB4, 0xBC, 0xC6};
inline constexpr Rgb kCardText{0x00, 0x00, 0x00};

// The status strip: a pale LCD (the program writes black text on it).
inline constexpr Rgb kLcdTop{0xC9, 0xD4, 0xC5};
inline constexpr Rgb kLcdBottom{0xB7, 0xC3, 0xB2};
inline constexpr Rgb kLcdShadow{0x8E, 0x99, 0x8A};
inline constexpr Rgb kLcdInk{0x22, 0x2A, 0x22};

}  // namespace travik::ui::palette
