/*
 * Runs the re-login worker thread against scripted peers and fake gateway probes, then checks the
 * status codes it posts, their timing, and the kernel state it leaves. The fixture creates the
 * events and semaphores the worker signals, sets the server credentials in the globals, and scales
 * the platform clock to a hundredth; single tests override the scale with milder values. The
 * helpers read the recording window's posted messages as code/value pairs, as pairs with their
 * ticks, or as back-off waits. TearDown stops the worker before it closes the handles that the
 * worker may still touch.
 */
#include "session/relogin.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "session/gateway_probe.h"
#include "session/login.h"
#include "support/fakes.h"
#include "support/login_reply.h"
#include "support/process_state.h"
#include "support/scripted_peer.h"

namespace travik::session {
namespace {

using test::PeerScript;
using test::ScriptedPeer;
using test::StatusBytes;

// Every test starts with a fresh kernel and globals from KernelTest, plus the signalling objects
// that the worker needs.
class ReLoginThreaded : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        auto& k = kernel();
        // Auto-reset events for the picture stream and the life-time timer; after a successful
        // login the tests check that each one was set.
        for (auto* field : {&k.h_StartToGetJpegImageEvent, &k.h_TimerEvent}) {
            *field = platform::CreateAutoEvent();
        }
        // The mailbox semaphore starts empty with a maximum of one, so a wait on it returns only
        // after the worker has posted a code.
        k.h_MessageTriggerSemaphore = platform::CreateSemaphore(0, 1);
        // Starts with one count; the alarm test hands back one more after it reads each mailbox
        // code.
        k.h_FeedBackMessageTriggerSemaphore = platform::CreateSemaphore(1, 1);
        g_Globals.serverName = "127.0.0.1";
        g_Globals.userName = "admin";
        g_Globals.password = "pw";
    }
    void TearDown() override {
        // The worker goes first, because closing the handles while it still runs would leave it
        // with dead handles.
        platform::StopThread(kernel().h_ReLoginThread, 0);
        auto& k = kernel();
        for (auto* field : {&k.h_StartToGetJpegImageEvent, &k.h_TimerEvent,
                            &k.h_MessageTriggerSemaphore, &k.h_FeedBackMessageTriggerSemaphore}) {
            platform::CloseAndClear(*field);
        }
        // The probes are locals of the test, so the pointer is cleared before they go out of
        // scope.
        SetGatewayProbe(nullptr);
        KernelTest::TearDown();
    }
    // Status codes posted so far, with their values.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Statuses() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        // Posted() returns a copy made under the window's lock, so the worker can keep posting
        // while this loop runs.
        for (const auto& m : window.Posted()) {
            if (m.id == kMsgStatusCode) {
                out.emplace_back(m.wParam, m.lParam);
            }
        }
        return out;
    }
    struct Stamped {
        std::uint32_t code, value, tick;
    };
    // Status codes with the tick at which each was posted.
    std::vector<Stamped> StampedStatuses() {
        std::vector<Stamped> out;
        // The two copies are taken one after the other, so ticks may be longer than posted. Index
        // i still pairs the same message, because PostWindowMessage grows both vectors under one
        // lock. The loop is bounded by posted.
        const auto posted = window.Posted();
        const auto ticks = window.PostedTicks();
        for (std::size_t i = 0; i < posted.size(); ++i) {
            if (posted[i].id == kMsgStatusCode) {
                out.push_back({posted[i].wParam, posted[i].lParam, ticks[i]});
            }
        }
        return out;
    }
    // Ticks from each code 3 to the code 0 after it: nothing but the back-off
    // wait lies between them.
    std::vector<std::uint32_t> BackoffWaits() {
        // A code 0 with no code 3 before it is skipped, and the reset pairs each code 3 with the
        // first code 0 after it. Example: a code 3 at tick 500 and a code 0 at tick 3600 give a
        // wait of 3100.
        std::vector<std::uint32_t> out;
        std::optional<std::uint32_t> failed;
        for (const auto& s : StampedStatuses()) {
            if (s.code == kStatusLoginFailed) {
                failed = s.tick;
            } else if (s.code == kStatusElapsed && failed) {
                out.push_back(s.tick - *failed);
                failed.reset();
            }
        }
        return out;
    }
    std::vector<std::uint32_t> Codes() {
        std::vector<std::uint32_t> out;
        for (auto [code, value] : Statuses()) {
            out.push_back(code);
        }
        return out;
    }
    // Every test runs at this scale unless it opens a milder ScopedTimeScale of its own.
    platform::ScopedTimeScale fast{0.01};
};

