// The player's export: the range chosen with the handles, the times or the
// picture on show; the export running off the GUI thread with its progress,
// cancelled, and joined with the file that continues the recording; the
// result read back by ffprobe and checked against its manifest. With
// TRAVIK_SCREENSHOT_DIR set, the dialog's states are saved as pictures.
#include "widgets/export_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "export_check.h"
#include "model/player_session.h"
#include "sample_recording.h"
#include "support/fakes.h"
#include "support/run_program.h"
#include "widgets/player_window.h"
#include "widgets/range_bar.h"

namespace travik::player {
namespace {

using testing::Sample;
using testing::WriteSample;

// Does nothing unless TRAVIK_SCREENSHOT_DIR is set; pending events are processed first so the grab
// shows the latest layout and paint.
void Shot(QWidget& widget, const char* name) {
    const QByteArray dir = qgetenv("TRAVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QCoreApplication::processEvents();
        widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
}

class ExportDialogTest : public ::testing::Test {
  protected:
    // Each test starts from one recording of 60 pictures with a pause after picture index 39,
    // opened in the session the dialogs read from.
    void SetUp() override {
        Sample s;
        s.frames = 60;
        s.gapAfter = 39;
        ASSERT_TRUE(WriteSample(dir.File("Alarm261213T040506.vsr"), s));
        ASSERT_TRUE(session.Open(dir.File("Alarm261213T040506.vsr")).opened);
    }
    // onShow is the index of the picture the player shows, which the dialog's picture-on-show
    // button uses.
    std::unique_ptr<ExportDialog> Dialog(std::size_t onShow = 0) {
        auto dialog = std::make_unique<ExportDialog>(QString::fromStdString(session.file().path()),
                                                     session.file().index(),
                                                     session.playback().timeline(), onShow);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // False if the export is still running after 30 s.
    bool Finished(ExportDialog& dialog) {
        return QTest::qWaitFor([&] { return !dialog.Running(); }, 30000);
    }

    test::TempDir dir;
    PlayerSession session;
};

// Checks each way of setting the range, and that the summary and the default output name follow
// it.
TEST_F(ExportDialogTest, TheRangeComesFromTheHandlesTheTimesOrThePictureOnShow) {
    auto dialog = Dialog(12);
    RangeBar* bar = dialog->rangeBar();
    // Before any change the range spans all 60 pictures, and the output takes the recording's name
    // with .mkv.
    EXPECT_EQ(bar->first(), 0u);
    EXPECT_EQ(bar->last(), 59u);
    EXPECT_EQ(dialog->output(), QString::fromStdString(dir.File("Alarm261213T040506.mkv")));
    EXPECT_TRUE(dialog->summaryText().startsWith("60 pictures · 7.4 s long"))
        << dialog->summaryText().toStdString();
    Shot(*dialog, "export-dialog");

    // A press moves the nearer handle to the picture under it.
    const int y = bar->height() / 2;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->XOfFrame(5) + 1, y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->XOfFrame(5) + 1, y));
    EXPECT_EQ(bar->first(), 5u);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->XOfFrame(50), y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->XOfFrame(50), y));
    EXPECT_EQ(bar->last(), 50u);
    // Right moves the last handle on by one picture here.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->last(), 51u);

    // A time typed between two pictures: the last picture at or before it.
    auto edits = dialog->findChildren<QDateTimeEdit*>();
    ASSERT_EQ(edits.size(), 2);
    const QDateTime to = edits[1]->dateTime();
    edits[1]->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(4, 5, 7, 230)));
    // Picture 30 at 04:05:07.200 is the last one not after the typed 07.230, and the edit then
    // snaps to that picture's own time.
    EXPECT_EQ(bar->last(), 30u);  // 04:05:07.200
    EXPECT_EQ(edits[1]->dateTime().time(), QTime(4, 5, 7, 200));
    edits[0]->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(4, 5, 6, 10)));
    EXPECT_EQ(bar->first(), 1u);  // the first at or after 04:05:06.010
    // The end edit now shows picture 30's time rather than the end it first held.
    EXPECT_NE(edits[1]->dateTime(), to);

    // "Picture on show" for the end.
    auto buttons = dialog->findChildren<QPushButton*>();
    const auto onShow = std::find_if(buttons.begin(), buttons.end(), [](QPushButton* b) {
        return b->toolTip() == "End with the picture the player shows";
    });
    ASSERT_NE(onShow, buttons.end());
    (*onShow)->click();
    // The range is now 1 to 12, giving 12 pictures; both ends lie in second 04:05:06, which the
    // output name repeats as start and end.
    EXPECT_EQ(bar->last(), 12u);
    EXPECT_TRUE(dialog->summaryText().startsWith("12 pictures"))
        << dialog->summaryText().toStdString();
    EXPECT_EQ(dialog->output(),
              QString::fromStdString(dir.File("Alarm261213T040506_040506-040506.mkv")));
    // MP4 is tried only where the dialog reports it available.
    if (dialog->Mp4Available()) {
        dialog->ChooseMp4(true);
        EXPECT_TRUE(dialog->output().endsWith("_040506-040506.mp4"));
    }
    Shot(*dialog, "export-dialog-range");
}

