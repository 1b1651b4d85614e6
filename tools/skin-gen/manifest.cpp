/*
 * Builds the single list of bitmaps that the generator draws. Four adders run in a fixed order and
 * feed one Builder: layouts, then window buttons, then the panel, then dialogs. Each adder reads
 * names and sizes from the ui tables and pairs them with a role, a state, a mark and a face. The
 * Builder keeps entries in first-seen order and collapses repeated file names, so the earliest
 * adder to name a file decides how it looks. Later repeats may only confirm its size. A size
 * conflict, or a tool image name with no drawing, stops the build with std::logic_error.
 */
#include "manifest.h"

#include <array>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>

#include "rules/layout_geometry.h"
#include "rules/panel_layout.h"
#include "widgets/skin_names.h"

namespace travik::skin {
namespace {

using ui::SlotImage;

// Collects entries keyed by file name, so that an image shared between layouts or tables is drawn
// only once.
class Builder {
  public:
    // Defaults give a dark face with no mark, which suits backgrounds, strips and logos. The
    // layout and extended fields stay at zero and false.
    void Add(std::string_view file, int w, int h, Role role, State state, std::string mark = {},
             Face face = Face::Dark) {
        // An empty name adds nothing and raises no error, so a table can leave an image out by
        // giving an empty string.
        if (file.empty()) {
            return;
        }
        SkinEntry e;
        e.file = std::string(file);
        e.width = w;
        e.height = h;
        e.role = role;
        e.state = state;
        e.mark = std::move(mark);
        e.face = face;
        Push(std::move(e));
    }
    // Backgrounds call this directly because they must set layout and extended, which Add cannot
    // set.
    void Push(SkinEntry e) {
        // Several keys share an image name (the same picture in every layout):
        // the first entry draws it, later ones must agree on its size.
        if (auto it = sizes_.find(e.file); it != sizes_.end()) {
            // If "a.bmp" was pushed at 40×30, a second push at 40×32 throws. A second push at
            // 40×30 is silently dropped, and the first entry's role, state and mark are kept.
            if (it->second != std::pair(e.width, e.height)) {
                throw std::logic_error("skin: " + e.file + " asked for at two sizes");
            }
            return;
        }
        sizes_.emplace(e.file, std::pair(e.width, e.height));
        entries_.push_back(std::move(e));
    }
    // Hands over the entries in the order they were first pushed.
    std::vector<SkinEntry> Take() { return std::move(entries_); }

