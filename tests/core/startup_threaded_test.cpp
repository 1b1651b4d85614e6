/*
 * Tests for start-up and shutdown with real threads. InitInstance and StartUp create the kernel
 * object, the settings file, the buffers and, after a successful login, one worker per entry of
 * options.bodies. ExitInstance stops each worker with its own time-out, joins and closes every
 * thread and object, and clears g_lpAppKernelObject. OpenHandleCount, taken before and after,
 * shows whether anything leaked. The bodies here block, end at once or run the real supervisor, so
 * each shutdown path can be timed.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/supervision.h"
#include "platform/sync.h"
#include "resources/string_table.h"
#include "support/fakes.h"
#include "support/process_state.h"

namespace travik {
namespace {

using Clock = std::chrono::steady_clock;

class StartupThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        // Taken after ResetGlobals so the leak check compares against a clean process.
        handlesBefore = platform::OpenHandleCount();
        options.moduleDirectory = dir.path();
        options.languageId = 1033;
        // Runs once the kernel object exists, so messages reach the recording service.
        options.attachPorts = [this] { g_lpAppKernelObject->lpMessageService = &messages; };
    }
    void TearDown() override {
        // Runs even when the test already called ExitInstance. The second call finds
        // g_lpAppKernelObject null.
        ExitInstance();
        ResetGlobals();
    }

    test::TempDir home;
    const test::ScopedEnv homeVariable{"HOME", home.path()};  // given back after the test
    test::TempDir dir;
    test::RecordingMessageService messages;
    StartupOptions options;
    std::size_t handlesBefore = 0;
};

// A refused login still leaves the settings file and the socket buffer ring in place, but creates
// no thread and no event.
TEST_F(StartupThreaded, CancelledLoginStartsNoThreadAndShutdownSkipsEverything) {
    options.login = [] { return false; };
    EXPECT_FALSE(InitInstance(options));
    AppKernelObject& k = *g_lpAppKernelObject;
    EXPECT_EQ(k.h_GetJpegImageThread.load(), platform::kNoHandle);
    EXPECT_EQ(k.h_MessageHandleThread.load(), platform::kNoHandle);
    EXPECT_EQ(k.h_StartToGetJpegImageEvent.load(), platform::kNoHandle);
    // The settings file exists and the buffers are there.
    EXPECT_FALSE(test::ReadFile(dir.File("Setting.ini")).empty());
    EXPECT_NE(k.lpb_SocketBufferRing, nullptr);

    const auto start = Clock::now();
    EXPECT_EQ(ExitInstance(), 0);
    // Nothing to wait for: the 2000 ms acknowledgement wait fails at once.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(g_lpAppKernelObject, nullptr);
    EXPECT_EQ(platform::OpenHandleCount(), handlesBefore);
}

TEST_F(StartupThreaded, RunningWorkersAreStoppedAndEveryObjectReleased) {
    // Every worker blocks for ever on something, as the real ones do.
    auto blockOn = [](std::atomic<Handle> AppKernelObject::*field) {
        return [field]() -> std::uint32_t {
            platform::WaitOne((g_lpAppKernelObject->*field).load(), platform::kInfinite);
            return 0;
        };
    };
    std::atomic<int> started{0};
    // Counts bodies that have started, so the test knows all seven are blocked before shutting
    // down.
    auto counted = [&started](platform::ThreadBody body) {
        return [&started, body]() {
            ++started;
            return body();
        };
    };
    options.login = [] { return true; };
    options.bodies.lifeTime = counted(blockOn(&AppKernelObject::h_TimerEvent));
    options.bodies.getImageData = counted(blockOn(&AppKernelObject::h_StartToGetJpegImageEvent));
    options.bodies.composeImageData =
        counted(blockOn(&AppKernelObject::h_JPEGImageBufferRelSemaphore));
    options.bodies.showImageData = counted(blockOn(&AppKernelObject::h_StartToShowImageEvent));
    options.bodies.alarmRecord = counted(blockOn(&AppKernelObject::h_ShowImageAckSemaphore));
    options.bodies.processControl = counted(blockOn(&AppKernelObject::h_ResetGetJPEGImageEvent));
    options.bodies.messageHandler = counted(blockOn(&AppKernelObject::h_MessageTriggerSemaphore));
    bool windowRan = false;
    options.createMainWindow = [] { return true; };
    options.runMainWindow = [&] {
        windowRan = true;
        // Each thread table entry got its handle.
        AppKernelObject& k = *g_lpAppKernelObject;
        for (auto* field :
             {&k.h_ConnectionThread, &k.h_GetJpegImageThread, &k.h_ComposeImageDataThread,
              &k.h_ShowImageDataThread, &k.h_AlarmRecordThread, &k.h_ProcessControlThread,
              &k.h_MessageHandleThread}) {
            EXPECT_TRUE(platform::ThreadRunning(field->load()));
        }
    };
    // InitInstance returns false here too, once runMainWindow has returned. The workers keep
    // running until ExitInstance.
    EXPECT_FALSE(InitInstance(options));
    EXPECT_TRUE(windowRan);
    const auto until = Clock::now() + std::chrono::seconds(10);
    // Threads may start late, so this polls for up to 10 s.
    while (started < 7 && Clock::now() < until) {
        platform::Sleep(1);
    }
    ASSERT_EQ(started.load(), 7);

    const auto start = Clock::now();
    ExitInstance();
    const auto took = Clock::now() - start;
    // Listed time-outs: 10+10+10+20+30+30+30, the receiver's 2000 ms
    // acknowledgement (nobody answers here), 100+30+30, then 100.
    EXPECT_GE(took, std::chrono::milliseconds(2000));
    EXPECT_LT(took, std::chrono::milliseconds(2000 + 400 + 1500));
    EXPECT_EQ(g_lpAppKernelObject, nullptr);
    EXPECT_EQ(platform::OpenHandleCount(), handlesBefore);
}

TEST_F(StartupThreaded, ShutdownWaitsForNoStopAnswerOnceTheReceiverIsGone) {
    // Workers that end at once: no receiver is left to answer the stop request.
    const platform::ThreadBody ends = [] { return 0u; };
    // The bodies in field order: lifeTime, getImageData, composeImageData, showImageData,
    // alarmRecord, processControl, messageHandler.
    options.bodies = {ends, ends, ends, ends, ends, ends, ends};
    options.login = [] { return true; };
    // Two passes: one where the receiver thread has simply ended, and one where it has also been
    // stopped, which clears its handle.
    for (const bool handleCleared : {false, true}) {
        SCOPED_TRACE(handleCleared ? "receiver stopped before" : "receiver ended by itself");
        ASSERT_TRUE(StartUp(options));
        AppKernelObject& k = *g_lpAppKernelObject;
        // 0 means the receiver thread has ended within 5 s, so it cannot answer a stop request.
        ASSERT_EQ(platform::WaitOne(k.h_GetJpegImageThread, 5000), 0u);
        if (handleCleared) {
            platform::StopThread(k.h_GetJpegImageThread, 0);  // as a front end's own stop does
        }
        const auto start = Clock::now();
        ExitInstance();
        // Under 1000 ms shows the 2000 ms acknowledgement wait is skipped in both cases.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_EQ(platform::OpenHandleCount(), handlesBefore);
    }
}

TEST_F(StartupThreaded, ShutdownDuringAPipelineResetStopsEveryThreadAndReleasesEverything) {
    // Pipeline workers that only a stop ends: the reset spends 500 ms on each
    // of the show and compose threads.
    const Handle never = platform::CreateAutoEvent();
    // The event is never set, so only a stop ends these threads.
    const platform::ThreadBody blocks = [never] {
        platform::WaitOne(never, platform::kInfinite);
        return 0u;
    };
    const ThreadBodies pipeline = {blocks, blocks, blocks, blocks, blocks, {}, {}};
    options.bodies = pipeline;
    // The real supervisor runs with the blocking pipeline, so a reset stops these threads and
    // starts new ones from the same bodies.
    options.bodies.processControl = [pipeline] { return Process_Control_Thread(pipeline); };
    options.bodies.messageHandler = blocks;
    options.login = [] { return true; };
    ASSERT_TRUE(StartUp(options));
    AppKernelObject& k = *g_lpAppKernelObject;
    const Handle oldShow = k.h_ShowImageDataThread;
    platform::SetEvent(k.h_ResetGetJPEGImageEvent);
    platform::Sleep(200);  // the reset is stopping the show thread now
    // 200 ms into the reset the show thread has not been replaced yet, so shutdown lands in the
    // middle of the reset.
    EXPECT_EQ(k.h_ShowImageDataThread.load(), oldShow);

    const auto start = Clock::now();
    ExitInstance();
    // The supervisor's 100 ms, the listed stops and the receiver's 2000 ms.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000 + 400 + 1500));
    EXPECT_EQ(g_lpAppKernelObject, nullptr);
    // Closed only after ExitInstance, because the threads waited on it until they were stopped.
    platform::CloseHandle(never);
    // Every thread joined and every object closed, the rebuilt ones included.
    EXPECT_EQ(platform::OpenHandleCount(), handlesBefore);
}

TEST_F(StartupThreaded, FrenchSystemLanguageLoadsTheTranslationBesideTheProgram) {
    // The translation file holds one line: an id, a tab, then the text.
    test::WriteFile(dir.File("KorvexFRN.lng"), "4040\tErreur de connexion !!\n");
    // With 3084, KorvexFRN.lng is loaded from the module folder and that language id is kept.
    options.languageId = 3084;
    options.login = [] { return false; };
    InitInstance(options);
    EXPECT_EQ(g_lpAppKernelObject->w_LanguageId, 3084);
    EXPECT_EQ(resources::LoadString(4040), "Erreur de connexion !!");
    ExitInstance();
    // After shutdown the table is back to the built-in English text.
    EXPECT_EQ(resources::LoadString(4040), "Login error !!");

    // 1049 has no translation, so the language falls back to 1033 with English texts. TearDown
    // performs the shutdown.
    options.languageId = 1049;  // no translation for it
    InitInstance(options);
    EXPECT_EQ(g_lpAppKernelObject->w_LanguageId, 1033);
    EXPECT_EQ(resources::LoadString(4040), "Login error !!");
}

}  // namespace
}  // namespace travik
