// The four fixed layouts of the viewer window (NTSC/PAL, VGA/QVGA): window,
// picture, status strip and button positions in client pixels, and the
// bitmaps drawn behind them. Shared by the skin generator, which draws the
// backgrounds at exactly these sizes, and the window. No Qt here.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace travik::ui {

struct PixelRect {
    int left, top, right, bottom;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool Contains(int x, int y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr bool Intersects(const PixelRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct ButtonRow {
    int firstX, y, width, height;
    int gap = 0;  // between neighbours
    constexpr PixelRect At(int index) const {
        const int x = firstX + index * (width + gap);
        return {x, y, x + width, y + height};
    }
};

struct LayoutGeometry {
    std::string_view prefix;  // of the layout's own bitmap files
    PixelRect compactWindow;
    PixelRect extendedWindow;
    PixelRect compactBackground;
    PixelRect picture;
    PixelRect statusStrip;
    ButtonRow tools;  // 1001, 1122, 1123, 1124, 1049, 1047, 1048; power one width left
    PixelRect openPanel;
    PixelRect closePanel;
    ButtonRow titleButtons;  // 8200, 8201, 8202
    ButtonRow channelButtons;
    int ipTextX, ipTextY;
    PixelRect onlineUserIcon;  // in the status strip
};

inline constexpr int kLayoutCount = 4;
inline constexpr int kToolButtonCount = 7;

inline constexpr std::array<LayoutGeometry, kLayoutCount> kLayouts = {{
    {"N_VGA",
     {0, 0, 722, 608},
     {0, 0, 722, 680},
     {0, 0, 722, 608},
     {8, 84, 712, 564},
     {6, 63, 714, 83},
     {532, 34, 26, 26},
     {345, 571, 377, 603},
     {345, 643, 377, 675},
     {663, 8, 13, 13, 4},
     {8, 32, 35, 28},
     592,
     7,
     {685, 65, 698, 81}},
    {"N_QVGA",
     {0, 0, 370, 366},
     {0, 0, 370, 461},
     {0, 0, 370, 366},
     {8, 84, 360, 324},
     {6, 63, 362, 83},
     {180, 35, 26, 26},
     {166, 329, 198, 361},
     {166, 424, 198, 456},
     {311, 8, 13, 13, 4},
     {8, 32, 35, 28},
     240,
     7,
     {333, 65, 346, 81}},
    {"P_VGA",
     {0, 0, 722, 705},
     {0, 0, 722, 776},
     {0, 0, 722, 705},
     {8, 84, 712, 660},
     {6, 63, 714, 83},
     {532, 34, 26, 26},
     {345, 668, 377, 700},
     {345, 740, 377, 772},
     {663, 8, 13, 13, 4},
     {8, 32, 35, 28},
     560,
     7,
     {685, 65, 698, 81}},
    {"P_QVGA",
     {0, 0, 370, 414},
     {0, 0, 370, 509},
     {0, 0, 370, 414},
     {8, 84, 360, 372},
     {6, 63, 362, 83},
     {180, 35, 26, 26},
     {166, 377, 198, 409},
     {166, 472, 198, 504},
     {311, 8, 13, 13, 4},
     {8, 32, 35, 28},
     240,
     7,
     {333, 65, 346, 81}},
}};

constexpr bool IsVga(int layout) {
    return layout == 0 || layout == 2;
}

// Backgrounds and status strips, stretched onto their rectangles.
inline std::string CompactBackgroundName(int layout) {
    return std::string(kLayouts[layout].prefix) + "_BG.bmp";
}
inline std::string ExtendedBackgroundName(int layout) {
    return std::string(kLayouts[layout].prefix) + "_BG_EX.bmp";
}
inline std::string StatusStripName(int layout) {
    return IsVga(layout) ? "VGA_Status_Bar.bmp" : "StatusBar.bmp";
}

// The open-panel (8192) and close-panel (8193) buttons of a layout.
inline std::string OpenPanelName(int layout, bool over) {
    return std::string(kLayouts[layout].prefix) + (over ? "_PANELUP_OVER.bmp" : "_PANELUP.bmp");
}
inline std::string ClosePanelName(int layout, bool over) {
    return std::string(kLayouts[layout].prefix) + (over ? "_PANELDOWN_OVER.bmp" : "_PANELDOWN.bmp");
}

}  // namespace travik::ui