  private:
    std::vector<SkinEntry> entries_;
    // Holds the first-seen width and height for each file name, and is used only for duplicate
    // checks.
    std::map<std::string, std::pair<int, int>> sizes_;
};

// What each panel key shows.
constexpr std::array<std::string_view, ui::kPanelSlotCount> kSlotMarks = {
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "10",
    "11",
    "12",
    "13",
    "14",
    "15",
    "16",
    "PIP",
    "QUAD",
    "4 CUT",
    "9 CUT",
    "16 CUT",
    "PIP",
    "POP",
    "MULTI",
    "AUTO",
    "ESC",
    "VCR",
    "LIVE",
    "QUAD",
    "FREEZE",
    "glyph:zoom-tele",
    "glyph:zoom-wide",
    "glyph:focus-near",
    "glyph:focus-far",
    "PIP / +",
    "QUAD / \u2212",
    "R.REC",
    "REBOOT",
    "ESC",
    "ENTER",
    "glyph:stop-record",
    "glyph:record",
    "ZOOM",
    "SELECT",
    "LOCK",
    "SEARCH",
    "ENTER",
    "glyph:stop",
    "glyph:record",
    "glyph:rewind",
    "glyph:fast-forward",
    "glyph:pause",
    "glyph:slow",
    "glyph:play",
    "glyph:arrow-left",
    "glyph:arrow-up",
    "MENU",
    "glyph:arrow-down",
    "glyph:arrow-right",
    "TURBO",
    "PTZ",
    "R.E.T.R",
    "glyph:zoom-max-tele",
    "glyph:zoom-max-wide",
    "glyph:digital-zoom",
};

// The mark must begin with the six characters "glyph:", because those are cut off and replaced by
// "glyph:turbo-". Any other mark would give a meaningless glyph name.
std::string TurboMark(std::string_view mark) {
    // "glyph:arrow-left" -> "glyph:turbo-arrow-left"
    return "glyph:turbo-" + std::string(mark.substr(6));
}

// Walks every panel slot in every layout. The same image name appearing in several layouts is
// collapsed by the Builder.
void AddPanel(Builder& b) {
    for (const auto& s : ui::kPanelSlots) {
        // Indexed by the slot number, so every s.slot must be below ui::kPanelSlotCount.
        // std::array's operator[] does not check this.
        const std::string mark(kSlotMarks[s.slot]);
        for (int layout = 0; layout < ui::kLayoutCount; ++layout) {
            auto name = [&](SlotImage image) { return ui::SlotImageName(s, layout, image); };
            // Toggle keys get four images (off and on, each plain and hovered) and have no
            // unavailable image.
            if (s.kind == ui::kSlotToggle) {
                b.Add(name(SlotImage::Normal), s.width, s.height, Role::PanelToggle, State::Normal,
                      mark);
                b.Add(name(SlotImage::Over), s.width, s.height, Role::PanelToggle, State::Over,
                      mark);
                b.Add(name(SlotImage::On), s.width, s.height, Role::PanelToggle, State::On, mark);
                b.Add(name(SlotImage::OnOver), s.width, s.height, Role::PanelToggle, State::OnOver,
                      mark);
                continue;
            }
            // Plain keys get normal, hovered and unavailable images.
            b.Add(name(SlotImage::Normal), s.width, s.height, Role::PanelKey, State::Normal, mark);
            b.Add(name(SlotImage::Over), s.width, s.height, Role::PanelKey, State::Over, mark);
            b.Add(name(SlotImage::Unavailable), s.width, s.height, Role::PanelKey,
                  State::Unavailable, mark);
            // Only slots with a turbo base get turbo images. These use the normal and hovered
            // looks with the turbo glyph, so "glyph:arrow-left" becomes "glyph:turbo-arrow-left".
            if (!s.turboBase.empty()) {
                const std::string turbo = TurboMark(mark);
                b.Add(name(SlotImage::Turbo), s.width, s.height, Role::PanelKey, State::Normal,
                      turbo);
                b.Add(name(SlotImage::TurboOver), s.width, s.height, Role::PanelKey, State::Over,
                      turbo);
            }
        }
    }
}

// For each layout this adds two backgrounds, one status strip and four round panel buttons. The
// two status icons are added once, after the loop.
void AddLayouts(Builder& b) {
    for (int layout = 0; layout < ui::kLayoutCount; ++layout) {
        const auto& g = ui::kLayouts[layout];
        for (bool extended : {false, true}) {
            // The extended window (panel open) and the compact window each give the background its
            // own size.
            const auto& window = extended ? g.extendedWindow : g.compactWindow;
            SkinEntry e;
            e.file =
                extended ? ui::ExtendedBackgroundName(layout) : ui::CompactBackgroundName(layout);
            e.width = window.Width();
            e.height = window.Height();
            e.role = Role::Background;
            e.layout = layout;
            e.extended = extended;
            b.Push(std::move(e));
        }
        b.Add(ui::StatusStripName(layout), g.statusStrip.Width(), g.statusStrip.Height(),
              Role::StatusStrip, State::Normal);
        // The round panel buttons have one size in every layout. If two layouts share a name, the
        // Builder keeps only the first.
        const int w = ui::kPanelButtonSize.width, h = ui::kPanelButtonSize.height;
        b.Add(ui::OpenPanelName(layout, false), w, h, Role::PanelRound, State::Normal,
              "glyph:panel-open");
        b.Add(ui::OpenPanelName(layout, true), w, h, Role::PanelRound, State::Over,
              "glyph:panel-open");
        b.Add(ui::ClosePanelName(layout, false), w, h, Role::PanelRound, State::Normal,
              "glyph:panel-close");
        b.Add(ui::ClosePanelName(layout, true), w, h, Role::PanelRound, State::Over,
              "glyph:panel-close");
    }
    const auto icon = ui::kStatusIconSize;
    b.Add(ui::kOnlineUserIcon, icon.width, icon.height, Role::StatusIcon, State::Normal,
          "glyph:user");
    b.Add(ui::kAlarmIcon, icon.width, icon.height, Role::StatusIcon, State::Normal, "glyph:bell");
}

// Adds title, channel and tool button images. It then checks that every image the tool button
// table names has a drawing.
void AddWindowButtons(Builder& b) {
    constexpr std::array<std::string_view, 4> kTitleGlyphs = {"glyph:minimize", "glyph:fullscreen",
                                                              "glyph:close", "glyph:help"};
    const auto t = ui::kTitleButtonSize;
    // Pairs buttons with kTitleGlyphs by position, so ui::kTitleButtons must not have more than
    // four entries. Their order must be minimize, fullscreen, close, help.
    for (std::size_t i = 0; i < ui::kTitleButtons.size(); ++i) {
        const auto& button = ui::kTitleButtons[i];
        const std::string mark(kTitleGlyphs[i]);
        b.Add(button.normal, t.width, t.height, Role::TitleButton, State::Normal, mark);
        b.Add(button.over, t.width, t.height, Role::TitleButton, State::Over, mark);
    }

    const auto c = ui::kChannelButtonSize;
    for (std::size_t i = 0; i < ui::kChannelButtons.size(); ++i) {
        const auto& button = ui::kChannelButtons[i];
        // The caption counts from one: index 0 gives "CH1".
        const std::string mark = "CH" + std::to_string(i + 1);
        // The enabled images use the on looks, and the disabled images use the plain looks.
        b.Add(button.enable, c.width, c.height, Role::ChannelButton, State::On, mark);
        b.Add(button.enableOver, c.width, c.height, Role::ChannelButton, State::OnOver, mark);
        b.Add(button.disable, c.width, c.height, Role::ChannelButton, State::Normal, mark);
        b.Add(button.disableOver, c.width, c.height, Role::ChannelButton, State::Over, mark);
    }

    // Each tool image's mark and state, by file name.
    struct ToolImage {
        std::string_view file, mark;
        State state;
    };
    // The count in the type must match the initializers. Extra initializers fail to compile.
    // Missing ones would become entries with empty names, which Add skips.
    constexpr std::array<ToolImage, 34> kToolImages = {{
        {"link.bmp", "glyph:link", State::Normal},
        {"link_over.bmp", "glyph:link", State::Over},
        {"link_off.bmp", "glyph:link-off", State::Normal},
        {"link_off_over.bmp", "glyph:link-off", State::Over},
        {"link_n.bmp", "glyph:link", State::Unavailable},
        {"link_off_n.bmp", "glyph:link-off", State::Unavailable},
        {"vga.bmp", "VGA", State::Normal},
        {"vga_over.bmp", "VGA", State::Over},
        {"vga_n.bmp", "VGA", State::Unavailable},
        {"qvga.bmp", "QVGA", State::Normal},
        {"qvga_over.bmp", "QVGA", State::Over},
        {"qvga_n.bmp", "QVGA", State::Unavailable},
        {"high.bmp", "glyph:quality-high", State::Normal},
        {"high_over.bmp", "glyph:quality-high", State::Over},
        {"high_n.bmp", "glyph:quality-high", State::Unavailable},
        {"mid.bmp", "glyph:quality-mid", State::Normal},
        {"mid_over.bmp", "glyph:quality-mid", State::Over},
        {"mid_n.bmp", "glyph:quality-mid", State::Unavailable},
        {"low.bmp", "glyph:quality-low", State::Normal},
        {"low_over.bmp", "glyph:quality-low", State::Over},
        {"low_n.bmp", "glyph:quality-low", State::Unavailable},
        {"Image_Quality.bmp", "glyph:adjust", State::Normal},
        {"Image_Quality_over.bmp", "glyph:adjust", State::Over},
        {"Image_Quality_n.bmp", "glyph:adjust", State::Unavailable},
        {"snapshoot.bmp", "glyph:camera", State::Normal},
        {"snapshoot_over.bmp", "glyph:camera", State::Over},
        {"snapshoot_down.bmp", "glyph:camera", State::Held},
        {"snapshoot_n.bmp", "glyph:camera", State::Unavailable},
        {"Record_Button.bmp", "glyph:record", State::Normal},
        {"Record_Button_over.bmp", "glyph:record", State::Over},
        {"Recording_Button.bmp", "glyph:recording", State::On},
        {"Recording_Button_over.bmp", "glyph:recording", State::OnOver},
        {"Record_Button_n.bmp", "glyph:record", State::Unavailable},
        {"Recording_Button_n.bmp", "glyph:recording", State::Unavailable},
    }};
    constexpr std::array<ToolImage, 7> kMoreToolImages = {{
        {"system_setting.bmp", "glyph:gear", State::Normal},
        {"system_setting_over.bmp", "glyph:gear", State::Over},
        {"system_setting_n.bmp", "glyph:gear", State::Unavailable},
        {"power.bmp", "glyph:power", State::Normal},
        {"power_over.bmp", "glyph:power", State::Over},
        {"power_down.bmp", "glyph:power", State::Held},
        {"power_n.bmp", "glyph:power", State::Unavailable},
    }};
    const auto tool = ui::kToolButtonSize;
    auto addTool = [&](const ToolImage& image) {
        b.Add(image.file, tool.width, tool.height, Role::ToolButton, image.state,
              std::string(image.mark));
    };
    for (const auto& image : kToolImages) {
        addTool(image);
    }
    for (const auto& image : kMoreToolImages) {
        addTool(image);
    }
    // Every name the tool table asks for must have been drawn above.
    std::set<std::string_view> drawn;
    for (const auto& image : kToolImages) {
        drawn.insert(image.file);
    }
    for (const auto& image : kMoreToolImages) {
        drawn.insert(image.file);
    }
    // Compares each non-empty name in every tool button's image and unavailable lists against the
    // two local tables only. A name drawn by another adder would still throw here.
    for (const auto& button : ui::kToolButtons) {
        for (auto list : {std::span<const std::string_view>(button.images),
                          std::span<const std::string_view>(button.unavailable)}) {
            for (auto name : list) {
                if (!name.empty() && !drawn.count(name)) {
                    throw std::logic_error("skin: no drawing for " + std::string(name));
                }
            }
        }
    }
}

// Adds the login background, its buttons, the logo, the application icon, the sheet buttons and
// the folder tree strip.
void AddDialogs(Builder& b) {
    const auto d = ui::kLoginDialogSize;
    b.Add(ui::kLoginBackground, d.width, d.height, Role::LoginBackground, State::Normal);

    // The login dialog's buttons at their sizes (the names are those of the
    // string table, 4200..4217).
    struct DialogButton {
        std::string_view normal, over;
        int w, h;
        std::string_view mark;
        Face face;
    };
    // These sizes are fixed here rather than read from the ui tables. The face picks the colour
    // scheme for each button.
    constexpr std::array<DialogButton, 6> kLoginButtons = {{
        {"login_ok.bmp", "login_ok_over.bmp", 36, 25, "OK", Face::Primary},
        {"login_search.bmp", "login_search_over.bmp", 62, 25, "SEARCH", Face::Dark},
        {"login_cancel.bmp", "login_cancel_over.bmp", 62, 25, "CANCEL", Face::Dark},
        {"login_adress_book.bmp", "login_adress_book_over.bmp", 83, 25, "ADDRESS BOOK",
         Face::Light},
        {"CopyApplication.bmp", "CopyApplication_over.bmp", 26, 24, "glyph:copy", Face::Light},
        {"login_play.bmp", "login_play_over.bmp", 26, 23, "glyph:play", Face::Dark},
    }};
    for (const auto& button : kLoginButtons) {
        b.Add(button.normal, button.w, button.h, Role::DialogButton, State::Normal,
              std::string(button.mark), button.face);
        b.Add(button.over, button.w, button.h, Role::DialogButton, State::Over,
              std::string(button.mark), button.face);
    }

    const auto logo = ui::kLogoSize;
    b.Add(ui::kLogo, logo.width, logo.height, Role::Logo, State::Normal);
    const auto icon = ui::kApplicationIconSize;
    b.Add(ui::kApplicationIcon, icon.width, icon.height, Role::AppIcon, State::Normal);

    const auto sheet = ui::kSheetButtonSize;
    constexpr std::array<std::string_view, 3> kSheetCaptions = {"EXIT", "APPLY", "REBOOT"};
    // Pairs buttons with kSheetCaptions by position, so ui::kSheetButtons must not have more than
    // three entries. Each gets normal, hovered and held images.
    for (std::size_t i = 0; i < ui::kSheetButtons.size(); ++i) {
        const auto& button = ui::kSheetButtons[i];
        const std::string mark(kSheetCaptions[i]);
        b.Add(button.normal, sheet.width, sheet.height, Role::DialogButton, State::Normal, mark);
        b.Add(button.over, sheet.width, sheet.height, Role::DialogButton, State::Over, mark);
        b.Add(button.held, sheet.width, sheet.height, Role::DialogButton, State::Held, mark);
    }

    // The folder tree images form one row. A side of 16 with 5 images, for example, gives an image
    // 80 wide and 16 high.
    b.Add(ui::kFolderTreeImages, ui::kFolderTreeImageSide * ui::kFolderTreeImageCount,
          ui::kFolderTreeImageSide, Role::FolderTree, State::Normal);
}

}  // namespace

// The order of calls matters: it sets which adder claims a shared name first, and it is the order
// in which main writes the files.
std::vector<SkinEntry> BuildManifest() {
    Builder b;
    AddLayouts(b);
    AddWindowButtons(b);
    AddPanel(b);
    AddDialogs(b);
    return b.Take();
}

}  // namespace travik::skin
