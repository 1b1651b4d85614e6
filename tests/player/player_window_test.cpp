// The player's window on the offscreen platform: what it shows for a file,
// playing forwards and backwards, the timeline's drag guard, dropping a
// file, damaged and foreign files, the folder's next file. With
// TRAVIK_SCREENSHOT_DIR set, the states are also saved as pictures to look
// at.
#include "widgets/player_window.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "sample_recording.h"
#include "support/fakes.h"
#include "widgets/picture_view.h"
#include "widgets/timeline_bar.h"

namespace travik::player {
namespace {

using testing::Sample;
using testing::WriteSample;

void Shot(QWidget& window, const char* name) {
    const QByteArray dir = qgetenv("TRAVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QCoreApplication::processEvents();
        window.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
}

class PlayerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Sample s;
        s.frames = 50;
        s.gapAfter = 30;
        ASSERT_TRUE(WriteSample(dir.File("261213T040506.vsr"), s));
        Sample next{10, 352, 240, 3};
        next.start.hour = 5;
        ASSERT_TRUE(WriteSample(dir.File("261213T050506.vsr"), next));
        window.resize(1000, 680);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Opens a file and waits until it is indexed.
    bool Open(const std::string& name) {
        return window.OpenFile(QString::fromStdString(dir.File(name))) && Indexed();
    }
    bool Indexed() {
        return QTest::qWaitFor([&] { return window.session().Indexed(); }, 5000);
    }

    test::TempDir dir;
    PlayerWindow window;
};

TEST_F(PlayerWindowTest, ShowsTheFirstPictureAndWhatTheFileHolds) {
    Shot(window, "player-empty");
    // The first picture is there as soon as the file opens; the index follows.
    ASSERT_TRUE(window.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr"))));
    EXPECT_FALSE(window.view()->picture().isNull());
    ASSERT_TRUE(Indexed());
    const QImage& picture = window.view()->picture();
    EXPECT_EQ(picture.size(), QSize(704, 576));
    EXPECT_EQ(window.detailsText(),
              "Recorder 192.168.1.10 (QX519) · channel 1 · 704×576 · high quality · 50 pictures");
    EXPECT_TRUE(window.bannerText().isEmpty());
    EXPECT_EQ(window.session().playback().Frame(), 0u);
    Shot(window, "player-paused");
}

TEST_F(PlayerWindowTest, PlaysForwardsAndBackwardsAndSteps) {
    ASSERT_TRUE(Open("261213T040506.vsr"));
    window.TogglePlay();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.session().playback().Frame() >= 5; }, 3000));
    Shot(window, "player-playing");
    window.TogglePlay();
    const std::size_t paused = window.session().playback().Frame();
    QTest::qWait(120);
    EXPECT_EQ(window.session().playback().Frame(), paused);
    window.Step(1);
    EXPECT_EQ(window.session().playback().Frame(), paused + 1);
    window.Step(-1);
    window.Step(-1);
    EXPECT_EQ(window.session().playback().Frame(), paused - 1);

    window.SeekTo(20);
    window.SetSpeed(5);  // 4x
    window.SetBackwards(true);
    window.TogglePlay();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.session().playback().Frame() <= 10; }, 3000));
    Shot(window, "player-reverse");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.session().playback().Playing(); }, 3000));
    EXPECT_EQ(window.session().playback().Frame(), 0u);
}

TEST_F(PlayerWindowTest, TheTimelineSeeksByDragAndIgnoresPlaybackMeanwhile) {
    ASSERT_TRUE(Open("261213T040506.vsr"));
    TimelineBar* bar = window.timeline();
    const int y = bar->height() / 2;
    const int x = bar->width() * 3 / 4;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_TRUE(bar->dragging());
    const std::size_t target = bar->FrameAtX(x);
    EXPECT_EQ(window.session().playback().Frame(), target);  // a press seeks at once
    bar->SetPosition(2);  // playback's update while the user holds the handle
    EXPECT_EQ(bar->position(), target);
    QMouseEvent move(QEvent::MouseMove, QPointF(x / 2, y), bar->mapToGlobal(QPointF(x / 2, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x / 2, y));
    EXPECT_FALSE(bar->dragging());
    EXPECT_EQ(window.session().playback().Frame(), bar->FrameAtX(x / 2));
    bar->SetPosition(3);
    EXPECT_EQ(bar->position(), 3u);
}

TEST_F(PlayerWindowTest, ADroppedFileOpensAndNeighboursFollowInTimeOrder) {
    QMimeData text;
    text.setText("not a file");
    EXPECT_FALSE(window.view()->TakeDrop(text));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.File("261213T040506.vsr")))});
    EXPECT_TRUE(window.view()->TakeDrop(mime));
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 50u);
    window.OpenNeighbour(1);
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 10u);
    EXPECT_EQ(window.view()->picture().size(), QSize(352, 240));
    window.OpenNeighbour(1);  // the last one: stays
    EXPECT_EQ(window.session().playback().FrameCount(), 10u);
    window.OpenNeighbour(-1);
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 50u);
}

TEST_F(PlayerWindowTest, DamagedFilesPlayWithAWarningAndForeignOnesAreRefused) {
    std::string bytes = test::ReadFile(dir.File("261213T040506.vsr"));
    bytes.resize(bytes.size() - 3000);
    test::WriteFile(dir.File("cut.vsr"), bytes);
    ASSERT_TRUE(Open("cut.vsr"));
    EXPECT_TRUE(window.bannerText().startsWith("The recording was cut off: the last "));
    EXPECT_TRUE(window.bannerText().endsWith("49 complete pictures play."));
    window.SeekTo(30);
    Shot(window, "player-damaged");

    test::WriteFile(dir.File("other.vsr"), "RIFF and nothing else, certainly not a recording");
    EXPECT_FALSE(window.OpenFile(QString::fromStdString(dir.File("other.vsr"))));
    EXPECT_EQ(window.bannerText(),
              "other.vsr: This file can't be played: this is not a record file, or its header "
              "is damaged.");
    EXPECT_EQ(window.session().playback().FrameCount(), 49u);  // the cut file stays open
    Shot(window, "player-refused");
}

TEST_F(PlayerWindowTest, TheFileListShowsTheFolder) {
    ASSERT_TRUE(Open("261213T040506.vsr"));
    auto* files = window.findChild<QDockWidget*>("files");
    ASSERT_NE(files, nullptr);
    files->show();  // listed when it opens
    auto* list = files->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "2026-12-13 04:05:06");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "10");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    window.SeekTo(31);  // after the pause: the time jumps by five seconds
    Shot(window, "player-file-list");
}

TEST_F(PlayerWindowTest, SnapshotOfTheCurrentPicture) {
    ASSERT_TRUE(Open("261213T040506.vsr"));
    window.SeekTo(7);
    ASSERT_TRUE(window.SaveSnapshot(QString::fromStdString(dir.File("seven.jpg"))));
    QImage saved(QString::fromStdString(dir.File("seven.jpg")));
    EXPECT_EQ(saved.size(), QSize(704, 576));
}

}  // namespace
}  // namespace travik::player
