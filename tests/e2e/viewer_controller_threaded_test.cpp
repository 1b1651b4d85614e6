// The viewer's rules against the simulated recorder: what reaches the
// recorder for each user level, held keys on a slow recorder, posts that
// carry a state, and the connect button's busy state.
#include "controller/viewer_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "platform/sync.h"
#include "recorder_sim.h"
#include "rules/panel_table.h"
#include "session/login.h"
#include "support/fakes.h"

namespace travik::remote {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = ViewerController::SlotOutcome;

constexpr int kSlotLeft = 54;
constexpr int kSlotChannel1 = 0;

class ViewerControllerThreaded : public test::KernelTest {
  protected:
    sim::Recorder& Start(std::chrono::milliseconds replyDelay = {}) {
        sim::Options o;
        o.commandPort = 0;
        o.discovery = false;
        o.accounts = {{"admin", "s3cret", 0}, {"guest", "guest1", 600}, {"user", "user12", 550}};
        o.replyDelay = replyDelay;
        recorder = std::make_unique<sim::Recorder>(std::move(o));
        EXPECT_TRUE(recorder->Start());
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = recorder->commandPort();
        return *recorder;
    }
    // Logs in as `user` and makes the window's controller for that level,
    // with the panel open on the model 15 recorder.
    ViewerController& LogInAs(const std::string& user, const std::string& password) {
        g_Globals.userName = user;
        g_Globals.password = password;
        EXPECT_TRUE(session::RunLoginTransaction(false));
        EXPECT_TRUE(session::IsLoggedIn(kernel().w_LoginResult));
        EXPECT_EQ(kernel().b_ChannelDevice[0].load(), 15);
        controller = std::make_unique<ViewerController>();
        EXPECT_TRUE(controller->remote().LoadCommandFile(TRAVIK_SHIPPED_DATA_DIR "/CtrlFile.ini"));
        controller->remote().SetConnected(true);
        EXPECT_TRUE(controller->Start());
        controller->SetScreen(true, false);
        return *controller;
    }
    void TearDown() override {
        controller.reset();
        if (recorder) {
            recorder->Stop();
        }
        KernelTest::TearDown();
    }
    // A job that holds the worker until `release` is set.
    void HoldWorker(platform::Handle release) {
        controller->worker().Post([release] { platform::WaitOne(release, 10000); });
    }
    std::unique_ptr<sim::Recorder> recorder;
    std::unique_ptr<ViewerController> controller;
};

TEST_F(ViewerControllerThreaded, WhatTheLevelsPanelDoesNotOfferReachesNothing) {
    auto& sim = Start();
    struct Case {
        const char* user;
        const char* password;
        bool keysArrive;
    } cases[] = {{"guest", "guest1", false}, {"admin", "s3cret", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        ViewerController& v = LogInAs(c.user, c.password);
        const std::size_t before = sim.keys().size();
        // Left and 1 by shortcut and by panel button, panel open or not.
        for (bool open : {true, false}) {
            v.SetScreen(open, false);
            for (int slot : {kSlotLeft, kSlotChannel1}) {
                v.PressSlot(ViewerPath::Shortcut, slot);
                v.PressSlot(ViewerPath::PanelButton, slot);
            }
        }
        ASSERT_TRUE(v.worker().WaitIdle(10000));
        // Only with the panel open, and only for the supervisor.
        EXPECT_EQ(sim.keys().size() - before, c.keysArrive ? 4u : 0u);
        controller.reset();
    }
}

TEST_F(ViewerControllerThreaded, ThePopupsRetrIsOnlyForLevelsWhosePanelOffersIt) {
    Start();
    ViewerController& user = LogInAs("user", "user12");  // NORMAL USER, 550
    AppKernelObject& k = kernel();
    k.b_AlarmRecordEnable = 0;
    k.b_AlarmAudioEnable = 0;
    EXPECT_FALSE(user.MenuOffersRetr());
    EXPECT_FALSE(user.PopupRetr());
    EXPECT_EQ(user.PressSlot(ViewerPath::PanelButton, ui::kSlotRetr), Outcome::None);
    EXPECT_EQ(k.f_RETREnable.load(), 0u);
    EXPECT_EQ(k.b_AlarmRecordEnable.load(), 0);
    EXPECT_EQ(k.b_AlarmAudioEnable.load(), 0);
    EXPECT_TRUE(user.MenuOffersHotPoint());  // PTZ is on this level's panel
    controller.reset();

    ViewerController& supervisor = LogInAs("admin", "s3cret");
    EXPECT_TRUE(supervisor.MenuOffersRetr());
    EXPECT_TRUE(supervisor.PopupRetr());
    EXPECT_EQ(k.f_RETREnable.load(), 1u);
    EXPECT_EQ(k.b_AlarmRecordEnable.load(), 1);
    EXPECT_EQ(k.b_AlarmAudioEnable.load(), 1);
}

TEST_F(ViewerControllerThreaded, RetrPostsCarryTheRecordersStateNotAToggle) {
    auto& sim = Start();
    ViewerController& v = LogInAs("admin", "s3cret");
    AppKernelObject& k = kernel();
    // Two posts of one change, handled together: the client ends where the
    // recorder is, and [ALARM] goes out once.
    v.OnRetrState(true);
    v.OnRetrState(true);
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    EXPECT_EQ(k.f_RETREnable.load(), 1u);
    EXPECT_EQ(k.b_AlarmRecordEnable.load(), 1);
    EXPECT_EQ(sim.keys().size(), 1u);
    v.OnRetrState(false);
    v.OnRetrState(false);
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    EXPECT_EQ(k.f_RETREnable.load(), 0u);
    EXPECT_EQ(k.b_AlarmAudioEnable.load(), 0);
    EXPECT_EQ(sim.keys().size(), 2u);
}

TEST_F(ViewerControllerThreaded, AHeldKeyOnASlowRecorderSendsNothingAfterItsRelease) {
    auto& sim = Start(std::chrono::milliseconds(300));
    ViewerController& v = LogInAs("admin", "s3cret");
    // The key held for a second: auto-repeat every 33 ms, as a keyboard does.
    const auto pressed = Clock::now();
    int merged = 0;
    v.PressSlot(ViewerPath::Shortcut, kSlotLeft, false);
    while (Clock::now() - pressed < std::chrono::seconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        merged += v.PressSlot(ViewerPath::Shortcut, kSlotLeft, true) == Outcome::Merged;
    }
    v.ReleaseSlot(kSlotLeft);
    const auto released = Clock::now();
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    const auto keys = sim.keys();
    ASSERT_FALSE(keys.empty()) << "the held key never went out";
    EXPECT_GT(merged, 0) << "repeats were not merged";
    for (const auto& key : keys) {
        EXPECT_LE(key.received, released) << "a key went out after the release";
    }
}

TEST_F(ViewerControllerThreaded, PerFrameRequestsGoOutOncePerWantedState) {
    Start();
    ViewerController& v = LogInAs("admin", "s3cret");
    AppKernelObject& k = kernel();
    platform::Handle release = platform::CreateAutoEvent();
    HoldWorker(release);
    k.dw_AlarmTriggerQuality = 3;
    k.b_ImageQualitySetting = 1;
    // An alarm of 750 frames, each posting 0x405 and 0x409.
    for (int frame = 0; frame < 750; ++frame) {
        v.OnAlarmPictureSettings();
        v.OnTriggerCloseTime();
    }
    EXPECT_EQ(v.worker().Pending(), 3u);  // the held job, one 0x405, one 0x409
    platform::SetEvent(release);
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    for (int frame = 0; frame < 100; ++frame) {
        v.OnTriggerCloseTime();  // the same trigger minute
    }
    EXPECT_EQ(v.worker().Pending(), 0u);
    platform::CloseHandle(release);
}

TEST_F(ViewerControllerThreaded, DisconnectShowsBusyUntilItsHandShakeRanAndTakesOneClick) {
    Start();
    ViewerController& v = LogInAs("admin", "s3cret");
    AppKernelObject& k = kernel();
    k.f_ImageStreamOpen = 1;
    platform::Handle release = platform::CreateAutoEvent();
    HoldWorker(release);
    v.ConnectOrDisconnect();
    v.ConnectOrDisconnect();  // a second click while busy
    EXPECT_TRUE(v.connectBusy());
    EXPECT_EQ(k.f_ReLoginHeld.load(), 1u) << "a re-login about to start would win";
    platform::SetEvent(release);
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    EXPECT_FALSE(v.connectBusy());
    EXPECT_EQ(k.f_ImageStreamOpen.load(), 0u);
    const auto states = window.ButtonStates(WindowButton::Connect);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].state, kButtonBusy);
    EXPECT_EQ(states[1].state, 1);
    EXPECT_EQ(window.StatusTexts().back(), "DISCONNECT!!");
    platform::CloseHandle(release);
}

