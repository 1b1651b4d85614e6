// The player's window on the offscreen platform: what it shows for a file,
// playing forwards and backwards, the timeline's drag guard, dropping a
// file, damaged and foreign files, the folder's next file. With
// TRAVIK_SCREENSHOT_DIR set, the states are also saved as pictures to look
// at.
#include "widgets/player_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "capture/alarm_log.h"
#include "dialogs/alarm_list_dialog.h"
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
        // Shortcuts are the active window's (a display without a window
        // manager activates nothing by itself).
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Opens a file and waits until it is read.
    bool Open(const std::string& name) {
        window.OpenFile(QString::fromStdString(dir.File(name)));
        return Indexed();
    }
    bool Indexed() {
        return QTest::qWaitFor([&] { return !window.Reading(); }, 20000) &&
               window.session().Indexed();
    }

    test::TempDir dir;
    PlayerWindow window;
};

TEST_F(PlayerWindowTest, ShowsTheFirstPictureAndWhatTheFileHolds) {
    Shot(window, "player-empty");
    ASSERT_TRUE(Open("261213T040506.vsr"));
    const QImage& picture = window.view()->picture();
    EXPECT_EQ(picture.size(), QSize(704, 576));
    EXPECT_EQ(window.detailsText(),
              "Recorder 192.168.1.10 (QX519) · channel 1 · 704×576 · high quality · 50 pictures");
    EXPECT_TRUE(window.bannerText().isEmpty());
    EXPECT_EQ(window.session().playback().Frame(), 0u);
    Shot(window, "player-paused");
}

// The alarm list's "--at": the file opens at that picture once it is read,
// paused; a number past the end is its last picture; the next file opened
// starts at its first again.
TEST_F(PlayerWindowTest, AFileOpenedAtAPictureShowsThatPicture) {
    struct Case {
        std::optional<std::size_t> at;
        std::size_t frame;
    } cases[] = {{30, 30}, {0, 0}, {49, 49}, {5000, 49}, {std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.value_or(SIZE_MAX));
        window.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr")), c.at);
        ASSERT_TRUE(Indexed());
        EXPECT_EQ(window.session().playback().Frame(), c.frame);
        EXPECT_FALSE(window.session().playback().Playing());
    }
}

// The alarm list from the player: the chosen alarm plays in this window,
// from its first picture, and the list closes.
TEST_F(PlayerWindowTest, TheAlarmListPlaysTheChosenAlarmHere) {
    const std::string log = dir.File("alarms.db");
    {
        capture::AlarmLog writer(capture::AlarmLog::Options{log, 64, 2000, {}});
        capture::AlarmStartInfo info;
        info.recordFile = dir.File("261213T040506.vsr");
        info.firstPicture = 27;
        writer.Start(info);
    }
    ::setenv("TRAVIK_ALARM_LOG", log.c_str(), 1);
    bool listed = false;
    bool closed = false;
    QTimer::singleShot(0, &window, [&] {
        auto* list = dynamic_cast<dialogs::AlarmListDialog*>(QApplication::activeModalWidget());
        if (list != nullptr) {
            listed = list->entries().size() == 1;
            list->PlayCurrent();
            closed = !list->isVisible();
            list->reject();  // a no-op when it closed itself
        }
    });
    window.findChild<QToolButton*>("alarms")->click();
    ::unsetenv("TRAVIK_ALARM_LOG");
    EXPECT_TRUE(listed);
    EXPECT_TRUE(closed);
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().Frame(), 27u);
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
    EXPECT_TRUE(window.Reading());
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
    window.OpenFile(QString::fromStdString(dir.File("other.vsr")));
    ASSERT_TRUE(Indexed());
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

