// The one rights check of the viewer: level, panel style, panel open, full
// screen and the path an action comes by.
#include "controller/viewer_rights.h"

#include <gtest/gtest.h>

#include "rules/panel_table.h"

namespace travik::remote {
namespace {

// Level numbers as MayActOnSlot and PanelOffered take them; 7 and -1 below fall outside.
constexpr int kSupervisor = 0, kHigh = 1, kGuest = 2, kNormal = 3;
// Panel style numbers; 18 is used below as out of range.
constexpr int kStyleMpeg2 = 15, kStyleCamera = 0, kStylePtz = 8;
// Slot numbers of the Left and reboot keys.
constexpr int kSlotLeft = 54, kSlotReboot = 37;

// Each screen lists level, style, panel open and full screen. Shortcuts and panel buttons are
// expected to need an open panel outside full screen. Popup menus and picture clicks act with the
// panel closed, and picture clicks also act in full screen. Guests are refused on every path.
// Normal users lose the R.E.T.R slot but keep the hot point, and high users lose reboot. A style
// without the slot, the camera style, or an out-of-range level, slot or style is always refused.
TEST(ViewerRights, EachPathActsOnlyWhereThePanelWouldLetTheUser) {
    struct Case {
        const char* name;
        ViewerScreen screen;
        ViewerPath path;
        int slot;
        bool allowed;
    } cases[] = {
        {"supervisor, panel open, Left",
         {kSupervisor, kStyleMpeg2, true, false},
         ViewerPath::Shortcut,
         kSlotLeft,
         true},
        {"shortcut with the panel closed",
         {kSupervisor, kStyleMpeg2, false, false},
         ViewerPath::Shortcut,
         kSlotLeft,
         false},
        {"shortcut in full screen",
         {kSupervisor, kStyleMpeg2, true, true},
         ViewerPath::Shortcut,
         kSlotLeft,
         false},
        {"panel button, panel closed",
         {kSupervisor, kStyleMpeg2, false, false},
         ViewerPath::PanelButton,
         kSlotLeft,
         false},
        {"guest, Left", {kGuest, kStyleMpeg2, true, false}, ViewerPath::Shortcut, kSlotLeft, false},
        {"guest, 1", {kGuest, kStyleMpeg2, true, false}, ViewerPath::PanelButton, 0, false},
        {"guest, popup hot point",
         {kGuest, kStyleMpeg2, false, false},
         ViewerPath::PopupMenu,
         ui::kSlotPtz,
         false},
        {"guest, picture click",
         {kGuest, kStyleMpeg2, false, true},
         ViewerPath::PictureClick,
         ui::kSlotPtz,
         false},
        {"normal user, popup R.E.T.R.",
         {kNormal, kStyleMpeg2, true, false},
         ViewerPath::PopupMenu,
         ui::kSlotRetr,
         false},
        {"normal user, R.E.T.R. key",
         {kNormal, kStyleMpeg2, true, false},
         ViewerPath::PanelButton,
         ui::kSlotRetr,
         false},
        {"normal user, popup hot point",
         {kNormal, kStyleMpeg2, false, false},
         ViewerPath::PopupMenu,
         ui::kSlotPtz,
         true},
        {"high user, popup R.E.T.R.",
         {kHigh, kStyleMpeg2, false, false},
         ViewerPath::PopupMenu,
         ui::kSlotRetr,
         true},
        {"high user, reboot",
         {kHigh, kStyleMpeg2, true, false},
         ViewerPath::PanelButton,
         kSlotReboot,
         false},
        {"supervisor, popup R.E.T.R., panel closed",
         {kSupervisor, kStyleMpeg2, false, false},
         ViewerPath::PopupMenu,
         ui::kSlotRetr,
         true},
        {"picture click in full screen",
         {kSupervisor, kStyleMpeg2, false, true},
         ViewerPath::PictureClick,
         ui::kSlotPtz,
         true},
        {"a panel without the key",
         {kSupervisor, kStylePtz, true, false},
         ViewerPath::PopupMenu,
         ui::kSlotRetr,
         false},
        {"a camera has no panel",
         {kSupervisor, kStyleCamera, true, false},
         ViewerPath::Shortcut,
         kSlotLeft,
         false},
        {"an unknown level", {7, kStyleMpeg2, true, false}, ViewerPath::Shortcut, kSlotLeft, false},
        {"a slot out of range",
         {kSupervisor, kStyleMpeg2, true, false},
         ViewerPath::Shortcut,
         65,
         false},
        {"a style out of range",
         {kSupervisor, 18, true, false},
         ViewerPath::Shortcut,
         kSlotLeft,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace names the case, since several share a slot and path.
        EXPECT_EQ(MayActOnSlot(c.screen, c.path, c.slot), c.allowed);
    }
}

// These cases offer the panel to the supervisor and the normal user with kStyleMpeg2; a guest, the
// camera style or a negative level gets none.
TEST(ViewerRights, ThePanelIsOfferedByLevelAndStyle) {
    EXPECT_TRUE(PanelOffered(kSupervisor, kStyleMpeg2));
    EXPECT_TRUE(PanelOffered(kNormal, kStyleMpeg2));
    EXPECT_FALSE(PanelOffered(kGuest, kStyleMpeg2));
    EXPECT_FALSE(PanelOffered(kSupervisor, kStyleCamera));
    EXPECT_FALSE(PanelOffered(-1, kStyleMpeg2));
}

}  // namespace
}  // namespace travik::remote
