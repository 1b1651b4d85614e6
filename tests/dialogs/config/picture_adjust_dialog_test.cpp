// The picture adjustment dialog against recorder-sim: the values command 5
// carries for slider positions 0, 50 and 100, the same positions shown again
// when the dialog reads them back (command 12), Default, and the failures.
#include "dialogs/config/picture_adjust_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <thread>

#include "dialogs/config/sheet_fixture.h"

namespace travik::dialogs::config {
namespace {

using cfg_positions = travik::config::SliderPositions;

// Adds to the sheet fixture the helpers this dialog needs: slider setting, button presses by
// object name, and a full open-and-read cycle through the viewer's entry point.
class PictureAdjustTest : public SheetTest {
  protected:
    // All three sliders get the same position, so each case of the table below checks one position
    // for brightness, contrast and saturation at once.
    static void SetSliders(CPictureAdjustDialog& dialog, int position) {
        for (const char* name : {"brightness", "contrast", "saturation"}) {
            dialog.findChild<QSlider*>(name)->setValue(position);
        }
    }
    static void Press(QDialog& dialog, const char* name) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
    }
    // Opens the dialog as button 1124 does and notes the positions it shows.
    std::optional<cfg_positions> PositionsShownOnOpening() {
        std::optional<cfg_positions> shown;
        // The pending call captures `shown` by reference, so it must not outlive this frame;
        // making `scope` its context object ties it to this frame.
        QObject scope;  // no dialog: the call below is dropped with it
        // The zero-delay call runs once an event loop turns. If RunPictureAdjustment opens the
        // dialog, the call finds it, reads its positions and rejects it, so the call below
        // returns.
        QTimer::singleShot(0, &scope, [&] {
            if (auto* dialog = test::VisibleTopLevel<CPictureAdjustDialog>()) {
                shown = dialog->Positions();
                dialog->reject();
            }
        });
        RunPictureAdjustment(nullptr);
        // Stays nullopt when no visible dialog was found, for example when opening failed.
        return shown;
    }
};

TEST_F(PictureAdjustTest, OkSendsTheConvertedValuesAndOpeningShowsThemAgain) {
    StartRecorder();
    const struct {
        int position;
        // Traced from the table: brightness runs -90..90, contrast 0..192 and saturation 27..227.
        // The fourth value truncates, so position 0 gives 27 x 90 / 127 = 19.1 → 19, and position
        // 100 gives 227 x 90 / 127 = 160.9 → 160.
        sim::PictureAdjust sent;  // brightness, contrast, saturation, saturation x 90 / 127
    } cases[] = {
        {0, {-90, 0, 27, 19}},
        {50, {0, 96, 127, 90}},
        {100, {90, 192, 227, 160}},
    };
    for (const auto& c : cases) {
        CPictureAdjustDialog dialog({50, 50, 50});
        dialog.show();
        SetSliders(dialog, c.position);
        // The spin box follows its slider, so it shows the position itself, not the converted
        // value.
        EXPECT_EQ(dialog.findChild<QSpinBox*>("contrastBox")->value(), c.position);
        Press(dialog, "ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(recorder->pictureAdjust(), c.sent) << c.position;
        // Reading the values back must map each sent set, including the truncated fourth value,
        // onto the same slider position.
        EXPECT_EQ(PositionsShownOnOpening(), (cfg_positions{c.position, c.position, c.position}))
            << c.position;
    }
    // No case of the loop may have shown any message.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PictureAdjustTest, DefaultSetsTheFactoryValues) {
    StartRecorder();
    // The positions start away from the middle, so Default visibly moves every slider.
    CPictureAdjustDialog dialog({0, 100, 3});
    dialog.show();
    Press(dialog, "default");
    Press(dialog, "ok");
    // Default gives the same values as position 50 in the table above, and the simulator's own
    // Neutral() agrees.
    EXPECT_EQ(recorder->pictureAdjust(), (sim::PictureAdjust{0, 96, 127, 90}));
    EXPECT_TRUE(recorder->pictureAdjust().Neutral());
}

TEST_F(PictureAdjustTest, FailuresShowTheirMessage) {
    StartRecorder();
    // Only the next command is refused, which here is the read made on opening.
    recorder->RefuseCommands(1);
    EXPECT_EQ(PositionsShownOnOpening(), std::nullopt) << "no dialog without the recorder's values";
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4030});

    CPictureAdjustDialog dialog({50, 50, 50});
    dialog.show();
    SetSliders(dialog, 80);
    // This refusal hits the send made by OK rather than a read.
    recorder->RefuseCommands(1);
    Press(dialog, "ok");
    EXPECT_EQ(messages.Shown().back(), 4026u);
    EXPECT_TRUE(dialog.isVisible()) << "kept for another try";
    Press(dialog, "cancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PictureAdjustTest, OkSendsThroughTheRunnerAndWaitsForItsResultTakingNoInput) {
    StartRecorder();
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "sent");
        CPictureAdjustDialog dialog({50, 50, 50});
        std::function<bool()> work;
        std::function<void(bool)> done;
        // The runner captures the send (work) and its completion (done) instead of running them,
        // so the test decides when each part runs and on which thread.
        dialog.SetRunner([&](std::function<bool()> w, std::function<void(bool)> d) {
            work = std::move(w);
            done = std::move(d);
        });
        dialog.show();
        SetSliders(dialog, 100);
        const auto before = recorder->pictureAdjust();
        Press(dialog, "ok");
        ASSERT_TRUE(work) << "the command ran on the window thread";
        // While the send is pending, the dialog takes no input and the recorder still holds the
        // old values.
        EXPECT_FALSE(dialog.isEnabled());
        EXPECT_EQ(recorder->pictureAdjust(), before);
        // The refusal is set after OK and just before work runs, so it lands on the send itself.
        recorder->RefuseCommands(refused ? 1 : 0);
        bool sent = false;
        // Work runs on another thread, as a real runner would run it. It is joined before done
        // runs, so `sent` is set by then.
        std::thread worker([&] { sent = work(); });
        worker.join();
        // Done runs on the test's own thread, which is also the window thread, with the result of
        // work.
        done(sent);
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_EQ(dialog.isVisible(), refused) << "kept for another try only when refused";
        if (!refused) {
            EXPECT_EQ(recorder->pictureAdjust(), (sim::PictureAdjust{90, 192, 227, 160}));
        }
    }
}

}  // namespace
}  // namespace travik::dialogs::config
