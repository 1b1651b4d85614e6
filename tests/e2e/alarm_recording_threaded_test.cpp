// The viewer's engine with its capture side against recorder-sim's alarm
// schedule: the alarm produces an alarm record file that vsrtool verify
// accepts, beginning with the two pictures before the alarm picture and
// holding every picture from there on.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "capture/alarm_log.h"
#include "capture/capture_pipeline.h"
#include "capture/player_launch.h"
#include "capture/record_index.h"
#include "core/globals.h"
#include "core/startup.h"
#include "recorder_sim.h"
#include "session/login.h"
#include "startup/engine_start.h"
#include "support/fakes.h"
#include "support/run_program.h"
#include "vsrtool.h"

namespace travik {
namespace {

long FrameNumber(const std::array<char, 16>& status) {
    return status[0] == 'F' ? std::strtol(std::string(status.data() + 1, 10).c_str(), nullptr, 10)
                            : -1;
}

// The window as far as the capture side needs it: posted messages are handled
// later on a thread of their own, as the window's thread would.
class ForwardingWindow : public test::RecordingWindowPort {
  public:
    ~ForwardingWindow() override { Stop(); }
    void Start(std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)> handler) {
        handler_ = std::move(handler);
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    void PostWindowMessage(std::uint32_t id, std::uint32_t w, std::uint32_t l) override {
        test::RecordingWindowPort::PostWindowMessage(id, w, l);
        {
            std::lock_guard guard(lock_);
            queue_.push_back({id, w, l});
        }
        wake_.notify_all();
    }

  private:
    void Run() {
        std::unique_lock guard(lock_);
        for (;;) {
            wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
            if (stop_) {
                return;
            }
            const test::PostedMessage m = queue_.front();
            queue_.pop_front();
            guard.unlock();
            handler_(m.id, m.wParam, m.lParam);
            guard.lock();
        }
    }
    std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)> handler_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<test::PostedMessage> queue_;
    bool stop_ = false;
    std::thread thread_;
};

struct Seen {
    long number;
    bool alarm;
};

capture::CaptureOptions LoggedCapture(const test::TempDir& home) {
    capture::CaptureOptions o;
    o.alarmLogPath = home.File("alarms.db");
    return o;
}

class AlarmRecordingEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("HOME", home.path().c_str(), 1);
        ResetGlobals();
    }
    void TearDown() override {
        window.Stop();
        ExitInstance();
        if (recorder) {
            recorder->Stop();
        }
        ResetGlobals();
    }

    test::TempDir home;
    test::TempDir dir;
    test::RecordingMessageService messages;
    ForwardingWindow window;
    capture::Capture capture{LoggedCapture(home)};
    video::Presenter presenter{capture.PresentationHooks()};
    std::unique_ptr<sim::Recorder> recorder;
    std::mutex lock;
    std::map<std::size_t, Seen> byPicture;  // hash of the JPEG bytes -> what was shown
    std::vector<Seen> shown;
};

