// The 18 remote-control panels as the viewer window uses them: for every slot
// of every style its flags, kind, command identifier and tool-tip text, made
// by rule from the compact tables of panel_layout.h rather than written out
// 18 x 65 times. No Qt here.
#pragma once

#include <cstdint>
#include <string_view>

#include "rules/panel_layout.h"
#include "rules/viewer_text_ids.h"

namespace travik::ui {

// Flags of a panel slot.
inline constexpr std::uint16_t kSlotEnabled = 0x01;
inline constexpr std::uint16_t kSlotPresent = 0x02;           // positioned and shown
inline constexpr std::uint16_t kSlotImagesByLayout = 0x04;    // reloaded on a layout change
inline constexpr std::uint16_t kSlotTurboPtzMark = 0x08;      // with 0x100: TURBO and PTZ
inline constexpr std::uint16_t kSlotUnavailableImage = 0x10;  // set in no slot
inline constexpr std::uint16_t kSlotSupervisorOnly = 0x20;
inline constexpr std::uint16_t kSlotRankedOnly = 0x40;  // rank 30 or more
inline constexpr std::uint16_t kSlotTurboPtzMark2 = 0x100;

inline constexpr int kRankForRankedSlots = 30;

// Trailer flag: the device has no remote panel (the open-panel button stays
// hidden).
inline constexpr std::uint32_t kStyleNoPanel = 0x02;

// Slots with a meaning of their own in the window.
inline constexpr int kSlotTurbo = 59;
inline constexpr int kSlotPtz = 60;
inline constexpr int kSlotRetr = 61;
inline constexpr int kSlotDigitalZoom = 64;

// Slots that only some users see: rebooting the recorder is the
// supervisor's; starting and stopping its recordings and the R.E.T.R.
// function need a user of rank 30 or more.
constexpr std::uint16_t SlotLevelFlags(int slot) {
    switch (slot) {
        case 37:  // Reboot
            return kSlotSupervisorOnly;
        case 36:  // Remote record
        case 40:  // Stop record
        case 41:  // Record
        case 48:  // RECORD
        case kSlotRetr:
            return kSlotRankedOnly;
        default:
            return 0;
    }
}

// The panels of the camera-control models show presets where the others
// show channels.
constexpr bool IsPresetPanel(int style) {
    return style == 8 || style == 11 || style == 17;
}

// The control and command identifier of a slot's button: 8250.. channels,
// 8271.. multi-picture, zoom and focus keys, 8220.. the front-panel keys,
// 8310.. the toggles (8311 is the power button).
constexpr std::uint16_t SlotCommandId(int slot) {
    if (slot < 16) {
        return static_cast<std::uint16_t>(8250 + slot);
    }
    if (slot < 34) {
        return static_cast<std::uint16_t>(8271 + (slot - 16));
    }
    if (slot < 59) {
        return static_cast<std::uint16_t>(8220 + (slot - 34));
    }
    switch (slot) {
        case kSlotTurbo:
            return 8310;
        case kSlotPtz:
            return 8312;
        case kSlotRetr:
            return 8313;
        default:
            return static_cast<std::uint16_t>(8289 + (slot - 62));
    }
}

constexpr std::uint32_t SlotToolTipId(int style, int slot) {
    if (slot < text::kFirstCaptionSlot) {
        return IsPresetPanel(style) ? text::kPresetKey : text::kChannelKey;
    }
    return text::kFirstKeyCaption + static_cast<std::uint32_t>(slot - text::kFirstCaptionSlot);
}

struct PanelButtonSlot {
    int slot = 0;
    std::uint16_t flags = 0;
    std::uint32_t toolTipId = 0;
    std::uint8_t kind = kSlotPush;
    std::uint16_t commandId = 0;
    constexpr bool Has(std::uint16_t bits) const { return (flags & bits) != 0; }
};

constexpr PanelButtonSlot PanelSlot(int style, int slot) {
    const PanelSlotSkin& skin = kPanelSlots[slot];
    std::uint16_t flags = SlotLevelFlags(slot);
    if (SlotPresent(style, slot)) {
        flags |= kSlotPresent | kSlotEnabled;
    }
    if (skin.naming == SlotNaming::LayoutPrefixed) {
        flags |= kSlotImagesByLayout;
    }
    if (slot == kSlotTurbo || slot == kSlotPtz) {
        flags |= kSlotTurboPtzMark | kSlotTurboPtzMark2;
    }
    return {slot, flags, SlotToolTipId(style, slot), skin.kind, SlotCommandId(slot)};
}

constexpr std::uint32_t PanelStyleFlags(int style) {
    return kPanelStyles[style].noPanel ? kStyleNoPanel : 0;
}

// The style in force for a model number; unknown numbers show no panel.
constexpr int PanelStyleOf(int model) {
    return model >= 0 && model < kPanelStyleCount ? model : 0;
}

// Whether a user of `levelCode` and `rank` sees a present slot.
constexpr bool SlotVisibleTo(const PanelButtonSlot& s, std::uint16_t levelCode, int rank) {
    if (!s.Has(kSlotPresent)) {
        return false;
    }
    if (s.Has(kSlotSupervisorOnly) && levelCode != 0) {
        return false;
    }
    return !(s.Has(kSlotRankedOnly) && rank < kRankForRankedSlots);
}

}  // namespace travik::ui