// The peer's reply carries `status` with zero in the other two fields, which the worker takes as a
// refused login.
PeerScript Refuse(std::uint16_t status) {
    return {96, {{StatusBytes(status, 0, 0)}}};
}
// An accepted reply whose login result is 550, as RefusedTwiceThenAccepted checks afterwards.
PeerScript Accept() {
    return {96, {{test::LoginAccepted(550)}}};
}

// Each block of 2000 attempts adds 3 s, with a cap of 60 s. Example: 4000 / 2000 = 2, so (2 + 1) *
// 3000 = 9000. At 38000 the formula reaches 60000, and the largest count stays at the cap without
// overflowing.
TEST(BackOff, GrowsEveryTwoThousandAttemptsUpToAMinute) {
    EXPECT_EQ(BackoffMs(0), 3000u);
    EXPECT_EQ(BackoffMs(1999), 3000u);
    EXPECT_EQ(BackoffMs(2000), 6000u);
    EXPECT_EQ(BackoffMs(3999), 6000u);
    EXPECT_EQ(BackoffMs(4000), 9000u);
    EXPECT_EQ(BackoffMs(38000), 60000u);
    EXPECT_EQ(BackoffMs(~0ull), 60000u);
}

TEST_F(ReLoginThreaded, RefusedTwiceThenAcceptedPostsTheCodesInOrder) {
    platform::ScopedTimeScale milder(0.04);  // 3 s of ticks between steps are 120 ms here
    // PerConnection hands the scripts out one per connection, in order, so the third attempt is
    // the one that gets accepted.
    ScriptedPeer peer(ScriptedPeer::PerConnection{}, {Refuse(0xFFFC), Refuse(0xFFFC), Accept()});
    g_Globals.serverPort = peer.port();
    ASSERT_TRUE(StartReLoginThread(200));
    // The worker ends on its own once a login succeeds, so a finished thread means the accepted
    // pass was reached.
    ASSERT_EQ(platform::WaitOne(kernel().h_ReLoginThread, 600000), 0u);
    // Each refused pass posts 1, 3, 0, 6 and the accepted pass posts 1, 5.
    EXPECT_EQ(Codes(), (std::vector<std::uint32_t>{1, 3, 0, 6, 1, 3, 0, 6, 1, 5}));
    // A pass takes the login, 3 s, the 3 s back-off and 5 s.
    const auto s = Statuses();
    // Entries 2 and 6 are the two code-0 posts, and their values count seconds since the start.
    const std::uint32_t first = s[2].second, second = s[6].second;
    EXPECT_GE(first, 3u);
    EXPECT_GE(second - first, 11u);
    for (const std::uint32_t wait : BackoffWaits()) {
        EXPECT_GE(wait, 3000u);
        EXPECT_LT(wait, 6000u);  // not yet the next step
    }
    EXPECT_EQ(BackoffWaits().size(), 2u);
    // Values taken from the accepted reply, LoginAccepted(550).
    EXPECT_EQ(kernel().w_LoginResult.load(), 550);
    EXPECT_EQ(kernel().b_UserLevelIndex.load(), 3);
    EXPECT_EQ(kernel().f_ImageStreamOpen.load(), 1u);
    EXPECT_EQ(platform::WaitOne(kernel().h_StartToGetJpegImageEvent, 0), 0u);
    EXPECT_EQ(platform::WaitOne(kernel().h_TimerEvent, 0), 0u);
}

