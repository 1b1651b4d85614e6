// The one check of the viewer's rights: every path that sends a key or a
// camera move, or changes an alarm enable (panel button, keyboard shortcut,
// popup menu, click in the picture) asks here with the user's level and what
// is on screen. A path may do only what the panel would let the user do.
#pragma once

#include <cstdint>

namespace travik::remote {

// What the window shows when the user acts.
struct ViewerScreen {
    int levelNumber = 0;  // 0 SUPERVISOR, 1 HIGH USER, 2 GUEST, 3 NORMAL USER
    int panelStyle = 0;   // the current channel's panel
    bool panelOpen = false;
    bool fullScreen = false;
};

// Where an action comes from.
enum class ViewerPath {
    PanelButton,   // a key of the open panel
    Shortcut,      // a keyboard shortcut of a panel key
    PopupMenu,     // R.E.T.R. and PTZ HOT POINT of the picture's menu
    PictureClick,  // a hot-point click
};

// Whether the level may open the panel of this style at all.
bool PanelOffered(int levelNumber, int panelStyle);

// Whether panel slot `slot` may act through `path`. Panel buttons and
// shortcuts act only while the panel is open (not in full screen) and shows
// the key to this level; the popup menu and the picture act for the levels
// whose panel offers the key (R.E.T.R., PTZ), open or not.
bool MayActOnSlot(const ViewerScreen& screen, ViewerPath path, int slot);

// Whether level `levelNumber` may use the window's control `id` (tool and
// panel buttons; unguarded controls are everybody's).
bool MayUseControl(int levelNumber, std::uint16_t id);

}  // namespace travik::remote
