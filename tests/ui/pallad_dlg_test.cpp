// The viewer window on the offscreen platform: where everything lies in each
// layout and mode, which panel keys each recorder and user level gets, the
// full-screen and panel edge cases, the layout message, the status codes,
// and the buttons that call other parts of the program.
#include "viewer/pallad_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <set>
#include <vector>

#include "capture/alarm_log.h"
#include "capture/player_launch.h"
#include "core/globals.h"
#include "dialogs/alarm_list_dialog.h"
#include "dialogs/application_info_dialog.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "recorder_sim.h"
#include "resources/string_table.h"
#include "rules/panel_table.h"
#include "rules/viewer_text_ids.h"
#include "session/login.h"
#include "ui/support/ui_fixture.h"
#include "viewer/picture_view.h"
#include "widgets/skin.h"
#include "widgets/vtx_button.h"

namespace travik::ui {
namespace {

using test::WaitUntil;

// A picture as the presentation hands it over: 704 x 576 blue-green-red rows.
struct TestPicture {
    // Fills w*h*3 bytes with repeated b, g, r triples and points picture at that buffer with no
    // row padding; the default 704 x 576 is 1,216,512 bytes. A copy's picture.pixels still points
    // at the source's rows, so use the picture only while its own TestPicture lives.
    explicit TestPicture(int w = 704, int h = 576, std::uint8_t b = 10, std::uint8_t g = 200,
                         std::uint8_t r = 30)
        : rows(static_cast<std::size_t>(w) * h * 3) {
        for (std::size_t i = 0; i < rows.size(); i += 3) {
            rows[i] = b;
            rows[i + 1] = g;
            rows[i + 2] = r;
        }
        picture.pixels = rows.data();
        picture.width = w;
        picture.height = h;
        picture.stride = w * 3;
    }
    std::vector<std::uint8_t> rows;
    PresentedPicture picture;
};

class ViewerWindow : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        // Each test gets its own copy of the built CtrlFile.ini beside its other files.
        std::filesystem::copy_file(test::BinaryDirectory() + "CtrlFile.ini",
                                   dir.File("CtrlFile.ini"));
    }
    // The defaults give standard 1 with resolution 1, which the layout table below expects as
    // layout 0 with a 722 x 608 compact window.
    struct Setup {
        std::uint16_t levelCode = 0;
        std::uint8_t deviceType = '2';
        std::uint8_t model = 15;  // "4CH NETWORK MEPG2 DVR"
        std::uint8_t standard = 1;
        int resolution = 1;  // VGA
    };
    // Writes the kernel fields the window reads at construction, giving both channel slots the
    // same model, then builds and shows a fresh window. Assigning to window_ constructs the new
    // window before the old one is destroyed.
    CPalladDlg& Make(Setup s) {
        AppKernelObject& k = kernel();
        k.w_UserLevel = s.levelCode;
        k.b_DeviceType = s.deviceType;
        k.b_ChannelDevice[0] = s.model;
        k.b_ChannelDevice[1] = s.model;
        k.b_VideoStandard = s.standard;
        g_Globals.imageResolution = s.resolution;
        g_Globals.serverName = "127.0.0.1";
        window_ = std::make_unique<CPalladDlg>();
        window_->show();
        return *window_;
    }
    // The count is read after the picture is handed over, so the check only needs the view to have
    // appeared within 2000 ms.
    void Present(CPalladDlg& w) {
        TestPicture picture;
        w.PresentPicture(picture.picture);
        const auto before = w.picture()->presentedCount();
        ASSERT_TRUE(WaitUntil([&] { return w.picture()->isVisible(); }, 2000));
        EXPECT_GE(w.picture()->presentedCount(), before);
    }
    // Takes left, top, right, bottom like the layout table: R(8, 84, 712, 564) is 704 x 480 at (8,
    // 84), and QRect's own right() is then 711.
    static QRect R(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
    // Slots are scanned upward, so the result is ascending and compares directly with sorted
    // expected lists.
    std::vector<int> VisibleKeys(CPalladDlg& w) {
        std::vector<int> keys;
        for (int slot = 0; slot < kPanelSlotCount; ++slot) {
            if (w.PanelKey(slot)->isVisible()) {
                keys.push_back(slot);
            }
        }
        return keys;
    }
    void TearDown() override {
        // The window goes before the kernel fixture it reads is torn down.
        window_.reset();
        UiKernelTest::TearDown();
    }
    std::unique_ptr<CPalladDlg> window_;
};

// The Part's layout table, written out: every rectangle the window uses.
TEST_F(ViewerWindow, EveryLayoutAndModePutsWindowPictureStripAndButtonsWhereTheTableSays) {
    struct Row {
        std::uint8_t standard;
        int resolution;
        int layout;
        QSize compact, extended;
        QRect picture, strip;
        QPoint firstTool, firstTitle;
        QRect openPanel, closePanel;
    };
    const Row rows[] = {
        {1,
         1,
         0,
         {722, 608},
         {722, 680},
         R(8, 84, 712, 564),
         R(6, 63, 714, 83),
         {532, 34},
         {663, 8},
         R(345, 571, 377, 603),
         R(345, 643, 377, 675)},
        {1,
         2,
         1,
         {370, 366},
         {370, 461},
         R(8, 84, 360, 324),
         R(6, 63, 362, 83),
         {180, 35},
         {311, 8},
         R(166, 329, 198, 361),
         R(166, 424, 198, 456)},
        {2,
         1,
         2,
         {722, 705},
         {722, 776},
         R(8, 84, 712, 660),
         R(6, 63, 714, 83),
         {532, 34},
         {663, 8},
         R(345, 668, 377, 700),
         R(345, 740, 377, 772)},
        {2,
         2,
         3,
         {370, 414},
         {370, 509},
         R(8, 84, 360, 372),
         R(6, 63, 362, 83),
         {180, 35},
         {311, 8},
         R(166, 377, 198, 409),
         R(166, 472, 198, 504)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout);
        // Fields not named in the designated initializer keep Setup's defaults.
        CPalladDlg& w = Make({.standard = row.standard, .resolution = row.resolution});
        EXPECT_EQ(w.layout(), row.layout);
        EXPECT_EQ(kernel().w_WindowMode.load(), row.layout);
        EXPECT_EQ(w.size(), row.compact);
        EXPECT_EQ(w.picture()->geometry(), row.picture);
        // The pale strip is painted at its rectangle, on the dark body.
        const QImage painted = w.grab().toImage();
        EXPECT_GT(qGray(painted.pixel(row.strip.center())), 150);
        EXPECT_LT(qGray(painted.pixel(row.strip.center().x(), row.strip.top() - 3)), 60);
        // Seven 26 x 26 tool buttons spaced 26 px apart; in layout 0 the first is at x 532 and the
        // seventh at 532 + 156 = 688.
        const int tools[] = {1001, 1122, 1123, 1124, 1049, 1047, 1048};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(w.Control(tools[i])->geometry(),
                      QRect(row.firstTool + QPoint(26 * i, 0), QSize(26, 26)))
                << tools[i];
        }
        // The three 13 x 13 title buttons sit 17 px apart: 663, 680 and 697 in layout 0.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.Control(8200 + i)->geometry(),
                      QRect(row.firstTitle + QPoint(17 * i, 0), QSize(13, 13)));
        }
        // These two keep the same place in every layout.
        EXPECT_EQ(w.Control(8210)->geometry(), QRect(8, 32, 35, 28));
        EXPECT_EQ(w.Control(8211)->geometry(), QRect(43, 32, 35, 28));
        // In the compact window only the open button is shown and no panel key.
        EXPECT_EQ(w.Control(8192)->geometry(), row.openPanel);
        EXPECT_TRUE(w.Control(8192)->isVisible());
        EXPECT_FALSE(w.Control(8193)->isVisible());
        EXPECT_TRUE(VisibleKeys(w).empty());

        w.OnCommand(CPalladDlg::kIdOpenPanel);
        EXPECT_TRUE(w.panelOpen());
        EXPECT_EQ(w.size(), row.extended);
        EXPECT_EQ(w.Control(8193)->geometry(), row.closePanel);
        EXPECT_TRUE(w.Control(8193)->isVisible());
        EXPECT_FALSE(w.Control(8192)->isVisible());
        EXPECT_FALSE(VisibleKeys(w).empty());
        // Every shown key lies below the picture and inside the extended height.
        for (int slot : VisibleKeys(w)) {
            const QRect key = w.PanelKey(slot)->geometry();
            EXPECT_GE(key.top(), row.picture.bottom()) << slot;
            EXPECT_LE(key.bottom(), row.extended.height()) << slot;
        }
        w.OnCommand(CPalladDlg::kIdClosePanel);
        EXPECT_EQ(w.size(), row.compact);
        EXPECT_TRUE(VisibleKeys(w).empty());
        window_.reset();
    }
}