TEST_F(ReLoginThreaded, TooManyUsersAddsFortySecondsAndTheBackOffStepsAt2000) {
    platform::ScopedTimeScale milder(0.04);  // 3 s of ticks between steps are 120 ms here
    ScriptedPeer peer(ScriptedPeer::PerConnection{}, {Refuse(0xFFFD), Refuse(0xFFFC), Accept()});
    g_Globals.serverPort = peer.port();
    // Starting the worker directly with 2000 puts the very first attempt in the 6-second back-off
    // block, something StartReLoginThread does not offer here.
    kernel().h_ReLoginThread =
        platform::CreateThread([] { return ReLogin_Thread(2000); }, 200, "ReLogin");
    ASSERT_EQ(platform::WaitOne(kernel().h_ReLoginThread, 600000), 0u);
    // A 0xFFFD refusal inserts a code 7 before its code 3.
    EXPECT_EQ(Codes(), (std::vector<std::uint32_t>{1, 7, 3, 0, 6, 1, 3, 0, 6, 1, 5}));
    const auto s = Statuses();
    EXPECT_GE(s[3].second, 43u);  // 40 s + 3 s before the first count
    const auto stamped = StampedStatuses();
    EXPECT_GE(stamped[2].tick - stamped[1].tick, 43000u);  // from code 7 to code 3
    // From attempt 2000 on the back-off is 6 s: 3 + 6 + 5 between the counts.
    EXPECT_GE(s[7].second - s[3].second, 14u);
    for (const std::uint32_t wait : BackoffWaits()) {
        EXPECT_GE(wait, 6000u);
        EXPECT_LT(wait, 9000u);  // not yet the step after
    }
    EXPECT_EQ(BackoffWaits().size(), 2u);
}

// Records the address it was asked about and always reports it unreachable.
class DownProbe : public GatewayProbe {
  public:
    int PingAddress(const std::string& text) override {
        asked = text;
        return 0;
    }
    std::string asked;
};

// The probe is used only with level 0, the Mpeg2Dvr device type and RETR enabled, so all three are
// set.
TEST_F(ReLoginThreaded, GatewayDownWithRetrStartsTheAlarmSoundAfterThirtySeconds) {
    DownProbe probe;
    SetGatewayProbe(&probe);
    auto& k = kernel();
    k.dw_ConnectionCheckAddress = 0x7F000001;  // 127.0.0.1
    k.w_UserLevel = 0;
    k.b_DeviceType = kDeviceTypeMpeg2Dvr;
    k.f_RETREnable = 1;
    g_Globals.serverPort = 1;  // never reached: the probe fails first
    const std::uint32_t start = platform::GetTickCount();
    ASSERT_TRUE(StartReLoginThread(200));
    // The mailbox gets code 4 once 30 s have passed.
    ASSERT_EQ(platform::WaitOne(k.h_MessageTriggerSemaphore, 600000), 0u);
    EXPECT_EQ(k.dw_MessageTriggerCode.load(), 4u);
    EXPECT_GE(platform::GetTickCount() - start, 30000u);
    EXPECT_EQ(probe.asked, "127.0.0.1");
    EXPECT_EQ(k.f_GatewayReachable.load(), 0u);
    // The gateway state is shown only in passes that end 30 s or more after the start.
    int gatewayShown = 0;
    for (const auto& s : StampedStatuses()) {
        if (s.code == kStatusGateway) {
            ++gatewayShown;
            EXPECT_GE(s.tick - start, 30000u);
        }
    }
    EXPECT_GE(gatewayShown, 1);
}

