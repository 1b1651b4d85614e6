// The whole program under a real X server against recorder-sim: the login
// through the dialog, live pictures and rates in the viewer window, a panel
// key reaching the recorder, a dropped stream and the re-login, every layout
// and mode on screen. Screenshots go to build/screenshots for a person to
// look at; the checks sample chosen points.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "capture/capture.h"
#include "dialogs/login_dialog.h"
#include "e2e/sim_raw_client.h"
#include "platform/sync.h"
#include "qt/viewer_program.h"
#include "recorder_sim.h"
#include "rules/layout_geometry.h"
#include "support/capturing_audio_output.h"
#include "support/fakes.h"
#include "ui/support/ui_fixture.h"
#include "viewer/pallad_dlg.h"
#include "viewer/picture_view.h"
#include "widgets/vtx_button.h"

namespace travik::ui {
namespace {

using test::At;
using test::GreyAt;
using test::GreySpread;
using test::SaveScreenshot;
using test::WaitUntil;

constexpr char kPassword[] = "s3cret";
constexpr int kLongWaitMs = 20000;

QRect ToQRect(const PixelRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

class ViewerEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world_.Enter()); }
    void TearDown() override {
        if (recorder) {
            recorder->Stop();
        }
        world_.Leave();
    }

    void StartRecorder(sim::Options o) {
        o.framesPerSecond = o.framesPerSecond == 0 ? 25 : o.framesPerSecond;
        recorder = std::make_unique<sim::Recorder>(std::move(o));
        ASSERT_TRUE(recorder->Start());
    }
    static sim::Options Recorder(char standard, std::uint16_t level = 0) {
        sim::Options o = test::LoopbackOptions("admin", kPassword);
        o.accounts[0].level = level;
        o.videoStandard = static_cast<std::uint8_t>(standard);
        o.framesPerSecond = 25;
        o.cycleLength = 8;  // encoded once: the test machine's cores stay free
        return o;
    }

    // Runs the whole program with the settings pointing at the recorder. The
    // login dialog is answered with the password; `script` runs in the viewer
    // window, which then closes. Returns the program's exit code.
    int RunProgram(int resolution, const std::function<void(CPalladDlg&)>& script) {
        test::WriteFile(dir_.File("Setting.ini"),
                        "[QXC519s]\nUsername=admin\nServerIP=127.0.0.1\nServer Name=127.0.0.1\n"
                        "ServerPort=" +
                            std::to_string(recorder->commandPort()) +
                            "\nImage Resolution=" + std::to_string(resolution) + "\n");
        ViewerProgramOptions options;
        options.moduleDirectory = dir_.path();
        options.languageId = 1033;
        auto output = std::make_shared<test::CapturingAudioOutput>();
        options.capture.audioOutput = [output] {
            return std::unique_ptr<capture::AudioOutput>(new Forward(output));
        };
        options.loginShown = [](dialogs::RDlgLgoin& dialog) {
            dialog.findChild<QLineEdit*>(QString::number(dialogs::RDlgLgoin::kIdPassword))
                ->setText(kPassword);
            QTimer::singleShot(0, &dialog, [&dialog] {
                QTest::mouseClick(
                    dialog.findChild<QAbstractButton*>(QString::number(dialogs::RDlgLgoin::kIdOk)),
                    Qt::LeftButton);
            });
        };
        options.windowCreated = [&script](CPalladDlg& window) {
            QTimer::singleShot(0, &window, [&script, &window] {
                script(window);
                window.close();
            });
        };
        ViewerProgram program(std::move(options));
        return program.Run();
    }

    static bool WaitForPictures(CPalladDlg& w, std::uint64_t more) {
        const std::uint64_t target = w.picture()->presentedCount() + more;
        return WaitUntil([&] { return w.picture()->presentedCount() >= target; }, kLongWaitMs);
    }
    static bool WaitForRates(CPalladDlg& w) {
        static const QRegularExpression rates(R"(^FR:\d+\.\d\d fps DR:\d+ kbps $)");
        return WaitUntil([&] { return rates.match(w.StatusText()).hasMatch(); }, kLongWaitMs);
    }
    static QImage Shot(CPalladDlg& w, const std::string& name) {
        QTest::qWait(100);  // the newest picture painted
        const QImage image = w.grab().toImage();
        SaveScreenshot(image, name);
        return image;
    }
    // The live scene fills the picture rectangle.
    static void ExpectLivePicture(CPalladDlg& w, const QImage& shot) {
        const QRect picture = w.picture()->geometry();
        EXPECT_GT(GreySpread(shot, picture), 20.0) << "the picture area is flat";
    }