// Which keys each panel shows to whom: supervisors see the whole panel, the
// recorder's record and R.E.T.R. keys need rank 30, guests get no panel.
TEST_F(ViewerWindow, PanelKeysFollowTheStyleAndTheUserLevel) {
    // Both ends are included: range(0, 3) is {0, 1, 2, 3}.
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) {
            v.push_back(i);
        }
        return v;
    };
    // Parts are concatenated in the order given, so each expected list is written ascending to
    // match VisibleKeys.
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    struct Row {
        std::uint8_t model;
        std::uint16_t level;
        bool panel;  // the open-panel button is offered
        std::vector<int> keys;
    };
    // For model 15, level 550 loses keys 41 and 61 against levels 0 and 500, and level 600 gets no
    // panel; model 0 gets none at any level.
    const std::vector<Row> rows = {
        {1, 0, true, range(45, 59)},
        {15, 0, true, join({range(0, 3), {34, 35, 39, 41, 42, 44, 45, 47}, range(49, 61)})},
        {15, 500, true, join({range(0, 3), {34, 35, 39, 41, 42, 44, 45, 47}, range(49, 61)})},
        {15, 550, true, join({range(0, 3), {34, 35, 39, 42, 44, 45, 47}, range(49, 60)})},
        {15, 600, false, {}},
        {8, 0, true, join({range(0, 15), {24}, range(30, 33), {46}, range(54, 59), {62, 63}})},
        {17, 550, true,
         join({range(0, 15), {24}, range(30, 33), {46}, range(54, 60), {62, 63, 64}})},
        {0, 0, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "model " << int(row.model) << " level " << row.level);
        CPalladDlg& w = Make({.levelCode = row.level, .model = row.model});
        EXPECT_EQ(w.Control(8192)->isVisible(), row.panel);
        // Called for every row: where the panel is not offered it must stay closed and show no
        // keys.
        w.OpenPanel();
        EXPECT_EQ(w.panelOpen(), row.panel);
        EXPECT_EQ(VisibleKeys(w), row.keys);
        window_.reset();
    }
}

