// The whole program minus its windows against recorder-sim: start-up with
// the real workers, the live stream, a broken stream and the re-login.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "core/globals.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "recorder_sim.h"
#include "session/login.h"
#include "startup/engine_start.h"
#include "support/fakes.h"
#include "support/process_state.h"
#include "video/pipeline.h"

namespace travik {
namespace {

// The frame number the simulator writes into the status text: "F%010u CH%u".
long FrameNumber(const std::array<char, 16>& status) {
    if (status[0] != 'F') {
        return -1;
    }
    return std::strtol(std::string(status.data() + 1, 10).c_str(), nullptr, 10);
}

class LiveStreamThreaded : public ::testing::Test {
  protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        ExitInstance();
        if (recorder) {
            recorder->Stop();
        }
        ResetGlobals();
    }
    void Start(sim::Options o) {
        o.commandPort = 0;
        o.discovery = false;
        o.accounts = {{"admin", "s3cret", 0}};
        recorder = std::make_unique<sim::Recorder>(std::move(o));
        ASSERT_TRUE(recorder->Start());

        presenter.SetObserver([this](ConstBytes jpeg, const video::Picture* decoded) {
            std::lock_guard guard(lock);
            // On the message thread, which also presents: a count that stands still here.
            presentedBefore.push_back(window.presentedCount());
            frames.push_back(FrameNumber(g_lpAppKernelObject->ab_StatusText.Get()));
            sizes.emplace_back(decoded ? decoded->Width() : 0, decoded ? decoded->Height() : 0);
        });
        StartupOptions options;
        options.moduleDirectory = dir.path();
        options.languageId = 1033;
        options.attachPorts = [this] {
            g_lpAppKernelObject->lpMessageService = &messages;
            g_lpAppKernelObject->lpMainWindow = &window;
        };
        options.login = [this] {
            g_Globals.serverName = "127.0.0.1";
            g_Globals.serverPort = recorder->commandPort();
            g_Globals.userName = "admin";
            g_Globals.password = "s3cret";
            return session::RunLoginTransaction(false) &&
                   session::IsLoggedIn(g_lpAppKernelObject->w_LoginResult);
        };
        options.bodies = video::MakeThreadBodies(presenter);
        ASSERT_TRUE(StartUp(travik::startup::WithEngineStages(options)));
        // What the main window does when it opens after the login.
        platform::SetEvent(g_lpAppKernelObject->h_StartToGetJpegImageEvent);
        platform::SetEvent(g_lpAppKernelObject->h_TimerEvent);
    }
    // Waits (bounded) until `count` pictures were presented.
    bool WaitFrames(std::size_t count, int seconds = 20) {
        for (int i = 0; i < seconds * 100; ++i) {
            {
                std::lock_guard guard(lock);
                if (frames.size() >= count) {
                    return true;
                }
            }
            platform::Sleep(10);
        }
        return false;
    }
    std::vector<long> Frames() {
        std::lock_guard guard(lock);
        return frames;
    }

    test::TempDir home;
    const test::ScopedEnv homeVariable{"HOME", home.path()};  // given back after the test
    test::TempDir dir;
    test::RecordingMessageService messages;
    test::RecordingWindowPort window;
    video::Presenter presenter;
    std::unique_ptr<sim::Recorder> recorder;
    std::mutex lock;
    std::vector<long> frames;
    std::vector<int> presentedBefore;  // pictures handed to the window before each one
    std::vector<std::pair<int, int>> sizes;
};

TEST_F(LiveStreamThreaded, PicturesOfEachSizeArriveInOrderAndComplete) {
    const sim::PictureSize all[] = {{320, 240}, {640, 240}, {352, 240},
                                    {352, 288}, {704, 240}, {704, 288}};
    sim::Options o;
    o.framesPerSecond = 0;
    o.cycleLength = 4;
    Start(o);
    std::size_t seen = 0;
    for (const auto& size : all) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        recorder->ForcePictureSize(size);
        // Pictures already on their way (the socket buffers hold hundreds of
        // small ones) keep the old size; wait, at most 30 s, for the new one.
        bool switched = false;
        for (int waited = 0; waited < 3000 && !switched; ++waited) {
            platform::Sleep(10);
            std::lock_guard guard(lock);
            seen = frames.size();
            switched =
                !sizes.empty() && sizes.back() == std::make_pair(int(size.width), int(size.height));
        }
        EXPECT_TRUE(switched);
    }
    ASSERT_TRUE(WaitFrames(seen + 20));
    // Every decoded picture was handed to the window before the next one was taken.
    const auto numbers = Frames();
    std::vector<int> before;
    {
        std::lock_guard guard(lock);
        before = presentedBefore;
    }
    ASSERT_GE(before.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_EQ(before[i], static_cast<int>(i)) << "at " << i;
    }
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "at " << i;  // none lost, none twice
    }
    EXPECT_EQ(numbers.front(), 1);
}

TEST_F(LiveStreamThreaded, ABrokenStreamResetsThePipelineAndLogsInAgain) {
    platform::ScopedTimeScale fast(0.05);  // the re-login's waits
    sim::Options o;
    o.framesPerSecond = 0;
    o.cycleLength = 2;
    Start(o);
    ASSERT_TRUE(WaitFrames(5));
    recorder->RefuseLogins(2);  // the first two re-logins are refused
    recorder->DropStreamsAfter(3);
    // The stream ends, the receiver asks for a re-login, the pipeline is
    // rebuilt and the re-login restarts the stream: numbering starts again.
    bool restarted = false;
    for (int i = 0; i < 3000 && !restarted; ++i) {
        platform::Sleep(20);
        const auto numbers = Frames();
        restarted = numbers.size() > 10 && numbers.back() > 2 &&
                    std::find(numbers.begin() + 5, numbers.end(), 1) != numbers.end();
    }
    EXPECT_TRUE(restarted);
    EXPECT_EQ(g_lpAppKernelObject->f_ReceiveBroken.load(), 1u);
    EXPECT_TRUE(session::IsLoggedIn(g_lpAppKernelObject->w_LoginResult));
    std::vector<std::uint32_t> codes;
    for (const auto& m : window.Posted()) {
        if (m.id == kMsgStatusCode) {
            codes.push_back(m.wParam);
        }
    }
    // Two refused passes, then the accepted login.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{1, 3, 0, 6, 1, 3, 0, 6, 1, 5}));
}

}  // namespace
}  // namespace travik
