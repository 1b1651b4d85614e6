#include "controller/viewer_rights.h"

// The level and panel tables are plain constant data shared with the
// widgets that draw them.
#include "rules/panel_table.h"
#include "rules/user_level_rights.h"

namespace travik::remote {
namespace {

constexpr std::uint16_t kOpenPanelId = 8192;

bool KnownLevel(int levelNumber) {
    return levelNumber >= 0 && levelNumber < static_cast<int>(ui::kUserLevelRights.size());
}

bool SlotShownTo(int levelNumber, int style, int slot) {
    if (!KnownLevel(levelNumber) || slot < 0 || slot >= ui::kPanelSlotCount) {
        return false;
    }
    return ui::SlotVisibleTo(ui::PanelSlot(style, slot),
                             ui::kUserLevelRights[static_cast<std::size_t>(levelNumber)].levelCode,
                             ui::RankOf(levelNumber));
}

}  // namespace

bool PanelOffered(int levelNumber, int panelStyle) {
    if (!KnownLevel(levelNumber) || panelStyle < 0 || panelStyle >= ui::kPanelStyleCount) {
        return false;
    }
    return (ui::PanelStyleFlags(panelStyle) & ui::kStyleNoPanel) == 0 &&
           ui::MayUse(levelNumber, kOpenPanelId);
}

bool MayActOnSlot(const ViewerScreen& screen, ViewerPath path, int slot) {
    if (!PanelOffered(screen.levelNumber, screen.panelStyle) ||
        !SlotShownTo(screen.levelNumber, screen.panelStyle, slot)) {
        return false;
    }
    switch (path) {
        case ViewerPath::PanelButton:
        case ViewerPath::Shortcut:
            return screen.panelOpen && !screen.fullScreen;
        case ViewerPath::PopupMenu:
        case ViewerPath::PictureClick:
            return true;
    }
    return false;
}

bool MayUseControl(int levelNumber, std::uint16_t id) {
    return ui::MayUse(levelNumber, id);
}

}  // namespace travik::remote