TEST_F(ReLoginThreaded, ElapsedTimeRunsOnAcrossTheTickWrap) {
    // The tick count starts 5000 ticks before the 32-bit wrap. Unsigned subtraction still gives
    // the true elapsed ticks once the count passes zero.
    test::ScopedTickCount nearWrap(0xFFFFFFFFu - 5000u + 1u);  // 5 s before the wrap
    DownProbe probe;
    SetGatewayProbe(&probe);
    auto& k = kernel();
    k.dw_ConnectionCheckAddress = 0x7F000001;
    k.w_UserLevel = 0;
    k.b_DeviceType = kDeviceTypeMpeg2Dvr;
    k.f_RETREnable = 1;
    g_Globals.serverPort = 1;
    const std::uint32_t start = platform::GetTickCount();
    ASSERT_TRUE(StartReLoginThread(200));
    ASSERT_EQ(platform::WaitOne(k.h_MessageTriggerSemaphore, 600000), 0u);
    EXPECT_EQ(k.dw_MessageTriggerCode.load(), 4u);
    // The alarm condition needs 30 s of trying, also when the count wrapped meanwhile.
    EXPECT_GE(platform::GetTickCount() - start, 30000u);
    // A subtraction across the wrap gone wrong would show up as a huge elapsed count, so every
    // value has to stay under a minute.
    for (auto [code, value] : Statuses()) {
        if (code == kStatusElapsed) {
            EXPECT_LT(value, 60u);
        }
    }
}

// The device type and level keep their defaults, so neither the probe nor the mailbox may be used
// even though RETR and an address are set.
TEST_F(ReLoginThreaded, OtherDeviceTypesNeverProbeNorSoundTheAlarm) {
    DownProbe probe;
    SetGatewayProbe(&probe);
    auto& k = kernel();
    k.dw_ConnectionCheckAddress = 0x7F000001;
    k.f_RETREnable = 1;
    ScriptedPeer peer(ScriptedPeer::PerConnection{},
                      {Refuse(0xFFFC), Refuse(0xFFFC), Refuse(0xFFFC), Refuse(0xFFFC), Accept()});
    g_Globals.serverPort = peer.port();
    ASSERT_TRUE(StartReLoginThread(200));
    ASSERT_EQ(platform::WaitOne(k.h_ReLoginThread, 600000), 0u);
    EXPECT_TRUE(probe.asked.empty());
    // A zero-time wait that times out shows the mailbox was never signalled.
    EXPECT_EQ(platform::WaitOne(k.h_MessageTriggerSemaphore, 0), platform::kWaitTimeout);
}