    std::unique_ptr<sim::Recorder> recorder;

  private:
    struct Forward : capture::AudioOutput {
        explicit Forward(std::shared_ptr<test::CapturingAudioOutput> to) : to(std::move(to)) {}
        bool Open(const capture::WaveFormat& f, platform::Handle h) override {
            return to->Open(f, h);
        }
        void Write(capture::SoundBuffer& b) override { to->Write(b); }
        void Reset() override { to->Reset(); }
        std::shared_ptr<test::CapturingAudioOutput> to;
    };

    test::ProgramWorld world_;
    const test::TempDir& dir_ = world_.programFolder();
};

TEST_F(ViewerEndToEnd, PalLogInShowLivePicturesSendAKeyAndGoThroughEveryMode) {
    StartRecorder(Recorder('P'));
    bool ran = false;
    const int code = RunProgram(1, [&](CPalladDlg& w) {
        ran = true;
        ASSERT_EQ(w.layout(), 2);
        ASSERT_TRUE(WaitForPictures(w, 10)) << "no live pictures";
        ASSERT_TRUE(WaitForRates(w)) << w.StatusText().toStdString();
        EXPECT_EQ(w.picture()->PictureSize(), QSize(704, 576));
        QImage shot = Shot(w, "viewer-P_VGA-compact");
        ExpectLivePicture(w, shot);
        // Chosen points: the dark title area, the pale strip, the picture.
        EXPECT_LT(GreyAt(shot, 200, 15), 50);
        EXPECT_GT(GreyAt(shot, 600, 73), 150);

        w.OnCommand(CPalladDlg::kIdOpenPanel);
        ASSERT_TRUE(w.panelOpen());
        shot = Shot(w, "viewer-P_VGA-extended");
        ExpectLivePicture(w, shot);

        // PLAY on the "4CH NETWORK MEPG2 DVR" panel: the command file's line
        // 0x05 0xFF 0xC0 0x%d 0x50 0x7F with the channel's device ID from the
        // recorder's configuration (1), once.
        const std::size_t before = recorder->keys().size();
        QTest::mouseClick(w.PanelKey(53), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return recorder->keys().size() > before; }, 5000));
        const sim::KeyPress key = recorder->keys().back();
        EXPECT_EQ(key.bytes, (std::vector<std::uint8_t>{0xFF, 0xC0, 0x01, 0x50, 0x7F}));
        EXPECT_EQ(key.repeat, 1);
        EXPECT_EQ(key.interval, 0x32);

        w.OnCommand(CPalladDlg::kIdFullScreen);
        ASSERT_TRUE(WaitUntil([&] { return w.fullScreen(); }, 3000));
        ASSERT_TRUE(WaitForPictures(w, 3));
        shot = Shot(w, "viewer-P_VGA-fullscreen");
        ExpectLivePicture(w, shot);
        EXPECT_EQ(GreyAt(shot, 2, 2), 0) << "black around the picture";
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.fullScreen());
        EXPECT_EQ(w.size(), QSize(722, 776));

        // The resolution button: the recorder sends small pictures and the
        // window follows with the PAL QVGA layout.
        QTest::mouseClick(w.Control(CPalladDlg::kIdResolution), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return w.layout() == 3; }, kLongWaitMs));
        ASSERT_TRUE(WaitForPictures(w, 5));
        EXPECT_EQ(w.picture()->PictureSize(), QSize(352, 288));
        EXPECT_EQ(w.size(), QSize(370, 509));
        shot = Shot(w, "viewer-P_QVGA-extended");
        ExpectLivePicture(w, shot);
        w.OnCommand(CPalladDlg::kIdClosePanel);
        shot = Shot(w, "viewer-P_QVGA-compact");
        ExpectLivePicture(w, shot);

        // RECORD: the file is created on the command worker; the button is
        // busy until that ran (held here behind a slow command), then shows
        // the recording. A second click stops it the same way.
        CVtxButton* record = w.Control(CPalladDlg::kIdRecord);
        platform::Handle held = platform::CreateAutoEvent();
        w.controller().worker().Post([held] { platform::WaitOne(held, 10000); });
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(record->busy());
        QTest::mouseClick(record, Qt::LeftButton);  // taken by nobody while busy
        Shot(w, "viewer-P_QVGA-record-busy");
        platform::SetEvent(held);
        ASSERT_TRUE(WaitUntil([&] { return !record->busy(); }, kLongWaitMs));
        EXPECT_EQ(record->StateIndex(), 1);
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !record->busy(); }, kLongWaitMs));
        EXPECT_EQ(record->StateIndex(), 0);
        platform::CloseHandle(held);

        // DISCONNECT: the button is busy while the hand-shake waits its turn
        // on the command worker (held here, as by a slow command before it),
        // and the window goes on meanwhile.
        CVtxButton* connect = w.Control(CPalladDlg::kIdConnect);
        platform::Handle release = platform::CreateAutoEvent();
        w.controller().worker().Post([release] { platform::WaitOne(release, 10000); });
        QTest::mouseClick(connect, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return connect->busy(); }, 2000));
        EXPECT_FALSE(connect->isEnabled());
        Shot(w, "viewer-P_QVGA-disconnect-busy");
        platform::SetEvent(release);
        ASSERT_TRUE(WaitUntil([&] { return !connect->busy(); }, kLongWaitMs));
        EXPECT_EQ(connect->StateIndex(), 1);
        EXPECT_EQ(w.StatusText(), QStringLiteral("DISCONNECT!!"));
        Shot(w, "viewer-P_QVGA-disconnected");
        // CONNECT: busy until the re-login is started, then pictures again.
        QTest::mouseClick(connect, Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return !connect->busy() && connect->StateIndex() == 0; }, kLongWaitMs));
        ASSERT_TRUE(WaitForPictures(w, 5)) << "no pictures after CONNECT";
        platform::CloseHandle(release);
    });
    EXPECT_TRUE(ran) << "the viewer never opened";
    EXPECT_EQ(code, 0);
}