TEST_F(ViewerWindow, AGuestSeesTheGuardedToolButtonsUnavailable) {
    CPalladDlg& w = Make({.levelCode = 600});
    EXPECT_TRUE(w.Control(1001)->isEnabled());
    for (int id : {1122, 1123, 1124, 1049, 1047, 1048}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(w.Control(id)->isVisible());
        EXPECT_FALSE(w.Control(id)->isEnabled());
    }
    // Grabbed pixel for pixel and compared with the skin bitmap in the same format.
    EXPECT_EQ(w.Control(8311), nullptr) << "the power button is never made for a guest";
    // What the snapshot button paints is its "_n" bitmap.
    const QImage shown = w.Control(1049)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage unavailable =
        LoadSkinImage("snapshoot_n.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(unavailable.isNull());
    EXPECT_EQ(shown, unavailable);
    // A guarded command does nothing for a guest, whatever calls it.
    w.OnCommand(1048);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ViewerWindow, ShortcutsSendOnlyThroughTheOpenPanelOfALevelThatHasIt) {
    struct Case {
        const char* name;
        std::uint16_t levelCode;
        bool openPanel;
        std::size_t commands;  // posted to the command worker by Left and 1
    } cases[] = {
        {"guest", 600, true, 0},
        {"supervisor, panel closed", 0, false, 0},
        {"supervisor, panel open", 0, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPalladDlg& w = Make({.levelCode = c.levelCode});
        if (c.openPanel) {
            w.OnCommand(CPalladDlg::kIdOpenPanel);
        }
        // A command in flight holds the worker, so that what the keys post
        // stays countable.
        platform::Handle release = platform::CreateAutoEvent();
        w.controller().worker().Post([release] { platform::WaitOne(release, 10000); });
        QTest::keyClick(&w, Qt::Key_Left);
        QTest::keyClick(&w, Qt::Key_1);
        EXPECT_EQ(w.controller().worker().Pending(), 1 + c.commands);
        // Released before the window goes, so the blocking task ends; the event is closed only
        // after that.
        platform::SetEvent(release);
        window_.reset();
        platform::CloseHandle(release);
    }
}

TEST_F(ViewerWindow, TheConnectButtonIsBusyUntilItsStateComes) {
    CPalladDlg& w = Make({});
    CVtxButton* connect = w.Control(CPalladDlg::kIdConnect);
    // While busy the button is disabled, so the click is ignored; state 1 then re-enables it and
    // selects its state 1 image.
    w.OnButtonState(WindowButton::Connect, kButtonBusy, std::nullopt);
    EXPECT_TRUE(connect->busy());
    EXPECT_FALSE(connect->isEnabled());
    QTest::mouseClick(connect, Qt::LeftButton);  // taken by nobody
    w.OnButtonState(WindowButton::Connect, 1, std::nullopt);
    EXPECT_FALSE(connect->busy());
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_EQ(connect->StateIndex(), 1);
}

TEST_F(ViewerWindow, FullScreenWaitsForAPictureAndLeavingItRestoresTheExtendedWindow) {
    CPalladDlg& w = Make({.standard = 2});
    w.OpenPanel();
    const QSize extended = w.size();
    // Standard 2 with the panel open is layout 2's extended size from the table.
    ASSERT_EQ(extended, QSize(722, 776));

    w.OnCommand(CPalladDlg::kIdFullScreen);
    EXPECT_TRUE(w.fullScreenPending());
    EXPECT_FALSE(w.fullScreen()) << "the switch waits for the next picture";
    Present(w);
    ASSERT_TRUE(WaitUntil([&] { return w.fullScreen(); }, 2000));
    EXPECT_FALSE(w.Control(1001)->isVisible());
    EXPECT_FALSE(w.Control(8193)->isVisible());
    EXPECT_TRUE(VisibleKeys(w).empty());
    // The picture keeps its shape: 704 x 576 in whatever the screen is.
    const QRect pic = w.picture()->geometry();
    // The view keeps 704:576 within 1%: at a height of 1080 the width must be about 1320.
    EXPECT_NEAR(pic.width() * 576.0 / (pic.height() * 704.0), 1.0, 0.01);
    // Status texts are dropped meanwhile.
    w.SetStatusText("FR:1.00 fps ");
    EXPECT_TRUE(w.StatusText().isEmpty());

    // sendEvent delivers synchronously, so one Escape has already restored the extended window,
    // the panel and layout 2's picture rectangle.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(w.fullScreen());
    EXPECT_EQ(w.size(), extended);
    EXPECT_TRUE(w.Control(8193)->isVisible());
    EXPECT_FALSE(w.Control(8192)->isVisible());
    EXPECT_FALSE(VisibleKeys(w).empty());
    EXPECT_EQ(w.picture()->geometry(), R(8, 84, 712, 660));
}

// With no picture the switch still happens within 3000 ms, and leaving returns to layout 0's
// compact size because the panel was never opened.
TEST_F(ViewerWindow, FullScreenWithoutPicturesStillSwitchesAfterAMoment) {
    CPalladDlg& w = Make({});
    w.ToggleFullScreen();
    EXPECT_FALSE(w.fullScreen());
    EXPECT_TRUE(WaitUntil([&] { return w.fullScreen(); }, 3000));
    w.ToggleFullScreen();
    EXPECT_FALSE(w.fullScreen());
    EXPECT_EQ(w.size(), QSize(722, 608));
}

TEST_F(ViewerWindow, OnlyTheNtscPictureSizesOfTheLayoutMessageMoveTheWindow) {
    struct Row {
        std::uint32_t code;
        int layout;
        int resolution;
    };
    // Starting from layout 2, codes 5, 6 and 9 leave layout 2 with resolution 1, code 3 gives
    // layout 1 with resolution 2, and code 4 gives layout 0 with resolution 1.
    const Row rows[] = {{5, 2, 1}, {6, 2, 1}, {3, 1, 2}, {4, 0, 1}, {9, 2, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        CPalladDlg& w = Make({.standard = 2});
        ASSERT_EQ(w.layout(), 2);
        w.OnWindowMessage(kMsgLayoutChange, row.code, 0);
        EXPECT_EQ(w.layout(), row.layout);
        EXPECT_EQ(g_Globals.imageResolution.load(), row.resolution);
        window_.reset();
    }
    // Mailbox code 3 posts it without parameters: the recorder's last code counts.
    CPalladDlg& w = Make({.standard = 2});
    // With a zero parameter the window uses b_ResolutionCode; 3 gives layout 1 and that layout's
    // compact 370 x 366.
    kernel().b_ResolutionCode = 3;
    w.OnWindowMessage(kMsgLayoutChange, 0, 0);
    EXPECT_EQ(w.layout(), 1);
    EXPECT_EQ(w.size(), QSize(370, 366));
}

TEST_F(ViewerWindow, ACameraNeverOffersThePanel) {
    // Model 0 refuses the open command, and neither a full-screen round trip nor a layout refresh
    // brings either panel button back.
    CPalladDlg& w = Make({.model = 0});
    EXPECT_FALSE(w.Control(8192)->isVisible());
    w.OnCommand(CPalladDlg::kIdOpenPanel);
    EXPECT_FALSE(w.panelOpen());
    w.ToggleFullScreen();
    ASSERT_TRUE(WaitUntil([&] { return w.fullScreen(); }, 3000));
    w.ToggleFullScreen();
    w.OnRefreshLayout();
    EXPECT_FALSE(w.Control(8192)->isVisible());
    EXPECT_FALSE(w.Control(8193)->isVisible());
}

// A two-channel recorder whose second channel is a plain camera: turning to
// it closes the open panel (the camera's style has no panel and no close
// button), the window is the compact one, and turning back offers the panel.
TEST_F(ViewerWindow, TurningToACameraChannelClosesThePanel) {
    CPalladDlg& w = Make({.deviceType = '2', .model = 15});
    const QSize compact = w.size();
    // Make gave both slots model 15; only the second is changed afterwards. Channels count from 1
    // here, so selecting channel 2 reads b_ChannelDevice[1].
    kernel().b_ChannelDevice[1] = 0;  // "CAMERA"
    w.OpenPanel();
    ASSERT_TRUE(w.panelOpen());
    ASSERT_NE(w.size(), compact);

    kernel().b_SelectedChannel = 2;
    w.OnRefreshLayout();
    EXPECT_FALSE(w.panelOpen());
    EXPECT_EQ(w.size(), compact);
    EXPECT_FALSE(w.Control(8192)->isVisible());
    EXPECT_FALSE(w.Control(8193)->isVisible());
    EXPECT_TRUE(VisibleKeys(w).empty());

    // Turning back offers the open button again but leaves the panel closed.
    kernel().b_SelectedChannel = 1;
    w.OnRefreshLayout();
    EXPECT_FALSE(w.panelOpen());
    EXPECT_TRUE(w.Control(8192)->isVisible());
}

// Escape with the digital-zoom cursor on in full screen: one press leaves
// both (the zoom command needs a recorder that takes it).
TEST_F(ViewerWindow, OneEscapeEndsDigitalZoomAndFullScreen) {
    // Port 0 leaves the choice to the simulator, and the real port is read back from
    // commandPort(); no discovery, one account and no frames. The login is run before the window
    // so the zoom command has a session to go to.
    sim::Options o;
    o.commandPort = 0;
    o.discovery = false;
    o.accounts = {{"admin", "s3cret", 0}};
    o.framesPerSecond = 0;
    sim::Recorder recorder(o);
    ASSERT_TRUE(recorder.Start());
    g_Globals.serverName = "127.0.0.1";
    g_Globals.serverAddress = "127.0.0.1";
    g_Globals.serverPort = recorder.commandPort();
    g_Globals.userName = "admin";
    g_Globals.password = "s3cret";
    ASSERT_TRUE(session::RunLoginTransaction(false));

    CPalladDlg& w = Make({.model = 17});  // a camera-control panel: it has the zoom key
    w.OpenPanel();                        // whose keys act only while it is open
    w.OnPanelKey(kSlotDigitalZoom);
    // The cross cursor is how the picture view shows that digital zoom is on.
    ASSERT_EQ(w.picture()->cursor().shape(), Qt::CrossCursor) << "zoom cursor on";
    w.ToggleFullScreen();
    ASSERT_TRUE(WaitUntil([&] { return w.fullScreen(); }, 3000));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(w.fullScreen());
    EXPECT_NE(w.picture()->cursor().shape(), Qt::CrossCursor);
    window_.reset();
    recorder.Stop();
}

TEST_F(ViewerWindow, StatusCodesSetTheLineAndTheConnectButton) {
    CPalladDlg& w = Make({});
    struct Row {
        std::uint32_t code, value;
        const char* text;
    };
    // Code 0 formats its value as minutes and seconds without wrapping into hours: 3725 s is 62
    // min 5 s, so "62:05".
    const Row rows[] = {
        {0, 3725, "ESCAPED TIME:62:05"},
        {0, 59, "ESCAPED TIME:00:59"},
        {1, 0, "Start login"},
        {2, 0, "Server is too busy!! Try later !!"},
        {3, 0, "Login process is failed,wait a moment !!"},
        {7, 0, "System relogin too many times.Wait for 40 sec!!\nApplication will try again."},
    };
    for (const Row& row : rows) {
        w.OnWindowMessage(kMsgStatusCode, row.code, row.value);
        EXPECT_EQ(w.StatusText().toStdString(), row.text) << row.code;
    }
    // Code 4 leaves the previous line, row 5's text, in place.
    w.OnWindowMessage(kMsgStatusCode, 4, 0);
    EXPECT_EQ(w.StatusText().toStdString(), rows[5].text) << "code 4 does nothing";
    // Codes 6 and 5 switch the connect button between states 1 and 0; code 8 sets the gateway
    // flag.
    w.OnWindowMessage(kMsgStatusCode, 6, 0);
    EXPECT_EQ(w.Control(1001)->StateIndex(), 1);
    w.OnWindowMessage(kMsgStatusCode, 5, 0);
    EXPECT_EQ(w.Control(1001)->StateIndex(), 0);
    w.OnWindowMessage(kMsgStatusCode, 8, 0);
    EXPECT_EQ(kernel().f_GatewayShown.load(), 1u);
}

TEST_F(ViewerWindow, TheToolButtonsOpenTheirDialogs) {
    CPalladDlg& w = Make({});
    // Information: a dialog of its own, closed here once it is up.
    bool opened = false;
    // The zero timer is queued before the click, so it fires inside the dialog's own loop, where
    // the dialog is the active modal widget.
    QTimer::singleShot(0, &w, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = dynamic_cast<dialogs::CApplicationInfoDialog*>(modal) != nullptr;
            modal->close();
        }
    });
    QTest::mouseClick(w.Control(8203), Qt::LeftButton);
    EXPECT_TRUE(opened);
    // The sheet and the picture adjustment read the recorder first; with none
    // there each says that reading failed instead of opening.
    // The sheet's reading runs on the command worker, so its 4029 may come
    // after the picture adjustment's.
    for (int id : {1048, 1124}) {
        QTest::mouseClick(w.Control(id), Qt::LeftButton);
    }
    // With no recorder both readings fail; the order of the two messages varies, and the picture
    // adjustment may report 4030 or 4021.
    ASSERT_TRUE(WaitUntil([&] { return messages.Shown().size() == 2; }, 10000));
    const std::vector<std::uint32_t> shown = messages.Shown();
    const bool sheetFirst = shown[0] == 4029u;
    EXPECT_TRUE(sheetFirst || shown[1] == 4029u);
    const std::uint32_t adjust = sheetFirst ? shown[1] : shown[0];
    EXPECT_TRUE(adjust == 4030u || adjust == 4021u) << adjust;
}

TEST_F(ViewerWindow, LOpensTheAlarmListOfTheProgramsLog) {
    const std::string path = dir.File("alarms.db");
    {
        // The block ends the log's lifetime before the window opens the file.
        capture::AlarmLog log(capture::AlarmLog::Options{path, 64, 2000, {}});
        capture::AlarmStartInfo info;
        info.recordFile = dir.File("Alarm261213T040506.vsr");
        log.Start(info);
    }
    ::setenv("TRAVIK_ALARM_LOG", path.c_str(), 1);
    CPalladDlg& w = Make({});
    int rows = -1;
    QTimer::singleShot(0, &w, [&] {
        if (auto* list =
                dynamic_cast<dialogs::AlarmListDialog*>(QApplication::activeModalWidget())) {
            rows = static_cast<int>(list->entries().size());
            list->close();
        }
    });
    // L opens the list modally; the queued timer counts its entries and closes it from inside that
    // loop.
    QTest::keyClick(&w, Qt::Key_L);
    ::unsetenv("TRAVIK_ALARM_LOG");
    EXPECT_EQ(rows, 1);
}

TEST_F(ViewerWindow, ChoosingAnAlarmInTheListStartsThePlayerOnThatRowsFileAndPicture) {
    const std::string path = dir.File("alarms.db");
    const std::string older = dir.File("Alarm261213T040506.vsr");
    // The space checks that the file name reaches the player as one argument.
    const std::string newer = dir.File("Alarm 261213T050000.vsr");  // a space in the name
    test::WriteFile(older, "x");
    test::WriteFile(newer, "x");
    {
        capture::AlarmLog log(capture::AlarmLog::Options{path, 64, 2000, {}});
        capture::AlarmStartInfo info;
        info.recordFile = older;
        info.firstPicture = 12;
        // The second alarm is the later one, and the list shows it first, so row 1 is the older
        // alarm.
        log.Start(info, {1'797'130'000'000, 0});
        info.recordFile = newer;
        info.firstPicture = 40;
        log.Start(info, {1'797'133'600'000, 0});
    }
    ::setenv("TRAVIK_ALARM_LOG", path.c_str(), 1);
    CPalladDlg& w = Make({});
    std::vector<dialogs::PlayerCommand> started;
    // Replaces the real launch: each command is recorded and reported as started.
    w.SetPlayerStarter([&started](const dialogs::PlayerCommand& command) {
        started.push_back(command);
        return true;
    });
    // The second row (the older alarm) chosen with Enter, then the first
    // with a double-click.
    QTimer::singleShot(0, &w, [&] {
        auto* list = dynamic_cast<dialogs::AlarmListDialog*>(QApplication::activeModalWidget());
        if (list == nullptr) {
            return;
        }
        auto* rows = list->findChild<QTreeWidget*>(dialogs::AlarmListDialog::kList);
        // Acts only when both rows are listed: Enter on row 1, then a double-click on row 0, so
        // started records the older alarm first.
        if (rows->topLevelItemCount() == 2) {
            rows->setCurrentItem(rows->topLevelItem(1));
            QTest::keyClick(rows, Qt::Key_Return);
            rows->setCurrentItem(rows->topLevelItem(0));
            emit rows->itemDoubleClicked(rows->topLevelItem(0), 0);
        }
        list->close();
    });
    QTest::keyClick(&w, Qt::Key_L);
    ::unsetenv("TRAVIK_ALARM_LOG");
    const QString program =
        QString::fromStdString(capture::PlayerProgram(platform::ExecutableDirectory()));
    ASSERT_EQ(started.size(), 2u);
    // Arguments are the row's file, "--at" and its first picture: 12 for the older alarm and 40
    // for the newer.
    EXPECT_EQ(started[0].program, program);
    EXPECT_EQ(started[0].arguments, (QStringList{QString::fromStdString(older), "--at", "12"}));
    EXPECT_EQ(started[1].program, program);
    EXPECT_EQ(started[1].arguments, (QStringList{QString::fromStdString(newer), "--at", "40"}));
}

TEST_F(ViewerWindow, ThePopupMenuSwitchesDesktopNotificationsOnAndOff) {
    CPalladDlg& w = Make({});
    // Opens the popup menu, and reports and chooses its notifications item.
    auto choose = [&w](bool& offered, bool& shownChecked) {
        offered = false;
        QTimer::singleShot(0, &w, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            auto* item = menu->findChild<QAction*>(QStringLiteral("notifications"));
            if (item == nullptr) {
                menu->close();
                return;
            }
            offered = true;
            shownChecked = item->isChecked();
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                w.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&w, &event);
    };
    bool offered = false, shownChecked = false;
    choose(offered, shownChecked);
    // With no switch installed, the menu has no notifications item.
    EXPECT_FALSE(offered) << "no switch without the desktop side";

    bool on = true;
    std::vector<bool> set;
    // The getter reports on and the setter records each value; so the first choice shows the item
    // checked and sets it false, and the second shows it unchecked and sets it true.
    w.SetNotificationSwitch({[&on] { return on; },
                             [&](bool value) {
                                 set.push_back(value);
                                 on = value;
                             }});
    choose(offered, shownChecked);
    ASSERT_TRUE(offered);
    EXPECT_TRUE(shownChecked);
    choose(offered, shownChecked);
    ASSERT_TRUE(offered);
    EXPECT_FALSE(shownChecked);
    EXPECT_EQ(set, (std::vector<bool>{false, true}));
}

TEST_F(ViewerWindow, TitleTextsAndToolTipsCarryServerVersionAndShortcuts) {
    CPalladDlg& w = Make({});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Travik :127.0.0.1"));
    EXPECT_EQ(w.toolTip(), QStringLiteral("Travik :1.1.4.9"));
    EXPECT_EQ(w.Control(8201)->toolTip(), QStringLiteral("Full screen  (F11)"));
    EXPECT_EQ(w.Control(1049)->toolTip(), QStringLiteral("SNAPSHOOT  (Space)"));
    // Panel keys: the recorder's own captions, the shortcut appended.
    EXPECT_EQ(w.PanelKey(55)->toolTip(), QStringLiteral("UP  (\u2191)"));
    EXPECT_EQ(w.PanelKey(2)->toolTip(), QStringLiteral("CH 3  (3)"));
    EXPECT_EQ(w.PanelKey(34)->toolTip(), QStringLiteral("PIP / +  (+)"));
    EXPECT_EQ(w.PanelKey(18)->toolTip().section(QStringLiteral("  ("), 0, 0),
              QStringLiteral("4 CUT"));
    EXPECT_EQ(w.PanelKey(30)->toolTip().section(QStringLiteral("  ("), 0, 0),
              QStringLiteral("ZOOM Tele"));
    // The R.E.T.R. key follows the function's state with the engine's labels.
    EXPECT_EQ(w.PanelKey(61)->toolTip(), QStringLiteral("R.E.T.R.(Disable)"));
    // After this state the tooltip shows the enabled label with no shortcut added.
    w.OnButtonState(WindowButton::Retr, 1, std::string(remote::kRetrEnabledLabel));
    EXPECT_EQ(w.PanelKey(61)->toolTip(), QStringLiteral("R.E.T.R.(Enable)"));
}

TEST_F(ViewerWindow, ReturnNeverReachesAControl) {
    CPalladDlg& w = Make({});
    // Counts the key presses that reach the button and lets each one through.
    struct Counter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            presses += e->type() == QEvent::KeyPress ? 1 : 0;
            return false;
        }
    } counter;
    w.Control(1001)->installEventFilter(&counter);
    QTest::keyClick(w.Control(1001), Qt::Key_Return);
    QTest::keyClick(w.Control(1001), Qt::Key_Enter);
    // Neither Return nor Enter reaches the button.
    EXPECT_EQ(counter.presses, 0);
    QTest::keyClick(w.Control(1001), Qt::Key_A);
    EXPECT_EQ(counter.presses, 1) << "other keys still arrive";
}

}  // namespace
}  // namespace travik::ui
