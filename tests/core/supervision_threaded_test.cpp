#include "core/supervision.h"

#include <gtest/gtest.h>

#include "core/exit.h"
#include "platform/clock.h"
#include "support/fakes.h"

namespace travik {
namespace {

class SupervisionThreaded : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        auto& k = kernel();
        for (auto* field :
             {&k.h_StartToGetJpegImageEvent, &k.h_EndofGetJpegImageEvent,
              &k.h_StartToShowImageEvent, &k.h_EndofShowImageEvent, &k.h_FinishShowImageJobEvent,
              &k.h_ResetGetJPEGImageEvent, &k.h_FeedBackForResetEvent,
              &k.h_NotifyGetJPEGImageThreadResetEvent, &k.h_FeedBackForNotifyResetEvent,
              &k.h_TimerEvent, &k.h_LifeTimeEndEvent, &k.h_StopAlarmRecordEvent}) {
            *field = platform::CreateAutoEvent();
        }
        ASSERT_TRUE(CreatePipelineSemaphores());
        SetExitHook([this](int code) {
            exitTick = platform::GetTickCount();
            exitCode = code;
        });
    }
    void TearDown() override {
        auto& k = kernel();
        for (auto* thread : {&k.h_ConnectionThread, &k.h_ProcessControlThread,
                             &k.h_GetJpegImageThread, &k.h_ComposeImageDataThread}) {
            platform::StopThread(*thread, 0);
        }
        SetExitHook({});
        KernelTest::TearDown();
    }
    std::atomic<std::uint32_t> exitTick{0};
    std::atomic<int> exitCode{-1};
    platform::ScopedTimeScale fast{0.01};
};

TEST_F(SupervisionThreaded, OneMinuteLifeTimeRunsOutSixtySecondsAfterTheStartSignal) {
    // Fifty one-second waits in a row: a milder scale keeps scheduling delays small.
    platform::ScopedTimeScale milder(0.05);
    auto& k = kernel();
    k.dw_LifeTimeSeconds = 60;
    k.h_ConnectionThread = platform::CreateThread(Life_Time_Thread, kStackLifeTime);
    platform::Sleep(1000);
    EXPECT_EQ(k.dw_LifeTimeElapsed.load(), 0u);  // waiting for the start signal
    const std::uint32_t start = platform::GetTickCount();
    platform::SetEvent(k.h_TimerEvent);
    // The receiver's side of the stop request, answered at once.
    ASSERT_EQ(platform::WaitOne(k.h_NotifyGetJPEGImageThreadResetEvent, 200000), 0u);
    const std::uint32_t expired = platform::GetTickCount() - start;
    platform::SetEvent(k.h_FeedBackForNotifyResetEvent);
    // The count, not the clock, says where it stopped: 10 after the grace
    // period, one per second to 60.
    EXPECT_EQ(k.dw_LifeTimeElapsed.load(), 60u);
    EXPECT_GE(expired, 60000u);
    EXPECT_LT(expired, 70000u);  // counting from 0 after the grace would take 70 s
    ASSERT_EQ(platform::WaitOne(k.h_ConnectionThread, 200000), 0u);
    EXPECT_EQ(exitCode.load(), 0);
    EXPECT_GE(exitTick - start, 66000u);  // then at least 6 s more
    EXPECT_EQ(window.StatusTexts(),
              (std::vector<std::string>{"", "Life time is Up.Application shutdown later"}));
}

TEST_F(SupervisionThreaded, ShortOrUnlimitedLifeTimes) {
    auto& k = kernel();
    k.dw_LifeTimeSeconds = 5;  // behaves like 30
    k.h_ConnectionThread = platform::CreateThread(Life_Time_Thread, kStackLifeTime);
    const std::uint32_t start = platform::GetTickCount();
    platform::SetEvent(k.h_TimerEvent);
    ASSERT_EQ(platform::WaitOne(k.h_NotifyGetJPEGImageThreadResetEvent, 200000), 0u);
    EXPECT_GE(platform::GetTickCount() - start, 30000u);
    platform::StopThread(k.h_ConnectionThread, 0);

    k.dw_LifeTimeSeconds = kUnlimitedLifeTime;
    k.h_ConnectionThread = platform::CreateThread(Life_Time_Thread, kStackLifeTime);
    platform::SetEvent(k.h_TimerEvent);
    // Right after the grace period: well before the shortest count (30 s) could end.
    ASSERT_EQ(platform::WaitOne(k.h_ConnectionThread, 29000), 0u);
    EXPECT_EQ(exitCode.load(), -1);
}

TEST_F(SupervisionThreaded, ResetStopsTheCountAndRebuildsAWaitingPipeline) {
    auto& k = kernel();
    k.dw_LifeTimeSeconds = 600;
    std::atomic<int> receivers{0};
    ThreadBodies bodies;
    bodies.lifeTime = Life_Time_Thread;
    bodies.getImageData = [&] {
        ++receivers;
        platform::WaitOne(g_lpAppKernelObject->h_EndofGetJpegImageEvent, platform::kInfinite);
        return 1u;
    };
    k.h_ConnectionThread = platform::CreateThread(Life_Time_Thread, kStackLifeTime);
    k.h_ProcessControlThread = platform::CreateThread(
        [&] { return Process_Control_Thread(bodies); }, kStackProcessControl);
    platform::SetEvent(k.h_TimerEvent);
    platform::Sleep(15000);  // counting now
    EXPECT_GT(k.dw_LifeTimeElapsed.load(), 10u);
    const Handle oldLifeTime = k.h_ConnectionThread;
    const Handle oldTimer = k.h_TimerEvent;
    k.w_ImageSocketBufferWriteIndex = 7;

    ASSERT_TRUE(RequestPipelineReset(20000));
    EXPECT_NE(k.h_ConnectionThread.load(), oldLifeTime);
    EXPECT_NE(k.h_TimerEvent.load(), oldTimer);
    EXPECT_EQ(platform::WaitOne(oldTimer, 0), platform::kWaitFailed);  // closed
    EXPECT_EQ(k.w_ImageSocketBufferWriteIndex.load(), 0);
    // The new threads run (at most 5 s of real time)...
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((receivers.load() < 1 || k.dw_LifeTimeElapsed.load() != 0) &&
           std::chrono::steady_clock::now() < until) {
        platform::Sleep(10);
    }
    EXPECT_EQ(receivers.load(), 1);
    ASSERT_EQ(k.dw_LifeTimeElapsed.load(), 0u);  // set by the new life-time thread
    // ...and the new count waits for the next start signal: no grace period
    // runs out, nothing is counted.
    platform::Sleep(20000);
    EXPECT_EQ(receivers.load(), 1);
    EXPECT_EQ(k.dw_LifeTimeElapsed.load(), 0u);
    EXPECT_TRUE(platform::ThreadRunning(k.h_ConnectionThread));
    // Ten free socket slots again, not eleven.
    int free = 0;
    while (platform::WaitOne(k.h_ImageSocketBufferSemaphore, 0) == 0) {
        ++free;
    }
    EXPECT_EQ(free, 10);
}

TEST_F(SupervisionThreaded, UnansweredResetLetsTheRequesterGoOn) {
    const std::uint32_t start = platform::GetTickCount();
    EXPECT_FALSE(RequestPipelineReset(3000));
    EXPECT_GE(platform::GetTickCount() - start, 3000u);
}

}  // namespace
}  // namespace travik
