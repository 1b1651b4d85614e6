// File names (in the "BMP" folder beside the program) of the bitmaps that the
// windows load for their fixed controls, with the size each must have: the
// buttons copy their images 1:1. The panel keys are in panel_layout.h, the
// backgrounds in layout_geometry.h. The skin generator draws every name here;
// a user may replace any of the files to re-skin the program. No Qt here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace travik::ui {

inline constexpr std::string_view kSkinFolder = "BMP";

struct ImageSize {
    int width, height;
};

inline constexpr ImageSize kTitleButtonSize{13, 13};
inline constexpr ImageSize kToolButtonSize{26, 26};
inline constexpr ImageSize kChannelButtonSize{35, 28};
inline constexpr ImageSize kPanelButtonSize{32, 32};
inline constexpr ImageSize kStatusIconSize{13, 16};

// Title buttons: normal and mouse-over image.
struct TitleButtonSkin {
    std::uint16_t id;
    std::string_view normal, over;
};
inline constexpr std::array<TitleButtonSkin, 4> kTitleButtons = {{
    {8200, "Title_Bar_Hide.bmp", "Title_Bar_Hide_a.bmp"},
    {8201, "Title_Bar_Fullscreen.bmp", "Title_Bar_Fullscreen_a.bmp"},
    {8202, "Title_Bar_Close.bmp", "Title_Bar_Close_a.bmp"},
    {8203, "Title_Bar_Help.bmp", "Title_Bar_Help_a.bmp"},
}};

// Channel buttons: enabled (the current channel) and disabled, each with its
// mouse-over image.
struct ChannelButtonSkin {
    std::uint16_t id;
    std::string_view enable, enableOver, disable, disableOver;
};
inline constexpr std::array<ChannelButtonSkin, 2> kChannelButtons = {{
    {8210, "Channel_1_Enable.bmp", "Channel_1_Enable_over.bmp", "Channel_1_Disable.bmp",
     "Channel_1_Disable_over.bmp"},
    {8211, "Channel_2_Enable.bmp", "Channel_2_Enable_over.bmp", "Channel_2_Disable.bmp",
     "Channel_2_Disable_over.bmp"},
}};

// Tool buttons. `images` are the names in the order the button loads them:
// for the n-state buttons (connect, resolution, quality, record) pairs of
// normal and mouse-over image per state; otherwise normal, mouse-over and
// held. `unavailable` are the "_n" images shown, for every state, to a user
// level that may not use the button.
struct ToolButtonSkin {
    std::uint16_t id;
    std::array<std::string_view, 6> images;
    std::array<std::string_view, 3> unavailable;
};
inline constexpr std::array<ToolButtonSkin, 8> kToolButtons = {{
    {1001,
     {"link.bmp", "link_over.bmp", "link_off.bmp", "link_off_over.bmp"},
     {"link_n.bmp", "link_off_n.bmp"}},
    {1122, {"vga.bmp", "qvga_over.bmp", "qvga.bmp", "vga_over.bmp"}, {"vga_n.bmp", "qvga_n.bmp"}},
    {1123,
     {"high.bmp", "high_over.bmp", "mid.bmp", "mid_over.bmp", "low.bmp", "low_over.bmp"},
     {"high_n.bmp", "mid_n.bmp", "low_n.bmp"}},
    {1124, {"Image_Quality.bmp", "Image_Quality_over.bmp"}, {"Image_Quality_n.bmp"}},
    {1049, {"snapshoot.bmp", "snapshoot_over.bmp", "snapshoot_down.bmp"}, {"snapshoot_n.bmp"}},
    {1047,
     {"Record_Button.bmp", "Record_Button_over.bmp", "Recording_Button.bmp",
      "Recording_Button_over.bmp"},
     {"Record_Button_n.bmp", "Recording_Button_n.bmp"}},
    {1048, {"system_setting.bmp", "system_setting_over.bmp"}, {"system_setting_n.bmp"}},
    // The power button is only created for a user who may use it.
    {8311, {"power.bmp", "power_over.bmp", "power_down.bmp"}, {}},
}};

// Status strip icons.
inline constexpr std::string_view kOnlineUserIcon = "Online_User_ICON.bmp";
inline constexpr std::string_view kAlarmIcon = "alarm.bmp";

// The application's icon (drawn centred while the window is minimized, and
// the windows' icon).
inline constexpr std::string_view kApplicationIcon = "Travik_Icon.bmp";
inline constexpr ImageSize kApplicationIconSize{32, 32};

// The login dialog; its buttons' names come from the string table.
inline constexpr std::string_view kLoginBackground = "login_background.bmp";
inline constexpr ImageSize kLoginDialogSize{304, 238};

// The application information dialog's logo.
inline constexpr std::string_view kLogo = "KORVEX_LOGO.bmp";
inline constexpr ImageSize kLogoSize{71, 74};

// The configuration sheet's EXIT, APPLY and REBOOT buttons (normal,
// mouse-over, held).
struct SheetButtonSkin {
    std::uint16_t id;
    std::string_view normal, over, held;
};
inline constexpr ImageSize kSheetButtonSize{75, 25};
inline constexpr std::array<SheetButtonSkin, 3> kSheetButtons = {{
    {8000, "sheet_exit.bmp", "sheet_exit_over.bmp", "sheet_exit_down.bmp"},
    {8001, "sheet_apply.bmp", "sheet_apply_over.bmp", "sheet_apply_down.bmp"},
    {8002, "sheet_reboot.bmp", "sheet_reboot_over.bmp", "sheet_reboot_down.bmp"},
}};

// The folder browser's tree images: one strip of 17 x 17 pictures on white
// (the mask colour). Index 0 closed folder, 1 open folder, 2 removable
// drive, 3 fixed disk, 4 network drive, 5 CD-ROM, 6 RAM disk, 7 the network
// root, 8 a server, 9 a share, 10 the home folder.
inline constexpr std::string_view kFolderTreeImages = "folder_tree.bmp";
inline constexpr int kFolderTreeImageSide = 17;
inline constexpr int kFolderTreeImageCount = 11;

}  // namespace travik::ui