TEST_F(ViewerControllerThreaded, TheKeysThePanelShowsFollowLevelAndScreen) {
    Start();
    struct Case {
        const char* user;
        const char* password;
        bool open, fullScreen, leftShown;
    } cases[] = {
        {"admin", "s3cret", true, false, true},
        {"admin", "s3cret", false, false, false},
        {"admin", "s3cret", true, true, false},
        {"guest", "guest1", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.open ? " open" : " closed") +
                     (c.fullScreen ? " full screen" : ""));
        ViewerController& v = LogInAs(c.user, c.password);
        v.SetScreen(c.open, c.fullScreen);
        const auto keys = v.PanelKeys();
        EXPECT_EQ(keys[kSlotLeft].shown, c.leftShown);
        // A key is shown exactly when a press of it by panel button acts.
        for (int slot = 0; slot < ViewerController::kPanelKeys; ++slot) {
            const bool present = ui::PanelSlot(v.panelStyle(), slot).Has(ui::kSlotPresent);
            EXPECT_EQ(keys[static_cast<std::size_t>(slot)].shown,
                      present && MayActOnSlot(v.screen(), ViewerPath::PanelButton, slot))
                << "slot " << slot;
        }
        controller.reset();
    }
}

TEST_F(ViewerControllerThreaded, DisconnectOnAStalledDiskReturnsAtOnceShowingBusyThenTheResult) {
    Start(std::chrono::milliseconds(300));
    ViewerController& v = LogInAs("admin", "s3cret");
    AppKernelObject& k = kernel();
    k.f_ImageStreamOpen = 1;
    platform::Handle closing = platform::CreateAutoEvent();
    platform::Handle flushed = platform::CreateAutoEvent();
    std::atomic<bool> onWorker{false};
    // The record files' flush, held as a stalled disk holds it.
    v.SetBeforeDisconnect([&] {
        onWorker = v.worker().OnWorkerThread();
        platform::SetEvent(closing);
        platform::WaitOne(flushed, 10000);
    });
    v.ConnectOrDisconnect();
    // Back here while the flush still waits: the click never waited for it.
    ASSERT_EQ(platform::WaitOne(closing, 5000), 0u);
    EXPECT_TRUE(onWorker.load());
    EXPECT_TRUE(v.connectBusy());
    EXPECT_EQ(window.ButtonStates(WindowButton::Connect).size(), 1u);
    EXPECT_EQ(k.f_ImageStreamOpen.load(), 1u);
    platform::SetEvent(flushed);
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    const auto states = window.ButtonStates(WindowButton::Connect);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].state, kButtonBusy);
    EXPECT_EQ(states[1].state, 1);
    EXPECT_EQ(k.f_ImageStreamOpen.load(), 0u);
    platform::CloseHandle(closing);
    platform::CloseHandle(flushed);
}