TEST_F(ReLoginThreaded, ASuccessfulLoginResumesTheManualRecording) {
    struct Case {
        const char* what;
        bool receiveBroken;  // the stream ended by a socket error: the writer was kept
        bool diskKnown;      // "Record Path" exists (with far more than 30 MB free)
        bool openSucceeds;
        int deleted, opened;
        std::uint32_t manual;
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {"writer kept across the broken stream", true, true, true, 0, 0, 1, {}},
        {"a new writer", false, true, true, 1, 1, 1, {}},
        {"free space not known to be 30 MB", false, false, true, 1, 0, 0, {4068}},
        {"the new writer can't be opened", false, true, false, 1, 1, 0, {}},
    };
    // Each case installs fresh recording fakes and at its end points the kernel back at the
    // fixture's ports. Otherwise the next case, or TearDown, would reach locals already destroyed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingWindowPort shownWindow;
        test::RecordingMessageService shownMessages;
        test::CountingRecordingPort recording;
        recording.openSucceeds = c.openSucceeds;
        auto& k = kernel();
        k.lpMainWindow = &shownWindow;
        k.lpMessageService = &shownMessages;
        k.lpRecording = &recording;
        // A path that does not exist leaves the free space unknown, so that case expects message
        // 4068 and no new writer to be opened.
        k.s_RecordPath = c.diskKnown ? dir.path() : dir.File("missing");
        k.f_ResumeRecording = 1;
        k.f_ManualRecording = 0;
        k.f_ReceiveBroken = c.receiveBroken ? 1 : 0;
        ScriptedPeer peer(Accept());
        g_Globals.serverPort = peer.port();
        ASSERT_TRUE(StartReLoginThread(200));
        ASSERT_EQ(platform::WaitOne(k.h_ReLoginThread, 600000), 0u);
        // The finished worker is stopped before the next case starts one of its own.
        platform::StopThread(k.h_ReLoginThread, 0);
        EXPECT_EQ(recording.manualDeleted.load(), c.deleted);
        EXPECT_EQ(recording.manualOpened.load(), c.opened);
        EXPECT_EQ(recording.alarmDeleted.load(), 0);
        EXPECT_EQ(k.f_ManualRecording.load(), c.manual);
        EXPECT_EQ(k.f_ResumeRecording.load(), 0u);
        EXPECT_EQ(k.f_ReceiveBroken.load(), 0u);
        EXPECT_EQ(shownMessages.Shown(), c.shown);
        // "RECORD" when the pass starts; "RECORDING" once the recording runs again.
        std::vector<test::ButtonState> states = {{WindowButton::Record, 0, "RECORD"}};
        if (c.manual) {
            states.push_back({WindowButton::Record, 1, "RECORDING"});
        }
        EXPECT_EQ(shownWindow.ButtonStates(WindowButton::Record), states);
        // The stream and the life-time count start also when the recording does not.
        EXPECT_EQ(platform::WaitOne(k.h_StartToGetJpegImageEvent, 0), 0u);
        EXPECT_EQ(platform::WaitOne(k.h_TimerEvent, 0), 0u);
        k.lpMainWindow = &window;
        k.lpMessageService = &messages;
        k.lpRecording = nullptr;
    }
}

// A gateway that stays down until the test says otherwise.
class SwitchedProbe : public GatewayProbe {
  public:
    // The flag is atomic because the worker reads it while the test thread changes it.
    int PingAddress(const std::string&) override { return up.load() ? 1 : 0; }
    std::atomic<bool> up{false};
};

// The steps run in this order: the alarm writer is deleted at the start, code 4 reaches the
// mailbox after 30 s of a down gateway, the test plays the message thread's part, then the gateway
// comes up and the login posts code 5.
TEST_F(ReLoginThreaded, AlarmRecordingEndsAtTheStartAndTheAlarmSoundWithTheSuccess) {
    SwitchedProbe probe;
    SetGatewayProbe(&probe);
    test::CountingRecordingPort recording;
    auto& k = kernel();
    // The worker sets this event; the test closes it at the end because the fixture does not
    // create it.
    k.h_AlarmSoundStopEvent = platform::CreateAutoEvent();
    k.lpRecording = &recording;
    k.f_AlarmRecording = 1;
    // A nonzero state that the worker has to clear to 0 when it ends the alarm recording.
    k.b_AlarmRecordState = 2;
    k.dw_ConnectionCheckAddress = 0x7F000001;
    k.w_UserLevel = 0;
    k.b_DeviceType = kDeviceTypeMpeg2Dvr;
    k.f_RETREnable = 1;
    // Level 0 on a device of type 0x84 again: the sound is stopped for those.
    ScriptedPeer peer({96, {{test::LoginAccepted(0, 0xFFFFFFFF, kDeviceTypeMpeg2Dvr)}}});
    g_Globals.serverPort = peer.port();
    ASSERT_TRUE(StartReLoginThread(200));

    // The gateway stays down for 30 s: the mailbox gets code 4 once.
    ASSERT_EQ(platform::WaitOne(k.h_MessageTriggerSemaphore, 600000), 0u);
    EXPECT_EQ(k.dw_MessageTriggerCode.load(), 4u);
    EXPECT_EQ(recording.alarmDeleted.load(), 1);  // ended when the thread started
    EXPECT_EQ(k.f_AlarmRecording.load(), 0u);
    EXPECT_EQ(k.b_AlarmRecordState.load(), 0);
    EXPECT_EQ(platform::WaitOne(k.h_AlarmSoundStopEvent, 0), 0u);
    k.f_AlarmAudioPlaying = 1;  // what the message thread does for code 4
    // Hands back the feedback count after the mailbox code has been handled, so the worker's later
    // mailbox post can follow.
    platform::ReleaseSemaphore(k.h_FeedBackMessageTriggerSemaphore, 1);

    probe.up = true;  // the next pass logs in
    ASSERT_EQ(platform::WaitOne(k.h_MessageTriggerSemaphore, 600000), 0u);
    EXPECT_EQ(k.dw_MessageTriggerCode.load(), 5u);
    platform::ReleaseSemaphore(k.h_FeedBackMessageTriggerSemaphore, 1);
    ASSERT_EQ(platform::WaitOne(k.h_ReLoginThread, 600000), 0u);
    EXPECT_EQ(Codes().back(), kStatusConnected);
    k.lpRecording = nullptr;
    platform::CloseAndClear(k.h_AlarmSoundStopEvent);
}

}  // namespace
}  // namespace travik::session