TEST_F(AlarmRecordingEndToEnd, AnAlarmOfTheScheduleBecomesAVerifiedAlarmFile) {
    sim::Options o;
    o.commandPort = 0;
    o.discovery = false;
    o.accounts = {{"admin", "s3cret", 0}};
    o.deviceType = kDeviceTypeMpeg2Dvr;  // its alarms start recordings
    o.framesPerSecond = 20;
    recorder = std::make_unique<sim::Recorder>(o);
    ASSERT_TRUE(recorder->Start());

    presenter.SetObserver([this](ConstBytes jpeg, const video::Picture*) {
        const Seen seen{FrameNumber(g_lpAppKernelObject->ab_StatusText.Get()),
                        g_lpAppKernelObject->f_AlarmSignal.load() != 0};
        const std::size_t hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
        std::lock_guard guard(lock);
        byPicture[hash] = seen;
        shown.push_back(seen);
    });
    window.Start([this](std::uint32_t id, std::uint32_t w, std::uint32_t l) {
        capture.OnWindowMessage(id, w, l);
    });
    StartupOptions options;
    options.moduleDirectory = dir.path();
    options.languageId = 1033;
    options.attachPorts = [this] {
        g_lpAppKernelObject->lpMessageService = &messages;
        g_lpAppKernelObject->lpMainWindow = &window;
        g_lpAppKernelObject->lpRecording = &capture;
    };
    options.login = [this] {
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = recorder->commandPort();
        g_Globals.userName = "admin";
        g_Globals.password = "s3cret";
        return session::RunLoginTransaction(false) &&
               session::IsLoggedIn(g_lpAppKernelObject->w_LoginResult);
    };
    options.bodies = capture::MakeThreadBodies(presenter, capture);
    ASSERT_TRUE(StartUp(travik::startup::WithEngineStages(options)));
    AppKernelObject& k = *g_lpAppKernelObject;
    const std::string folder = dir.path() + "records";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    k.s_RecordPath = folder;
    k.f_ImageStreamOpen = 1;  // as the window's connect does
    platform::SetEvent(k.h_StartToGetJpegImageEvent);
    platform::SetEvent(k.h_TimerEvent);

    // Quiet pictures first, long enough for a frame rate to be known.
    const auto waitFor = [](const std::function<bool()>& done, int seconds) {
        for (int i = 0; i < seconds * 100 && !done(); ++i) {
            platform::Sleep(10);
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return k.f_LastFrameRate.load() >= 2.0f; }, 20));
    recorder->SetAlarmSchedule(std::chrono::milliseconds(1000), std::chrono::minutes(10));
    ASSERT_TRUE(waitFor([&] { return k.f_AlarmRecording.load() != 0; }, 20));
    ASSERT_TRUE(waitFor(
        [&] { return k.f_AlarmRecording.load() == 0 && k.b_AlarmRecordState.load() == 0; }, 20));
    const auto file = capture::NewestRecordFile(folder);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rfind(folder + "/Alarm", 0), 0u) << *file;

    std::ostringstream out, err;
    EXPECT_EQ(vsrtool::Run({"verify", *file}, out, err), vsrtool::kExitOk) << out.str();

    capture::RecordFile record;
    ASSERT_TRUE(record.Open(*file).ok());
    std::vector<Seen> recorded;
    std::vector<std::uint8_t> picture;
    for (std::size_t i = 0; i < record.index().frames.size(); ++i) {
        ASSERT_TRUE(record.ReadPicture(i, picture));
        const std::size_t hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(picture.data()), picture.size()));
        // The recorder writes a picture before it is shown: the last one
        // may still be on its way to the presentation.
        ASSERT_TRUE(waitFor(
            [&] {
                std::lock_guard guard(lock);
                return byPicture.contains(hash);
            },
            5))
            << "picture " << i << " was never shown";
        std::lock_guard guard(lock);
        recorded.push_back(byPicture[hash]);
    }
    ASSERT_GE(recorded.size(), 5u);
    // Two pictures before the alarm, then the alarm picture, none lost.
    EXPECT_FALSE(recorded[0].alarm);
    EXPECT_FALSE(recorded[1].alarm);
    EXPECT_TRUE(recorded[2].alarm);
    for (std::size_t i = 1; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].number, recorded[i - 1].number + 1) << i;
    }
    EXPECT_FALSE(recorded.back().alarm);  // closed after the alarm ended
    EXPECT_TRUE(messages.Shown().empty());

    // The alarm log names the file and every picture the alarm put in it.
    capture.alarmLog()->Flush();
    const auto rows = capture::ReadAlarmLog(home.File("alarms.db"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    const capture::AlarmRow& row = rows->front();
    EXPECT_EQ(row.recordFile, *file);
    EXPECT_EQ(row.firstPicture, 0u);
    EXPECT_EQ(row.lastPicture, record.index().frames.size() - 1);
    EXPECT_EQ(row.recorderAddress, g_Globals.serverAddress.Get());
    EXPECT_EQ(row.recorderModel, kDeviceTypeMpeg2Dvr);
    ASSERT_TRUE(row.end.has_value());
    EXPECT_GE(row.end->utcMs, row.start.utcMs);

    // Handed on as a standard video file whose manifest checks.
    const std::string video = dir.path() + "alarm.mkv";
    EXPECT_EQ(vsrtool::Run({"export", *file, "-o", video}, out, err), vsrtool::kExitOk)
        << err.str();
    // The record file stays in the records folder, away from the export.
    const std::string records = std::filesystem::path(*file).parent_path().string();
    EXPECT_EQ(vsrtool::Run({"check-export", video, "--sources", records}, out, err),
              vsrtool::kExitOk)
        << out.str();
    if (test::HaveProgram("ffprobe")) {
        // Every picture decodes as a player decodes it.
        const auto probe =
            test::RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                              "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", video});
        EXPECT_EQ(probe.out, std::to_string(recorded.size()) + "\n");
    }
}

}  // namespace
}  // namespace travik
