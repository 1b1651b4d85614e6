// The one list of every bitmap the generator draws: file name, size, what it
// is (role), its caption or glyph, and the state it shows. Names and sizes
// come from the program's own tables (src/rules), so that the generated set and
// what the windows load always agree.
#pragma once

#include <string>
#include <vector>

namespace travik::skin {

enum class Role {
    Background,     // a viewer layout's window background
    StatusStrip,    // the light status strip
    StatusIcon,     // icons drawn on the status strip
    TitleButton,    // on the dark title area
    ToolButton,     // tool and power buttons
    ChannelButton,  // channel 1 / 2
    PanelRound,     // open / close panel
    PanelKey,       // remote panel push keys
    PanelToggle,    // TURBO, PTZ, R.E.T.R.
    LoginBackground,
    DialogButton,  // login dialog and sheet buttons
    Logo,
    FolderTree,
    AppIcon,
};

enum class State { Normal, Over, Held, Unavailable, On, OnOver };

// The look of a button face.
enum class Face {
    Dark,     // the usual key
    Light,    // on the login dialog's light card
    Primary,  // the accent-coloured default button
};

struct SkinEntry {
    std::string file;
    int width = 0;
    int height = 0;
    Role role = Role::PanelKey;
    State state = State::Normal;
    Face face = Face::Dark;
    // What the button shows: a caption (upper case text) or a glyph name
    // ("glyph:chain"); empty for backgrounds.
    std::string mark;
    // Backgrounds: layout index and extended (panel open) or compact.
    int layout = 0;
    bool extended = false;
};

std::vector<SkinEntry> BuildManifest();

}  // namespace travik::skin