// An indexer held until it is stopped (or, should nobody stop it, for ten
// seconds): says whether it was stopped.
struct HeldIndexer {
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::atomic<int> ranOut{0};
    std::atomic<bool> release{false};
    PlayerSession::IndexFunction Function() {
        return [this](int fd, std::stop_token stop) {
            ++started;
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            for (int i = 0; i < 1000 && !release && !stop.stop_requested(); ++i) {
                cv.wait_for(lock, stop, std::chrono::milliseconds(10), [] { return false; });
            }
            if (stop.stop_requested()) {
                ++stopped;
            } else if (!release) {
                ++ranOut;
            }
            return capture::IndexRecordFd(fd, {}, stop);
        };
    }
};

TEST_F(PlayerWindowTest, AnotherFileOrClosingStopsTheFileBeingRead) {
    HeldIndexer held;
    window.SetIndexFunction(held.Function());
    window.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr")));
    // The first picture shows while the rest of the file is being read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.view()->picture().isNull(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started == 1; }, 5000));
    EXPECT_TRUE(window.Reading());
    EXPECT_EQ(window.session().playback().FrameCount(), 1u);
    window.SetIndexFunction({});
    window.OpenNeighbour(1);  // Page Down while reading: does not wait for it
    // Stopped, well before it would run out by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return held.stopped == 1; }, 5000));
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 10u);
    EXPECT_EQ(window.view()->picture().size(), QSize(352, 240));
    EXPECT_EQ(held.ranOut, 0);

    // Closing the window stops its reading too.
    {
        PlayerWindow other;
        other.SetIndexFunction(held.Function());
        other.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.started == 2; }, 5000));
    }
    EXPECT_EQ(held.stopped, 2);
    EXPECT_EQ(held.ranOut, 0);
}

// Page Down on the folder's last file while it is read: nothing else opens,
// and the reading the attempt stopped starts again.
TEST_F(PlayerWindowTest, NoNextFileAndTheOpenFileIsStillReadWhole) {
    HeldIndexer held;
    window.SetIndexFunction(held.Function());
    window.OpenFile(QString::fromStdString(dir.File("261213T050506.vsr")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started == 1; }, 5000));
    window.SetIndexFunction({});
    window.OpenNeighbour(1);
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(held.stopped, 1);
    EXPECT_EQ(window.session().playback().FrameCount(), 10u);
    EXPECT_EQ(window.statusBar()->currentMessage(), "This is the last file of the folder.");
}

// A file whose first picture is damaged is read whole before it shows: on
// the worker, so that opening returns at once.
TEST_F(PlayerWindowTest, AFileWithADamagedFirstPictureIsReadOffTheWindowThread) {
    std::string bytes = test::ReadFile(dir.File("261213T040506.vsr"));
    capture::RecordFile whole;
    ASSERT_TRUE(whole.Open(dir.File("261213T040506.vsr")).ok());
    const auto& first = whole.index().frames.front();
    bytes[first.End() - 1] ^= 0x5A;        // its trailing record no longer mirrors the leading one
    bytes[first.PictureOffset()] ^= 0x5A;  // and its picture is spoilt: no copy rebuilds it
    test::WriteFile(dir.File("damaged.vsr"), bytes);
    window.OpenFile(QString::fromStdString(dir.File("damaged.vsr")));
    EXPECT_FALSE(window.session().IsOpen());  // nothing read yet
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 49u);
    EXPECT_TRUE(window.bannerText().contains("damaged bytes")) << window.bannerText().toStdString();
    Shot(window, "player-damaged-first");
}

TEST_F(PlayerWindowTest, EveryShortcutReachesTheWindowWhenTheFileListHasTheFocus) {
    ASSERT_TRUE(Open("261213T040506.vsr"));
    auto* files = window.findChild<QDockWidget*>("files");
    files->show();
    auto* list = files->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
    const Playback& p = window.session().playback();
    auto* stamp = window.findChild<QCheckBox*>();
    ASSERT_NE(stamp, nullptr);

    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(p.Frame(), 1u);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(p.Frame(), 1u);
    QTest::keyClick(list, Qt::Key_Plus);
    EXPECT_EQ(p.SpeedIndex(), kNormalSpeed + 1);
    QTest::keyClick(list, Qt::Key_Minus);
    QTest::keyClick(list, Qt::Key_Minus);
    EXPECT_EQ(p.SpeedIndex(), kNormalSpeed - 1);
    const bool stamped = stamp->isChecked();
    QTest::keyClick(list, Qt::Key_T);
    EXPECT_NE(stamp->isChecked(), stamped);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(p.Playing());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(p.Playing());
    QTest::keyClick(list, Qt::Key_R);
    EXPECT_TRUE(p.Backwards());
    EXPECT_TRUE(p.Playing());
    QTest::keyClick(list, Qt::Key_PageDown);
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 10u);
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_PageUp);
    ASSERT_TRUE(Indexed());
    EXPECT_EQ(window.session().playback().FrameCount(), 50u);
}