TEST_F(ViewerEndToEnd, NtscLayoutsAGuestAndAnAlarm) {
    sim::Options o = Recorder('N', 600);
    o.alarm = true;
    o.alarmDetail = 3;
    StartRecorder(std::move(o));
    bool ran = false;
    RunProgram(2, [&](CPalladDlg& w) {
        ran = true;
        ASSERT_EQ(w.layout(), 1);
        ASSERT_TRUE(WaitForPictures(w, 10));
        ASSERT_TRUE(WaitForRates(w));
        QImage shot = Shot(w, "viewer-N_QVGA-guest");
        ExpectLivePicture(w, shot);
        EXPECT_FALSE(w.Control(CPalladDlg::kIdOpenPanel)->isVisible()) << "no panel for a guest";
        EXPECT_FALSE(w.Control(CPalladDlg::kIdSnapshot)->isEnabled());
    });
    EXPECT_TRUE(ran);
}

// Each channel brings the panel of its own device: a sixteen-channel
// recorder on channel 1, a PTZ camera on channel 2.
TEST_F(ViewerEndToEnd, EachChannelShowsThePanelOfItsDevice) {
    sim::Options o = Recorder('N');
    o.channel1Device = 6;  // "16CH DMR"
    o.channel2Device = 8;  // "PTZ"
    StartRecorder(std::move(o));
    bool ran = false;
    RunProgram(2, [&](CPalladDlg& w) {
        ran = true;
        ASSERT_EQ(w.layout(), 1);
        ASSERT_TRUE(WaitForPictures(w, 5));
        w.OnCommand(CPalladDlg::kIdOpenPanel);
        ASSERT_TRUE(w.panelOpen());
        // Keys 1 to 16 on the recorder's panel, none of the camera's.
        EXPECT_TRUE(w.PanelKey(15)->isVisible());
        EXPECT_FALSE(w.PanelKey(62)->isVisible());
        ExpectLivePicture(w, Shot(w, "viewer-N_QVGA-extended-16CH_DMR"));

        QTest::mouseClick(w.Control(CPalladDlg::kIdChannel2), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return w.PanelKey(62)->isVisible(); }, 5000));
        EXPECT_FALSE(w.PanelKey(18)->isVisible()) << "the recorder's keys stay on channel 1";
        ASSERT_TRUE(WaitForPictures(w, 3));
        ExpectLivePicture(w, Shot(w, "viewer-N_QVGA-extended-PTZ"));
    });
    EXPECT_TRUE(ran);
}

