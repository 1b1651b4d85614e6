// The panel table: on every recorder's panel, in every layout, the keys lie
// inside the window's extended area below the picture, off the close-panel
// button, and no two of them overlap.
#include "rules/panel_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace travik::ui {
namespace {

// Walks every layout, every style and every slot in turn, so one failure message names the layout,
// style and slot that broke the rule.
TEST(PanelLayout, PresentKeysFitTheExtendedAreaAndNeverOverlap) {
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        const auto& g = kLayouts[layout];
        // The allowed area spans the picture's width, starts kPanelFirstRowGap below the picture's
        // bottom and stops 4 pixels above the extended window's bottom edge.
        const PixelRect panel{g.picture.left, g.picture.bottom + kPanelFirstRowGap, g.picture.right,
                              g.extendedWindow.bottom - 4};
        for (int style = 0; style < kPanelStyleCount; ++style) {
            for (int a = 0; a < kPanelSlotCount; ++a) {
                // A slot absent from this style is skipped both as the subject and as a partner in
                // the overlap check.
                if (!SlotPresent(style, a)) {
                    continue;
                }
                const PixelRect ra = SlotRect(kPanelSlots[a], layout);
                const std::string where = "layout " + std::to_string(layout) + " style " +
                                          std::to_string(style) + " slot " + std::to_string(a);
                EXPECT_TRUE(ra.left >= panel.left && ra.right <= panel.right &&
                            ra.top >= panel.top && ra.bottom <= panel.bottom)
                    << where;
                EXPECT_FALSE(ra.Intersects(g.closePanel)) << where;
                // Starting b at a + 1 checks each pair once, not twice or against itself.
                for (int b = a + 1; b < kPanelSlotCount; ++b) {
                    if (SlotPresent(style, b)) {
                        EXPECT_FALSE(ra.Intersects(SlotRect(kPanelSlots[b], layout)))
                            << where << " and slot " << b;
                    }
                }
            }
        }
    }
}

TEST(PanelLayout, PresenceFollowsTheStyleTable) {
    EXPECT_FALSE(SlotPresent(0, 0));  // "CAMERA": no panel at all
    EXPECT_TRUE(kPanelStyles[0].noPanel);
    // Slots 45 and 59 are present in style 1 while their neighbours 44 and 60 are not, so both
    // edges of that run are pinned.
    EXPECT_TRUE(SlotPresent(1, 45));
    EXPECT_TRUE(SlotPresent(1, 59));
    EXPECT_FALSE(SlotPresent(1, 44));
    EXPECT_FALSE(SlotPresent(1, 60));
    // Slot 64 depends on the style: present in 17, absent in 8.
    EXPECT_TRUE(SlotPresent(17, 64));
    EXPECT_FALSE(SlotPresent(8, 64));
    EXPECT_TRUE(SlotPresent(15, 61));
    EXPECT_FALSE(SlotPresent(16, 61));
}

TEST(PanelLayout, ImageNamesFollowTheSkinsConventions) {
    const auto& ch1 = kPanelSlots[0];
    // The hover image takes the plain name with "_a" added before the extension.
    EXPECT_EQ(SlotImageName(ch1, 2, SlotImage::Normal), "ch1.bmp");
    EXPECT_EQ(SlotImageName(ch1, 2, SlotImage::Over), "ch1_a.bmp");
    const auto& left = kPanelSlots[54];
    EXPECT_EQ(SlotImageName(left, 1, SlotImage::Turbo), "N_QVGA_LEFT_TURBO.bmp");
    EXPECT_EQ(SlotImageName(left, 1, SlotImage::TurboOver), "N_QVGA_LEFT_TURBO_OVER.bmp");
    // Layout 3's turbo arrows are the NTSC QVGA ones.
    EXPECT_EQ(SlotImageName(left, 3, SlotImage::Turbo), "N_QVGA_LEFT_TURBO.bmp");
    // The layout picks the prefix of the turbo arrow images: layouts 1 and 3 give "N_QVGA_",
    // layout 2 gives "P_VGA_".
    EXPECT_EQ(SlotImageName(left, 2, SlotImage::Turbo), "P_VGA_LEFT_TURBO.bmp");
    EXPECT_EQ(SlotImageName(kPanelSlots[30], 0, SlotImage::Turbo), "2Col_zoom_turbo_in.bmp");
    EXPECT_EQ(SlotImageName(kPanelSlots[30], 0, SlotImage::TurboOver), "2Col_zoom_turbo_in_a.bmp");
    const auto& turbo = kPanelSlots[59];
    EXPECT_EQ(SlotImageName(turbo, 0, SlotImage::Normal), "tubro_close.bmp");
    EXPECT_EQ(SlotImageName(turbo, 0, SlotImage::Over), "tubro_close_over.bmp");
    // The turbo slot swaps names between its off and on states, and each state has its own hover
    // image.
    EXPECT_EQ(SlotImageName(turbo, 0, SlotImage::On), "tubro.bmp");
    EXPECT_EQ(SlotImageName(turbo, 0, SlotImage::OnOver), "tubro_over.bmp");
    EXPECT_EQ(SlotImageName(turbo, 0, SlotImage::Unavailable), "");
    EXPECT_EQ(SlotImageName(kPanelSlots[60], 0, SlotImage::Normal), "ptz_off.bmp");
    EXPECT_EQ(SlotImageName(kPanelSlots[61], 0, SlotImage::Normal), "alarm_enable_close.bmp");
}

}  // namespace
}  // namespace travik::ui
