// The viewer's rule tables: panel slot records, user level rights, keyboard
// shortcuts and the stale-picture rule.
#include <gtest/gtest.h>

#include <QString>
#include <set>

#include "rules/panel_table.h"
#include "rules/user_level_rights.h"
#include "rules/viewer_geometry.h"
#include "viewer/stale_picture_watch.h"
#include "viewer/viewer_shortcuts.h"

namespace travik::ui {
namespace {

TEST(PanelTable, SlotRecordsCarryTheIdentifiersAndFlagsOfTheirGroup) {
    struct Row {
        int style, slot;
        std::uint16_t commandId;
        std::uint32_t toolTip;
        std::uint8_t kind;
        std::uint16_t flags;
    };
    // Each row is a panel style and slot with the record PanelSlot must return. The same slot
    // differs between styles: slot 0 has tool tip 6100 on style 6 but 6101 on style 8, and slot 64
    // has flags 0x03 on style 17 but 0 on style 0.
    const Row rows[] = {
        {6, 0, 8250, 6100, 2, 0x03},        // channel key, present
        {8, 0, 8250, 6101, 2, 0x03},        // the same key is a preset on a PTZ panel
        {6, 15, 8265, 6100, 2, 0x03},       //
        {6, 16, 8271, 6102, 2, 0x00},       // multi-picture key, not on this panel
        {8, 33, 8288, 6119, 2, 0x03},       // focus far
        {15, 34, 8220, 6120, 2, 0x03},      // PIP / +
        {15, 37, 8223, 6123, 2, 0x20},      // reboot: supervisor only, absent here
        {15, 41, 8227, 6127, 2, 0x43},      // record: rank 30
        {15, 54, 8240, 6140, 2, 0x07},      // LEFT: its images differ per layout
        {15, 58, 8244, 6144, 2, 0x07},      //
        {15, 59, 8310, 6145, 0x40, 0x10B},  // TURBO toggle
        {15, 60, 8312, 6146, 0x40, 0x10B},  // PTZ toggle
        {15, 61, 8313, 6147, 0x40, 0x43},   // R.E.T.R. toggle
        {17, 64, 8291, 6150, 2, 0x03},      // digital zoom
        {0, 64, 8291, 6150, 2, 0x00},       // a camera has no panel at all
    };
    for (const Row& r : rows) {
        const PanelButtonSlot s = PanelSlot(r.style, r.slot);
        SCOPED_TRACE(testing::Message() << "style " << r.style << " slot " << r.slot);
        EXPECT_EQ(s.slot, r.slot);
        EXPECT_EQ(s.commandId, r.commandId);
        EXPECT_EQ(s.toolTipId, r.toolTip);
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_EQ(s.flags, r.flags);
    }
    // Style 0 reports kStyleNoPanel, style 15 no style flags, and model 18 maps to style 0.
    EXPECT_EQ(PanelStyleFlags(0), kStyleNoPanel);
    EXPECT_EQ(PanelStyleFlags(15), 0u);
    EXPECT_EQ(PanelStyleOf(18), 0) << "an unknown model shows no panel";
}

// Walks every slot from 0 to kPanelSlotCount - 1; set::insert gives false in .second for an id
// already seen, so a repeated id fails with its slot. The allowed ranges are 8220 to 8244, 8250 to
// 8265, 8271 to 8292 and 8310 to 8353, with 8311 left out of the last.
TEST(PanelTable, CommandIdentifiersAreUniqueAndInTheirRanges) {
    std::set<std::uint16_t> seen;
    for (int slot = 0; slot < kPanelSlotCount; ++slot) {
        const std::uint16_t id = SlotCommandId(slot);
        EXPECT_TRUE(seen.insert(id).second) << slot;
        const bool inRange = (id >= 8250 && id <= 8265) || (id >= 8220 && id <= 8244) ||
                             (id >= 8271 && id <= 8292) || (id >= 8310 && id <= 8353);
        EXPECT_TRUE(inRange) << slot << " " << id;
        EXPECT_NE(id, 8311) << "the power button's";
    }
}

TEST(UserLevelRights, EachLevelMayUseItsButtons) {
    const std::uint16_t ids[] = {1001, 1122, 1123, 1124, 1049, 1047, 1048, 8192, 8193, 8311};
    struct Row {
        std::uint16_t code;
        int number, rank;
        const char* allowed;  // one character per id above
    };
    // Each row maps a code to a level number and rank, and its Y/N string is read position by
    // position against ids: code 600 gives level 2, rank 4, and only 1001 allowed.
    const Row rows[] = {
        {0, 0, 60, "YYYYYYYYYY"},
        {500, 1, 40, "YYYNYYNYYN"},
        {600, 2, 4, "YNNNNNNNNN"},
        {550, 3, 20, "YYYNYYNYYN"},
    };
    for (const Row& r : rows) {
        const int number = LevelNumberForCode(r.code, 0);
        EXPECT_EQ(number, r.number) << r.code;
        EXPECT_EQ(RankOf(number), r.rank);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(MayUse(number, ids[i]), r.allowed[i] == 'Y') << r.code << " " << ids[i];
        }
        // 8200 is not among the guarded ids, and every level may use it.
        EXPECT_TRUE(MayUse(number, 8200)) << "unguarded controls are everybody's";
    }
    // The second argument is the number returned for a code no row knows: 123 with 3 gives 3.
    EXPECT_EQ(LevelNumberForCode(123, 3), 3) << "an unknown code keeps the number";
    EXPECT_FALSE(MayUse(7, 1001)) << "an unknown level may use no guarded button";
}

TEST(ViewerGeometry, FullScreenKeepsThePicturesShapeCentred) {
    struct Row {
        int sw, sh, pw, ph;
        PixelRect expected;
    };
    // Width and height are scaled to keep the picture's aspect; rects are left, top, right,
    // bottom. For 1280x1024 with 704x576 the width is 1024 * 704 / 576 = 1251, the left is (1280 -
    // 1251) / 2 = 14, and the right is 14 + 1251 = 1265. For 800x1000 the height is 800 * 576 /
    // 704 = 654, the top is 173, and the bottom is 827. A zero screen gives an empty rect.
    const Row rows[] = {
        {1280, 1024, 704, 576, {14, 0, 1265, 1024}},  // the height decides
        {800, 1000, 704, 576, {0, 173, 800, 827}},    // the width decides
        {1920, 1080, 704, 576, {300, 0, 1620, 1080}}, {1920, 1080, 704, 480, {168, 0, 1752, 1080}},
        {704, 576, 704, 576, {0, 0, 704, 576}},       {0, 0, 704, 576, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        const PixelRect got = FitPicture(r.sw, r.sh, r.pw, r.ph);
        SCOPED_TRACE(testing::Message() << r.sw << "x" << r.sh << " " << r.pw << "x" << r.ph);
        EXPECT_EQ(got.left, r.expected.left);
        EXPECT_EQ(got.top, r.expected.top);
        EXPECT_EQ(got.right, r.expected.right);
        EXPECT_EQ(got.bottom, r.expected.bottom);
    }
    // Centred: (1280 - 722) / 2 = 279 and (1000 - 680) / 2 = 160.
    const PixelPoint centre = CentreIn({0, 0, 1280, 1000}, 722, 680);
    EXPECT_EQ(centre.x, 279);
    EXPECT_EQ(centre.y, 160);
}

TEST(ViewerShortcuts, KeysPressOnlyTheKeysThePanelHas) {
    using A = Shortcut::Action;
    struct Row {
        int key, style;
        Shortcut expected;
    };
    // A key gives a panel slot only when the style has that key: Plus is slot 30 on style 8, 34 on
    // style 15, and nothing on style 1. Digits 1 to 9 are slots 0 to 8, yet Key_5 gives nothing on
    // style 15 and Key_0 nothing on style 6. F11 and Space act on any style, with slot -1, and an
    // empty Shortcut means no action.
    const Row rows[] = {
        {Qt::Key_Left, 15, {A::PanelKey, 54}},
        {Qt::Key_Up, 15, {A::PanelKey, 55}},
        {Qt::Key_Down, 8, {A::PanelKey, 57}},
        {Qt::Key_Right, 8, {A::PanelKey, 58}},
        {Qt::Key_Plus, 8, {A::PanelKey, 30}},
        {Qt::Key_Minus, 8, {A::PanelKey, 31}},
        {Qt::Key_Plus, 15, {A::PanelKey, 34}},
        {Qt::Key_Equal, 15, {A::PanelKey, 34}},
        {Qt::Key_Minus, 15, {A::PanelKey, 35}},
        {Qt::Key_Plus, 1, {}},
        {Qt::Key_1, 15, {A::PanelKey, 0}},
        {Qt::Key_4, 15, {A::PanelKey, 3}},
        {Qt::Key_5, 15, {}},
        {Qt::Key_9, 6, {A::PanelKey, 8}},
        {Qt::Key_9, 8, {A::PanelKey, 8}},
        {Qt::Key_0, 6, {}},
        {Qt::Key_Left, 0, {}},
        {Qt::Key_F11, 0, {A::FullScreen, -1}},
        {Qt::Key_Space, 0, {A::Snapshot, -1}},
        {Qt::Key_A, 15, {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ShortcutForKey(r.key, r.style), r.expected) << r.key << " style " << r.style;
    }
    // The hint is the key's symbol for that slot on that style, and an empty string where no key
    // reaches it.
    EXPECT_EQ(ShortcutHintForSlot(54, 15), QStringLiteral("\u2190"));
    EXPECT_EQ(ShortcutHintForSlot(31, 8), QStringLiteral("\u2212"));
    EXPECT_EQ(ShortcutHintForSlot(8, 6), QStringLiteral("9"));
    EXPECT_EQ(ShortcutHintForSlot(9, 6), QString()) << "no key for channel 10";
    EXPECT_EQ(ShortcutHintForSlot(54, 0), QString());
}

TEST(StalePictureWatch, StaleAfterThreeFrameIntervalsAndNeverWithinASecond) {
    // Three frame intervals, 3000 / fps, with a 1000 ms floor: 25 fps gives 120, raised to 1000; 1
    // fps gives 3000; 0.5 fps gives 6000. A zero or negative rate falls back to 1000.
    EXPECT_EQ(StalePictureWatch::ThresholdMs(25.0f), 1000u);
    EXPECT_EQ(StalePictureWatch::ThresholdMs(1.0f), 3000u);
    EXPECT_EQ(StalePictureWatch::ThresholdMs(0.5f), 6000u);
    EXPECT_EQ(StalePictureWatch::ThresholdMs(0.0f), 1000u);
    EXPECT_EQ(StalePictureWatch::ThresholdMs(-3.0f), 1000u);

    StalePictureWatch watch;
    // With no picture seen yet, any tick count reads as not stale.
    EXPECT_FALSE(watch.IsStale(100000, 25.0f)) << "nothing to be stale before a first picture";
    // Across the wrap of the tick count.
    const std::uint32_t t = 0xFFFFFF00u;
    watch.OnPicture(t, 1234);
    EXPECT_FALSE(watch.IsStale(t + 999, 25.0f));
    EXPECT_TRUE(watch.IsStale(t + 1000, 25.0f));
    EXPECT_FALSE(watch.IsStale(t + 2999, 1.0f));
    EXPECT_TRUE(watch.IsStale(t + 3000, 1.0f));
    // The second argument of OnPicture comes back unchanged from lastPictureTime, apart from the
    // tick count used for staleness.
    EXPECT_EQ(watch.lastPictureTime(), 1234);
}

}  // namespace
}  // namespace travik::ui