namespace travik::session {
namespace {

// Two threads each call StartReLoginThread 100 times, alternating the two causes. The peak counter
// shows whether two workers ever ran together, not just at the end.
TEST_F(ReLoginThreaded, StartsFromTwoThreadsAtOnceLeaveOneWorker) {
    g_Globals.serverPort = 1;  // nothing listens: every pass fails and the worker goes on
    auto starter = [] {
        for (int i = 0; i < 100; ++i) {
            StartReLoginThread(200, i % 2 == 0 ? ReLoginCause::User : ReLoginCause::LostConnection);
        }
        return 0u;
    };
    ASSERT_EQ(ReLoginThreadsRunning(), 0) << "an earlier test left a worker running";
    // The peak counter is reset so that only the starts in this test count.
    ResetReLoginThreadsPeak();
    platform::Handle a = platform::CreateThread(starter, 200);
    platform::Handle b = platform::CreateThread(starter, 200);
    // The fixture's clock runs a hundred times fast: a minute of real time.
    ASSERT_EQ(platform::WaitOne(a, 6000000), 0u);
    ASSERT_EQ(platform::WaitOne(b, 6000000), 0u);
    platform::CloseHandle(a);
    platform::CloseHandle(b);
    EXPECT_TRUE(platform::ThreadRunning(kernel().h_ReLoginThread));
    EXPECT_LE(ReLoginThreadsRunning(), 1);
    EXPECT_EQ(ReLoginThreadsPeak(), 1) << "two re-login workers ran at once";
    // Shutdown stops whichever runs.
    StopReLoginThread(30, true);
    EXPECT_EQ(ReLoginThreadsRunning(), 0);
}

// After a stop with true, a start for a lost connection is refused until a User start comes. A
// stop with false leaves no such block.
TEST_F(ReLoginThreaded, ADisconnectWinsOverALostConnectionsReLoginUntilTheUserConnects) {
    g_Globals.serverPort = 1;
    ASSERT_TRUE(StartReLoginThread(200, ReLoginCause::User));
    StopReLoginThread(30, true);  // the user's Disconnect
    EXPECT_FALSE(StartReLoginThread(200, ReLoginCause::LostConnection));
    EXPECT_EQ(ReLoginThreadsRunning(), 0);
    EXPECT_FALSE(platform::ThreadRunning(kernel().h_ReLoginThread));
    ASSERT_TRUE(StartReLoginThread(200, ReLoginCause::User));  // CONNECT
    ASSERT_TRUE(StartReLoginThread(200, ReLoginCause::LostConnection));
    EXPECT_TRUE(platform::ThreadRunning(kernel().h_ReLoginThread));
    StopReLoginThread(30, false);
    EXPECT_EQ(ReLoginThreadsRunning(), 0);
}

}  // namespace
}  // namespace travik::session