TEST_F(ViewerControllerThreaded, WorkForTheWindowReportsThroughThePortOnceOrIsRefusedAtOnce) {
    Start();
    ViewerController& v = LogInAs("admin", "s3cret");
    std::vector<std::pair<int, bool>> done;
    std::atomic<bool> onWorker{false};
    ASSERT_TRUE(v.RunForWindow(
        [&] {
            onWorker = v.worker().OnWorkerThread();
            return true;
        },
        [&](bool result) { done.emplace_back(1, result); }));
    ASSERT_TRUE(
        v.RunForWindow([] { return false; }, [&](bool result) { done.emplace_back(2, result); }));
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    EXPECT_TRUE(onWorker.load());
    EXPECT_TRUE(done.empty()) << "a result arrived other than through the window";
    // The window hands each post back, on its own thread; a repeat is ignored.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& m : window.Posted()) {
            if (m.id == ViewerController::kMsgWorkDone) {
                v.WorkDone(m.wParam, m.lParam != 0);
            }
        }
    }
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));

    // A queue full of work that must not be lost refuses more: the window is
    // told at once and never waits.
    platform::Handle release = platform::CreateAutoEvent();
    platform::Handle started = platform::CreateAutoEvent();
    v.worker().Post([&] {
        platform::SetEvent(started);
        platform::WaitOne(release, 10000);
    });
    ASSERT_EQ(platform::WaitOne(started, 5000), 0u);
    for (std::size_t i = 0; i < CommandWorker::kQueueCapacity; ++i) {
        ASSERT_TRUE(v.worker().Post([] {}));
    }
    bool refused = false;
    v.runner()([] { return true; }, [&](bool result) { refused = !result; });
    EXPECT_TRUE(refused);
    EXPECT_FALSE(v.RunForWindow([] { return true; }, {}));
    // The sheet's read, refused too, answers "not read" so that its busy
    // button comes back.
    const std::size_t before = window.Posted().size();
    v.ReadConfiguration();
    const auto posted = window.Posted();
    ASSERT_EQ(posted.size(), before + 1);
    EXPECT_EQ(posted.back().id, ViewerController::kMsgConfigurationRead);
    EXPECT_EQ(posted.back().wParam, 0u);
    platform::SetEvent(release);
    ASSERT_TRUE(v.worker().WaitIdle(10000));
    platform::CloseHandle(release);
    platform::CloseHandle(started);
}

}  // namespace
}  // namespace travik::remote
