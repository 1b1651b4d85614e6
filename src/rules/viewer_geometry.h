// Where everything of the viewer window lies in a layout and mode, computed
// from the layout table alone. No Qt here.
#pragma once

#include <array>

#include "rules/layout_geometry.h"

namespace travik::ui {

// Title buttons in the order minimize (8200), full screen (8201), close
// (8202), application info (8203).
inline constexpr int kTitleButtonCount = 4;

struct ViewerGeometry {
    PixelRect window;  // the window's client area
    PixelRect picture;
    PixelRect statusStrip;
    std::array<PixelRect, kTitleButtonCount> titleButtons;
    std::array<PixelRect, 2> channelButtons;
    std::array<PixelRect, kToolButtonCount> tools;  // 1001, 1122, 1123, 1124, 1049, 1047, 1048
    PixelRect power;
    PixelRect openPanel;
    PixelRect closePanel;
};

// The compact (panel closed) or extended (panel open) window of a layout.
constexpr ViewerGeometry GeometryFor(int layout, bool panelOpen) {
    const LayoutGeometry& g = kLayouts[layout];
    ViewerGeometry v{};
    v.window = panelOpen ? g.extendedWindow : g.compactWindow;
    v.picture = g.picture;
    v.statusStrip = g.statusStrip;
    for (int i = 0; i < 3; ++i) {
        v.titleButtons[i] = g.titleButtons.At(i);
    }
    // The application-info button, one place left of minimize.
    v.titleButtons[3] = g.titleButtons.At(-1);
    for (int i = 0; i < 2; ++i) {
        v.channelButtons[i] = g.channelButtons.At(i);
    }
    for (int i = 0; i < kToolButtonCount; ++i) {
        v.tools[i] = g.tools.At(i);
    }
    v.power = g.tools.At(-1);
    v.openPanel = g.openPanel;
    v.closePanel = g.closePanel;
    return v;
}

// The largest rectangle of the picture's shape centred in a screen of
// `screenWidth` x `screenHeight` (full screen keeps the aspect ratio).
constexpr PixelRect FitPicture(int screenWidth, int screenHeight, int pictureWidth,
                               int pictureHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return {0, 0, screenWidth > 0 ? screenWidth : 0, screenHeight > 0 ? screenHeight : 0};
    }
    int w = screenWidth;
    int h = static_cast<int>(static_cast<long long>(screenWidth) * pictureHeight / pictureWidth);
    if (h > screenHeight) {
        h = screenHeight;
        w = static_cast<int>(static_cast<long long>(screenHeight) * pictureWidth / pictureHeight);
    }
    const int left = (screenWidth - w) / 2;
    const int top = (screenHeight - h) / 2;
    return {left, top, left + w, top + h};
}

// The top-left corner that centres a window of `width` x `height` in a work
// area (leaving full screen).
struct PixelPoint {
    int x, y;
};
constexpr PixelPoint CentreIn(const PixelRect& workArea, int width, int height) {
    return {workArea.left + (workArea.Width() - width) / 2,
            workArea.top + (workArea.Height() - height) / 2};
}

}  // namespace travik::ui
