// Keyboard shortcuts of the viewer window: the arrow keys drive the menu
// arrows (PTZ on camera panels), + and - zoom, 1..9 the channel or preset
// keys, F11 full screen, Space a snapshot. A panel key's shortcut works only
// on a panel that has the key.
#pragma once

#include <QString>

namespace travik::ui {

struct Shortcut {
    enum class Action { None, PanelKey, FullScreen, Snapshot };
    Action action = Action::None;
    int slot = -1;  // PanelKey
    bool operator==(const Shortcut&) const = default;
};

// The action of Qt key `key` (Qt::Key) on the panel of `style`.
Shortcut ShortcutForKey(int key, int style);

// The key that presses panel slot `slot` of `style`, as shown in its tool
// tip ("←", "+", "3"); empty when none does.
QString ShortcutHintForSlot(int slot, int style);

}  // namespace travik::ui