// The controls show the playback model's state after every change, and the
// keys are off like the buttons while the file is read.
TEST_F(PlayerWindowTest, TheControlsAgreeWithPlaybackWhateverTheKeys) {
    auto* reverse = window.findChild<QToolButton*>("reverse");
    auto* speed = window.findChild<QComboBox*>("speed");
    auto* play = window.findChild<QToolButton*>("play");
    ASSERT_TRUE(reverse && speed && play);
    const auto agree = [&] {
        const Playback& p = window.session().playback();
        EXPECT_EQ(reverse->isChecked(), p.Backwards());
        EXPECT_EQ(speed->currentIndex(), p.SpeedIndex());
    };
    HeldIndexer held;
    window.SetIndexFunction(held.Function());
    window.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started == 1; }, 5000));
    EXPECT_FALSE(reverse->isEnabled());
    for (int key : {Qt::Key_R, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Space}) {
        QTest::keyClick(&window, static_cast<Qt::Key>(key));
        agree();
    }
    EXPECT_FALSE(window.session().playback().Playing());
    held.release = true;
    ASSERT_TRUE(Indexed());
    EXPECT_TRUE(reverse->isEnabled());
    agree();
    EXPECT_EQ(speed->currentIndex(), kNormalSpeed);
    EXPECT_FALSE(reverse->isChecked());

    // R plays backwards from the picture on show, as the button does.
    window.SeekTo(30);
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_TRUE(window.session().playback().Playing());
    EXPECT_TRUE(window.session().playback().Backwards());
    agree();
    QTest::keyClick(&window, Qt::Key_Minus);
    agree();
    reverse->click();  // forwards again, still playing
    EXPECT_FALSE(window.session().playback().Backwards());
    EXPECT_TRUE(window.session().playback().Playing());
    agree();
    window.OpenNeighbour(1);
    ASSERT_TRUE(Indexed());
    agree();
    EXPECT_FALSE(play->icon().isNull());
}

TEST_F(PlayerWindowTest, PausingOnAndOffMovesOnThroughThePictures) {
    ASSERT_TRUE(Open("261213T040506.vsr"));
    for (int i = 0; i < 12; ++i) {
        window.TogglePlay();
        QTest::qWait(30);
        window.TogglePlay();
    }
    // 12 × 30 ms at 40 ms a picture: at least a few pictures on.
    EXPECT_GE(window.session().playback().Frame(), 4u);
}

// The window comes up the size it had when it was closed last, and grows
// to show the first recording at its own size as far as the screen has room.
TEST_F(PlayerWindowTest, TheWindowKeepsItsSizeAndFitsTheRecording) {
    {
        PlayerWindow first;
        first.resize(820, 700);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        first.close();
    }
    PlayerWindow second;
    EXPECT_EQ(second.size(), QSize(820, 700));
    second.resize(520, 420);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    second.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.Reading(); }, 5000));
    const QRect room = second.screen()->availableGeometry();
    EXPECT_GT(second.width(), 520);
    EXPECT_TRUE(room.contains(second.frameGeometry())) << room.width() << "x" << room.height();
    const QSize view = second.view()->size();
    EXPECT_TRUE((view.width() >= 704 && view.height() >= 576) ||
                second.frameGeometry().width() >= room.width() - 1 ||
                second.frameGeometry().height() >= room.height() - 1);
}

}  // namespace
}  // namespace travik::player