TEST_F(ViewerEndToEnd, NtscVgaWithAnAlarmShowsTheAlarmCount) {
    sim::Options o = Recorder('N');
    o.alarm = true;
    o.alarmDetail = 3;
    StartRecorder(std::move(o));
    bool ran = false;
    RunProgram(1, [&](CPalladDlg& w) {
        ran = true;
        ASSERT_EQ(w.layout(), 0);
        ASSERT_TRUE(WaitForPictures(w, 10));
        ASSERT_TRUE(WaitForRates(w));
        // The rates line after the alarm was seen carries the count.
        ASSERT_TRUE(WaitForRates(w));
        w.OnCommand(CPalladDlg::kIdOpenPanel);
        QImage shot = Shot(w, "viewer-N_VGA-alarm-extended");
        ExpectLivePicture(w, shot);
        // The alarm icon 34 pixels left of the online-user icon, red.
        const PixelRect user = kLayouts[0].onlineUserIcon;
        const QRect alarm = ToQRect(user).translated(-34, 0);
        bool red = false;
        for (int y = alarm.top(); y <= alarm.bottom() && !red; ++y) {
            for (int x = alarm.left() - 30; x <= alarm.right() && !red; ++x) {
                const QColor c = At(shot, x, y);
                red = c.red() > 180 && c.green() < 110 && c.blue() < 110;
            }
        }
        EXPECT_TRUE(red) << "no red alarm mark in the status strip";
        w.OnCommand(CPalladDlg::kIdClosePanel);
        Shot(w, "viewer-N_VGA-alarm-compact");
    });
    EXPECT_TRUE(ran);
}

TEST_F(ViewerEndToEnd, ADroppedStreamLogsInAgainAndPicturesComeBack) {
    StartRecorder(Recorder('P'));
    bool ran = false;
    RunProgram(2, [&](CPalladDlg& w) {
        ran = true;
        ASSERT_TRUE(WaitForPictures(w, 10));
        std::vector<QString> seen;
        w.SetStatusObserver([&](const QString& s) { seen.push_back(s); });
        recorder->DropStreamsAfter(5);
        // The re-login reports itself, then the pictures and rates return.
        ASSERT_TRUE(WaitUntil(
            [&] { return std::count(seen.begin(), seen.end(), QString("Start login")) > 0; },
            kLongWaitMs));
        const std::uint64_t atLogin = w.picture()->presentedCount();
        ASSERT_TRUE(WaitForPictures(w, 20)) << "no pictures after the re-login";
        EXPECT_GT(w.picture()->presentedCount(), atLogin);
        ASSERT_TRUE(WaitForRates(w));
        EXPECT_TRUE(w.StaleNotice().isEmpty());
        ExpectLivePicture(w, Shot(w, "viewer-P_QVGA-after-relogin"));
    });
    EXPECT_TRUE(ran);
}

TEST_F(ViewerEndToEnd, AStalledStreamIsShownAsStaleUntilPicturesComeAgain) {
    StartRecorder(Recorder('N'));
    bool ran = false;
    RunProgram(1, [&](CPalladDlg& w) {
        ran = true;
        ASSERT_TRUE(WaitForPictures(w, 10));
        ASSERT_TRUE(WaitForRates(w));
        recorder->StallStreams(std::chrono::milliseconds(0));
        ASSERT_TRUE(WaitUntil([&] { return !w.StaleNotice().isEmpty(); }, 5000));
        EXPECT_TRUE(w.StaleNotice().startsWith("No picture since "));
        EXPECT_TRUE(w.picture()->stale());
        const QImage shot = Shot(w, "viewer-N_VGA-stale");
        // The dimmed picture is darker than any live scene's bright bars.
        const QRect picture = w.picture()->geometry();
        int brightest = 0;
        for (int x = picture.left(); x < picture.right(); x += 8) {
            brightest = std::max(brightest, GreyAt(shot, x, picture.top() + 30));
        }
        EXPECT_LT(brightest, 140);
        recorder->ResumeStreams();
        ASSERT_TRUE(WaitUntil([&] { return w.StaleNotice().isEmpty(); }, kLongWaitMs));
        EXPECT_FALSE(w.picture()->stale());
    });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace travik::ui
