// The remote-control panel: where each of the 65 panel keys sits in each
// layout's extended area, the size of its images, and their file names. The
// skin generator draws the images at exactly these sizes and the viewer window
// places the keys at these rectangles, so the two cannot disagree. No Qt here.
//
// The keys are grouped as on a recorder's front panel: channel (or preset)
// keys in an 8 x 2 grid, the multi-picture keys in a row below them, the
// function keys, the transport keys in a row, the menu arrows as a cross
// around MENU with ENTER below its right arm, and the TURBO, PTZ and R.E.T.R.
// toggles together. The VGA layouts hold this in three rows across the width;
// the QVGA layouts pack the same keys into five rows, the bottom two leaving
// room for the close-panel button. Keys that no recorder shows together may
// share a place (for instance the PTZ keys take the transport keys' places).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/layout_geometry.h"

namespace travik::ui {

inline constexpr int kPanelSlotCount = 65;
inline constexpr int kPanelStyleCount = 18;

// Button kinds of the panel (the skinned button's styles).
inline constexpr std::uint8_t kSlotPush = 2;
inline constexpr std::uint8_t kSlotToggle = 0x40;  // off, off-over, on, on-over

// Panel rows: 22 pixels high, 25 apart, the first 3 pixels below the picture.
inline constexpr int kPanelRowHeight = 22;
inline constexpr int kPanelRowPitch = 25;
inline constexpr int kPanelFirstRowGap = 3;

enum class SlotNaming : std::uint8_t {
    Plain,           // base.bmp, base_over.bmp, base_n.bmp
    OverA,           // base.bmp, base_a.bmp, base_n.bmp
    LayoutPrefixed,  // PREFIX_base.bmp, PREFIX_base_OVER.bmp, PREFIX_base_n.bmp
    Toggle,          // off: base, base_over; on: onBase, onBase_over
};

enum class SlotImage { Normal, Over, Unavailable, On, OnOver, Turbo, TurboOver };

struct SlotPlace {
    std::int16_t x;
    std::uint8_t row;  // 0 is the first panel row
};

struct PanelSlotSkin {
    std::uint8_t slot;
    std::uint8_t kind;
    std::uint8_t width, height;
    SlotPlace vga, qvga;
    SlotNaming naming;
    std::string_view base;       // the normal image (toggles: the off image)
    std::string_view onBase;     // toggles: the on image
    std::string_view turboBase;  // the image while TURBO is on; empty: none
};

namespace panel_detail {

// Sizes of the key groups.
inline constexpr std::uint8_t kH = kPanelRowHeight;
inline constexpr std::uint8_t kChannelW = 26;
inline constexpr std::uint8_t kMultiW = 43;
inline constexpr std::uint8_t kWideW = 55;
inline constexpr std::uint8_t kFunctionW = 37;
inline constexpr std::uint8_t kEnterW = 40;
inline constexpr std::uint8_t kTransportW = 28;
inline constexpr std::uint8_t kSideArrowW = 26;
inline constexpr std::uint8_t kMiddleArrowW = 34;
inline constexpr std::uint8_t kToggleW = 40;

constexpr SlotPlace Channel(int i) {
    return {static_cast<std::int16_t>(8 + (i % 8) * (kChannelW + 3)),
            static_cast<std::uint8_t>(i / 8)};
}
// The multi-picture row, places a..e.
constexpr SlotPlace Multi(int place) {
    return {static_cast<std::int16_t>(8 + place * (kMultiW + 3)), 2};
}
constexpr SlotPlace VgaFunction(int i) {
    return {static_cast<std::int16_t>(275 + i * (kFunctionW + 2)), 0};
}
constexpr SlotPlace VgaZoomFocus(int i) {
    return {static_cast<std::int16_t>(275 + i * (kFunctionW + 2)), 1};
}
constexpr SlotPlace VgaTransport(int i) {
    return {static_cast<std::int16_t>(275 + i * (kTransportW + 3)), 1};
}
constexpr SlotPlace QvgaFunction(int i) {
    return {static_cast<std::int16_t>(8 + i * (kFunctionW + 2)), 4};
}
constexpr SlotPlace QvgaZoomFocus(int i) {
    return {static_cast<std::int16_t>(8 + i * (kFunctionW + 2)), 3};
}
// Five keys left of the close-panel button, STOP and RECORD right of it.
constexpr SlotPlace QvgaTransport(int i) {
    return i < 5 ? SlotPlace{static_cast<std::int16_t>(8 + i * (kTransportW + 3)), 3}
                 : SlotPlace{static_cast<std::int16_t>(202 + (i - 5) * (kTransportW + 3)), 3};
}

// Transport order on the panel: REW, SLOW, PLAY, PAUSE, FAST, STOP, RECORD.
inline constexpr int kRew = 0, kSlow = 1, kPlay = 2, kPause = 3, kFast = 4, kStop = 5, kRec = 6;

using N = SlotNaming;

constexpr PanelSlotSkin Key(int slot, std::uint8_t w, SlotPlace vga, SlotPlace qvga,
                            std::string_view base, N naming = N::Plain,
                            std::string_view turbo = {}) {
    return {static_cast<std::uint8_t>(slot), kSlotPush, w, kH, vga, qvga, naming, base, {}, turbo};
}
constexpr PanelSlotSkin ChannelKey(int slot, std::string_view base) {
    return Key(slot, kChannelW, Channel(slot), Channel(slot), base, N::OverA);
}
constexpr PanelSlotSkin MultiKey(int slot, int place, std::string_view base) {
    return Key(slot, kMultiW, Multi(place), Multi(place), base);
}
constexpr PanelSlotSkin ToggleKey(int slot, SlotPlace vga, SlotPlace qvga, std::string_view off,
                                  std::string_view on) {
    return {static_cast<std::uint8_t>(slot),
            kSlotToggle,
            kToggleW,
            kH,
            vga,
            qvga,
            N::Toggle,
            off,
            on,
            {}};
}

}  // namespace panel_detail

// Every slot, in slot order (the slot number is the key index of the command
// file).
inline constexpr std::array<PanelSlotSkin, kPanelSlotCount> kPanelSlots = [] {
    using namespace panel_detail;
    return std::array<PanelSlotSkin, kPanelSlotCount>{{
        ChannelKey(0, "ch1"),
        ChannelKey(1, "ch2"),
        ChannelKey(2, "ch3"),
        ChannelKey(3, "ch4"),
        ChannelKey(4, "ch5"),
        ChannelKey(5, "ch6"),
        ChannelKey(6, "ch7"),
        ChannelKey(7, "ch8"),
        ChannelKey(8, "ch9"),
        ChannelKey(9, "ch10"),
        ChannelKey(10, "ch11"),
        ChannelKey(11, "ch12"),
        ChannelKey(12, "ch13"),
        ChannelKey(13, "ch14"),
        ChannelKey(14, "ch15"),
        ChannelKey(15, "ch16"),
        // Multi-picture keys; no recorder shows more than four of them, so
        // five places hold them all.
        MultiKey(16, 3, "key_up_pip"),
        MultiKey(17, 2, "key_up_quad"),
        MultiKey(18, 0, "key_4cut"),
        MultiKey(19, 1, "key_9cut"),
        MultiKey(20, 2, "key_16cut"),
        MultiKey(21, 3, "key_pip"),
        MultiKey(22, 4, "key_pop"),
        MultiKey(23, 4, "key_multi_cut"),
        MultiKey(24, 1, "key_auto"),
        MultiKey(25, 0, "key_esc"),
        MultiKey(26, 1, "key_vcr"),
        MultiKey(27, 2, "key_live"),
        MultiKey(28, 2, "key_quad"),
        MultiKey(29, 4, "key_freeze"),
        // Zoom and focus (camera panels), in the transport keys' places.
        Key(30, kFunctionW, VgaZoomFocus(0), QvgaZoomFocus(0), "2Col_zoom_in", N::OverA,
            "2Col_zoom_turbo_in"),
        Key(31, kFunctionW, VgaZoomFocus(1), QvgaZoomFocus(1), "2Col_zoom_out", N::OverA,
            "2Col_zoom_turbo_out"),
        Key(32, kFunctionW, VgaZoomFocus(2), QvgaZoomFocus(2), "2Col_focus_in", N::OverA,
            "2Col_focus_turbo_in"),
        Key(33, kFunctionW, VgaZoomFocus(3), QvgaZoomFocus(3), "2Col_focus_out", N::OverA,
            "2Col_focus_turbo_out"),
        // Four-channel recorders: in the places of channel keys 5 to 8.
        Key(34, kWideW, Channel(4), Channel(4), "key_plus"),
        Key(35, kWideW, Channel(6), Channel(6), "key_minus"),
        Key(36, kTransportW, VgaTransport(kRec), QvgaTransport(kRec), "key_remote_record"),
        Key(37, kFunctionW, VgaFunction(0), QvgaFunction(0), "key_reboot"),
        Key(38, kFunctionW, VgaFunction(1), QvgaFunction(1), "key_escape"),
        Key(39, kEnterW, {593, 2}, {320, 3}, "key_sec_enter"),
        Key(40, kTransportW, VgaTransport(kStop), QvgaTransport(kStop), "key_stop_record"),
        Key(41, kTransportW, VgaTransport(kRec), QvgaTransport(kRec), "key_recording"),
        Key(42, kFunctionW, VgaFunction(0), QvgaFunction(0), "key_zoom"),
        Key(43, kFunctionW, VgaFunction(1), QvgaFunction(1), "key_select"),
        Key(44, kFunctionW, VgaFunction(2), QvgaFunction(2), "key_lock"),
        Key(45, kFunctionW, VgaFunction(3), QvgaFunction(3), "key_search"),
        Key(46, kEnterW, {593, 2}, {320, 3}, "key_enter"),
        Key(47, kTransportW, VgaTransport(kStop), QvgaTransport(kStop), "key_stop"),
        Key(48, kTransportW, VgaTransport(kRec), QvgaTransport(kRec), "key_record"),
        Key(49, kTransportW, VgaTransport(kRew), QvgaTransport(kRew), "key_rew"),
        Key(50, kTransportW, VgaTransport(kFast), QvgaTransport(kFast), "key_fast"),
        Key(51, kTransportW, VgaTransport(kPause), QvgaTransport(kPause), "key_pause"),
        Key(52, kTransportW, VgaTransport(kSlow), QvgaTransport(kSlow), "key_slow"),
        Key(53, kTransportW, VgaTransport(kPlay), QvgaTransport(kPlay), "key_play"),
        // The menu cross.
        Key(54, kSideArrowW, {527, 1}, {268, 1}, "LEFT", N::LayoutPrefixed, "LEFT_TURBO"),
        Key(55, kMiddleArrowW, {556, 0}, {297, 0}, "UP", N::LayoutPrefixed, "UP_TURBO"),
        Key(56, kMiddleArrowW, {556, 1}, {297, 1}, "key_menu"),
        Key(57, kMiddleArrowW, {556, 2}, {297, 2}, "DOWN", N::LayoutPrefixed, "DOWN_TURBO"),
        Key(58, kSideArrowW, {593, 1}, {334, 1}, "RIGHT", N::LayoutPrefixed, "RIGHT_TURBO"),
        // The toggles.
        ToggleKey(59, {672, 0}, {234, 4}, "tubro_close", "tubro"),
        ToggleKey(60, {672, 1}, {277, 4}, "ptz_off", "ptz_on"),
        ToggleKey(61, {672, 2}, {320, 4}, "alarm_enable_close", "alarm_enable"),
        // Camera panels, in the function keys' places.
        Key(62, kFunctionW, VgaFunction(0), QvgaFunction(0), "key_zoom_max_in"),
        Key(63, kFunctionW, VgaFunction(1), QvgaFunction(1), "key_zoom_max_out"),
        Key(64, kFunctionW, VgaFunction(2), QvgaFunction(2), "key_digital_zoom"),
    }};
}();

constexpr bool SlotsInOrder() {
    for (int i = 0; i < kPanelSlotCount; ++i) {
        if (kPanelSlots[i].slot != i) {
            return false;
        }
    }
    return true;
}
static_assert(SlotsInOrder(), "kPanelSlots is indexed by slot number");

// The key's rectangle in a layout (window client pixels).
constexpr PixelRect SlotRect(const PanelSlotSkin& s, int layout) {
    const SlotPlace& p = IsVga(layout) ? s.vga : s.qvga;
    const int top = kLayouts[layout].picture.bottom + kPanelFirstRowGap + p.row * kPanelRowPitch;
    return {p.x, top, p.x + s.width, top + s.height};
}

// The file name of one of a key's images in a layout; "" when the key has no
// such image (a push key has no "on" images, a toggle no unavailable image,
// only arrows and zoom/focus keys have turbo images).
inline std::string SlotImageName(const PanelSlotSkin& s, int layout, SlotImage image) {
    const std::string base(s.base);
    switch (s.naming) {
        case SlotNaming::Toggle:
            switch (image) {
                case SlotImage::Normal:
                    return base + ".bmp";
                case SlotImage::Over:
                    return base + "_over.bmp";
                case SlotImage::On:
                    return std::string(s.onBase) + ".bmp";
                case SlotImage::OnOver:
                    return std::string(s.onBase) + "_over.bmp";
                default:
                    return {};
            }
        case SlotNaming::LayoutPrefixed: {
            // The turbo arrows of layout 3 are the NTSC QVGA ones.
            const bool turbo = image == SlotImage::Turbo || image == SlotImage::TurboOver;
            const std::string prefix(kLayouts[turbo && layout == 3 ? 1 : layout].prefix);
            switch (image) {
                case SlotImage::Normal:
                    return prefix + "_" + base + ".bmp";
                case SlotImage::Over:
                    return prefix + "_" + base + "_OVER.bmp";
                case SlotImage::Unavailable:
                    return prefix + "_" + base + "_n.bmp";
                case SlotImage::Turbo:
                    return prefix + "_" + std::string(s.turboBase) + ".bmp";
                case SlotImage::TurboOver:
                    return prefix + "_" + std::string(s.turboBase) + "_OVER.bmp";
                default:
                    return {};
            }
        }
        case SlotNaming::Plain:
        case SlotNaming::OverA: {
            const char* over = s.naming == SlotNaming::OverA ? "_a.bmp" : "_over.bmp";
            switch (image) {
                case SlotImage::Normal:
                    return base + ".bmp";
                case SlotImage::Over:
                    return base + over;
                case SlotImage::Unavailable:
                    return base + "_n.bmp";
                case SlotImage::Turbo:
                    return s.turboBase.empty() ? std::string{} : std::string(s.turboBase) + ".bmp";
                case SlotImage::TurboOver:
                    return s.turboBase.empty() ? std::string{} : std::string(s.turboBase) + over;
                default:
                    return {};
            }
        }
    }
    return {};
}

// ---- the panel styles ------------------------------------------------------

struct PanelStyleInfo {
    std::string_view name;
    // Slots present on this panel, as "first-last" ranges and single numbers.
    std::string_view present;
    bool noPanel;  // the device has no remote panel (the open button is hidden)
};

inline constexpr std::array<PanelStyleInfo, kPanelStyleCount> kPanelStyles = {{
    {"CAMERA", "", true},
    {"1CH DVR", "45-59", false},
    {"4CH DVR (FULL)", "0-3,34,35,42,44-59", false},
    {"4CH DVR (BASIC)", "0-3,22,34,35,44-59", false},
    {"4CH DMR", "0-3,18,21,42,44-59", false},
    {"9CH DMR", "0-8,18,19,21,42-44,46-59", false},
    {"16CH DMR", "0-15,18-21,42-44,46-59", false},
    {"4CH DQR", "0-3,24,28,44-59", false},
    {"PTZ", "0-15,24,30-33,46,54-59,62,63", false},
    {"4CH MEPG2 DVR", "0-3,34,35,39,41,42,44,45,47,49-59", false},
    {"4CH NETWORK DVR", "0-3,34,35,42,44-59", false},
    {"PTZ SLAVE", "0-15,24,30-33,46,54-60,62-64", false},
    {"4CH NETWORK DVR (BASIC)", "0-3,21,22,28,44-59", false},
    {"9CH NETWORK DMR", "0-8,18,19,21,42-44,46-59", false},
    {"16CH NETWORK DMR", "0-15,18-21,42-44,46-59", false},
    {"4CH NETWORK MEPG2 DVR", "0-3,34,35,39,41,42,44,45,47,49-61", false},
    {"615R", "0-3,34,35,39,41,42,44,45,47,49-60", false},
    {"PTZ SLAVE BASIC", "0-15,24,30-33,46,54-60,62-64", false},
}};

// Whether `slot` is present on the panel of `style`.
constexpr bool SlotPresent(int style, int slot) {
    const std::string_view text = kPanelStyles[style].present;
    std::size_t i = 0;
    auto number = [&] {
        int n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            n = n * 10 + (text[i++] - '0');
        }
        return n;
    };
    while (i < text.size()) {
        const int first = number();
        int last = first;
        if (i < text.size() && text[i] == '-') {
            ++i;
            last = number();
        }
        if (slot >= first && slot <= last) {
            return true;
        }
        if (i < text.size() && text[i] == ',') {
            ++i;
        }
    }
    return false;
}

}  // namespace travik::ui