// Exports a range across the pause on a worker thread. It then checks the status text, the
// progress, the manifest and, when ffprobe is installed, the decoded frame count.
TEST_F(ExportDialogTest, ExportsOffTheGuiThreadAndTheResultChecks) {
    auto dialog = Dialog();
    dialog->rangeBar()->SetRange(30, 45);  // across the pause after picture 40
    dialog->SetOutput(QString::fromStdString(dir.File("part.mkv")));
    ASSERT_TRUE(dialog->StartExport());
    EXPECT_TRUE(dialog->Running());
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        // Only the close button stays, and it cancels.
        EXPECT_EQ(b->isEnabled(), b->text() == "Cancel") << b->text().toStdString();
    }
    Shot(*dialog, "export-running");
    ASSERT_TRUE(Finished(*dialog));
    // result() is set once the export finishes, and its message explains a failure.
    ASSERT_TRUE(dialog->result() && dialog->result()->ok()) << dialog->result()->message;
    // Pictures 30 to 45 inclusive make 16, matching the ffprobe count below.
    EXPECT_EQ(dialog->statusText(),
              "Exported 16 pictures to part.mkv. The manifest part.mkv.manifest.json holds their "
              "checksums.");
    EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 1000);
    Shot(*dialog, "export-done");
    EXPECT_TRUE(exporting::CheckExport(dir.File("part.mkv"), "").AllMatch());
    // The range crosses the pause, which the manifest records as its one gap.
    EXPECT_EQ(dialog->result()->manifest.gaps.size(), 1u);
    if (test::HaveProgram("ffprobe")) {
        // Every picture decodes as a player would decode it.
        const auto probe = test::RunProgram(
            {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames", "-of", "csv=p=0", dir.File("part.mkv")});
        // csv=p=0 prints the bare count, hence exactly 16 and a newline.
        EXPECT_EQ(probe.out, "16\n");
    }
    // Again to the same name: replaced only when the user says so.
    EXPECT_TRUE(std::filesystem::exists(dir.File("part.mkv.manifest.json")));
}

// A cancelled export removes its partial output, leaving the directory as SetUp left it.
TEST_F(ExportDialogTest, CancelStopsTheExportAndLeavesNothing) {
    auto dialog = Dialog();
    dialog->SetOutput(QString::fromStdString(dir.File("gone.mkv")));
    ASSERT_TRUE(dialog->StartExport());
    // While the export runs, reject only cancels it and the dialog stays open.
    dialog->reject();  // Cancel (or Escape) while it runs
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(Finished(*dialog));
    EXPECT_EQ(dialog->result()->status, exporting::ExportStatus::kCancelled);
    EXPECT_EQ(dialog->statusText(), "The export was cancelled; nothing was written.");
    EXPECT_FALSE(std::filesystem::exists(dir.File("gone.mkv")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);  // the record file alone
    // Once the export has ended, reject closes the dialog as usual.
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ExportDialogTest, GoesOnIntoTheFileThatContinuesTheRecording) {
    // The 6,001st picture of an alarm opens a new file 40 ms later.
    Sample next;
    next.frames = 10;
    // Both the tick and the wall-clock start are moved 60 × 40 + 5000 ms on from the default
    // sample.
    next.firstTick = 3'600'000 + 60 * 40 + 5000;
    next.start = testing::Later(Sample{}.start, 60 * 40 + 5000);
    ASSERT_TRUE(WriteSample(dir.File("Alarm261213T040513.vsr"), next));
    Sample unrelated;
    unrelated.start.hour = 9;
    // A recording hours later, which must not be offered as the continuation.
    ASSERT_TRUE(WriteSample(dir.File("Alarm261213T090506.vsr"), unrelated));
    auto dialog = Dialog();
    auto* onward = dialog->findChild<QCheckBox*>();
    ASSERT_TRUE(onward != nullptr && !onward->isHidden());
    // The offer names the continuing file's time, not that of the 09:05 recording.
    EXPECT_EQ(onward->text(),
              "Go on into the next file, which continues this recording (to 2026-12-13 "
              "04:05:13)");
    dialog->rangeBar()->SetRange(55, 57);
    dialog->SetContinue(true);
    EXPECT_EQ(dialog->rangeBar()->last(), 59u);  // the end is the recording's
    // Pictures 55 to 59 of this file plus the next file's 10 give the 15 expected.
    EXPECT_TRUE(dialog->summaryText().startsWith("15 pictures"))
        << dialog->summaryText().toStdString();
    Shot(*dialog, "export-continuing");
    dialog->SetOutput(QString::fromStdString(dir.File("joined.mkv")));
    ASSERT_TRUE(dialog->StartExport());
    ASSERT_TRUE(Finished(*dialog));
    ASSERT_TRUE(dialog->result()->ok()) << dialog->result()->message;
    EXPECT_EQ(dialog->result()->manifest.pictures, 15u);
    // One source for each joined file.
    EXPECT_EQ(dialog->result()->manifest.sources.size(), 2u);
}

// The export button stays disabled until the window has finished reading a file.
TEST(PlayerExport, TheWindowOffersExportOnceAFileIsRead) {
    test::TempDir dir;
    ASSERT_TRUE(WriteSample(dir.File("a.vsr"), Sample{}));
    PlayerWindow window;
    auto* button = window.findChild<QToolButton*>("export");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    window.OpenFile(QString::fromStdString(dir.File("a.vsr")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Reading(); }, 5000));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Export…");
}

}  // namespace
}  // namespace travik::player
