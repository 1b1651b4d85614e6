/*
 * Maps a Qt key to an action. F11 and Space always give full screen and snapshot. Arrows, + (also
 * =), - and 1..9 give panel slots, kept only when the style is in range and its panel has the
 * slot. ShortcutHintForSlot runs the mapping backwards by trying each candidate key through
 * ShortcutForKey, so a tool tip names a key only when that key works on that panel.
 */
#include "viewer/viewer_shortcuts.h"

#include <array>

#include "rules/panel_layout.h"

namespace travik::ui {
namespace {

constexpr int kSlotLeft = 54, kSlotUp = 55, kSlotDown = 57, kSlotRight = 58;
constexpr int kSlotZoomTele = 30, kSlotZoomWide = 31;
constexpr int kSlotPlus = 34, kSlotMinus = 35;  // "PIP / +", "QUAD / -"
constexpr int kNumberedKeys = 9;

// Zoom where the panel has it, else the + and - keys of the recorders.
int ZoomSlot(int style, bool in) {
    // On a style without the zoom key but with slot 34, + gives 34. With neither present the
    // result is -1.
    const int zoom = in ? kSlotZoomTele : kSlotZoomWide;
    if (SlotPresent(style, zoom)) {
        return zoom;
    }
    const int plusMinus = in ? kSlotPlus : kSlotMinus;
    return SlotPresent(style, plusMinus) ? plusMinus : -1;
}

int SlotForKey(int key, int style) {
    switch (key) {
        case Qt::Key_Left:
            return kSlotLeft;
        case Qt::Key_Up:
            return kSlotUp;
        case Qt::Key_Down:
            return kSlotDown;
        case Qt::Key_Right:
            return kSlotRight;
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // + without Shift on most keyboards
            return ZoomSlot(style, true);
        case Qt::Key_Minus:
            return ZoomSlot(style, false);
        default:
            break;
    }
    // Keys 1..9 give slots 0..8: Key_3 gives slot 2.
    if (key >= Qt::Key_1 && key < Qt::Key_1 + kNumberedKeys) {
        return key - Qt::Key_1;
    }
    return -1;
}

}  // namespace

Shortcut ShortcutForKey(int key, int style) {
    if (key == Qt::Key_F11) {
        return {Shortcut::Action::FullScreen, -1};
    }
    if (key == Qt::Key_Space) {
        return {Shortcut::Action::Snapshot, -1};
    }
    const int slot = SlotForKey(key, style);
    // An unmapped key, an out-of-range style or a slot the panel lacks all give Action::None.
    if (slot < 0 || style < 0 || style >= kPanelStyleCount || !SlotPresent(style, slot)) {
        return {};
    }
    return {Shortcut::Action::PanelKey, slot};
}

QString ShortcutHintForSlot(int slot, int style) {
    struct Hint {
        int key;
        const char16_t* text;
    };
    // Key_Equal is left out, so a zoom key's hint shows "+".
    static constexpr std::array<Hint, 6> kHints = {{{Qt::Key_Left, u"\u2190"},
                                                    {Qt::Key_Up, u"\u2191"},
                                                    {Qt::Key_Down, u"\u2193"},
                                                    {Qt::Key_Right, u"\u2192"},
                                                    {Qt::Key_Plus, u"+"},
                                                    {Qt::Key_Minus, u"\u2212"}}};
    for (const Hint& hint : kHints) {
        if (ShortcutForKey(hint.key, style).slot == slot) {
            return QString::fromUtf16(hint.text);
        }
    }
    // Slot 2 gets "3" only if Key_3 reaches slot 2 on this style.
    if (slot >= 0 && slot < kNumberedKeys && ShortcutForKey(Qt::Key_1 + slot, style).slot == slot) {
        return QString::number(slot + 1);
    }
    return {};
}

}  // namespace travik::ui
