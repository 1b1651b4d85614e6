// travikctl watch: the real receiver, assembler and presenter against the
// simulated stream, with its faults.
#include <thread>

#include "e2e/travikctl_fixture.h"
#include "interrupt.h"
#include "platform/clock.h"

namespace travik::test {
namespace {

using ::testing::HasSubstr;

// The frame numbers of the picture lines ("F0000000007 CH1" gives 7), in
// output order; every line must say it decoded.
std::vector<int> PictureNumbers(const std::string& out, bool json) {
    std::vector<int> numbers;
    std::istringstream lines(out);
    std::string line;
    const std::string marker = json ? "\"statusText\":\"F" : "\"F";
    while (std::getline(lines, line)) {
        const auto at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        numbers.push_back(std::stoi(line.substr(at + marker.size(), 10)));
        EXPECT_THAT(line, HasSubstr(json ? "\"decoded\":true" : " decoded")) << line;
    }
    return numbers;
}

class CtlWatch : public CtlTest {};

TEST_F(CtlWatch, GarbageAndRandomSplitsStillGiveEveryPictureInOrder) {
    Start();
    // Garbage bytes and randomly split writes from the recorder; every picture must still come out
    // once.
    recorder_->SetGarbage(211);
    recorder_->SetWriteSplit({1, 3000});
    // The same recorder serves both runs, so frame numbers continue, and only consecutiveness is
    // checked.
    for (const bool json : {false, true}) {
        const auto run = Ctl({"watch", "--frames", "12"}, json);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto numbers = PictureNumbers(run.out, json);
        ASSERT_EQ(numbers.size(), 12u) << run.out;
        // Each number is one more than the last, with no gaps, repeats or reordering.
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << run.out;
        }
        EXPECT_THAT(run.out,
                    HasSubstr(json ? "{\"event\":\"end\",\"pictures\":12," : "12 pictures in "));
    }
}

TEST_F(CtlWatch, LinesCarryTheHeaderAndSaveWritesEachJpeg) {
    Start();
    recorder_->SetAlarm(true);
    recorder_->SetAlarmDetail(9);
    recorder_->SetRetr(true);
    TempDir dir;
    const auto run = Ctl({"watch", "--frames", "3", "--save", dir.path() + "pictures"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Resolution 2 by default: 320 x 240, channel 1, high quality; R.E.T.R.
    // and alarm bits 0x13.
    EXPECT_THAT(run.out, HasSubstr("#1       320x240  CH1  HIGH   flags=0x13 ALARM RETR detail=9  "
                                   " \"F0000000001 CH1\"  jpeg="));
    // The zero padding written here is correct only for single-digit i.
    for (int i = 1; i <= 3; ++i) {
        const std::string jpeg =
            ReadFile(dir.path() + "pictures/picture-00000" + std::to_string(i) + ".jpg");
        ASSERT_GE(jpeg.size(), 4u);
        // Each file must start with the JPEG marker 0xFF 0xD8 and end with 0xD9.
        EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
        EXPECT_EQ(static_cast<unsigned char>(jpeg[jpeg.size() - 1]), 0xD9);
        const std::string line = "#" + std::to_string(i) + " ";
        const auto at = run.out.find(line);
        ASSERT_NE(at, std::string::npos);
        // The jpeg= size on line #i must equal the saved file's length.
        EXPECT_THAT(run.out.substr(at, run.out.find('\n', at) - at),
                    HasSubstr("jpeg=" + std::to_string(jpeg.size()) + " "));
    }
}

TEST_F(CtlWatch, StatisticsEveryTwoSeconds) {
    auto o = Options();
    // 20 pictures a second give statistics lines something to measure.
    o.framesPerSecond = 20;
    Start(o);
    const auto run = Ctl({"watch", "--seconds", "5"}, true);
    ASSERT_EQ(run.status, 0) << run.err;
    // Five seconds hold two windows of 2 s, or one when the stream started
    // late; a line per picture or per second would give many more.
    std::size_t count = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"event\":\"statistics\"") == std::string::npos) {
            continue;
        }
        ++count;
        float frameRate = 0;
        unsigned long dataRate = 0;
        const auto text = line.find("\"text\":\"FR:");
        ASSERT_NE(text, std::string::npos) << line;
        // Both the frame rate and the data rate must parse from the text field.
        ASSERT_EQ(std::sscanf(line.c_str() + text, "\"text\":\"FR:%f fps DR:%lu kbps", &frameRate,
                              &dataRate),
                  2)
            << line;
        EXPECT_GT(frameRate, 0.0f) << line;
        EXPECT_LE(frameRate, 30.0f) << line;  // the recorder sends 20 a second
        EXPECT_GT(dataRate, 0u) << line;
    }
    EXPECT_GE(count, 1u) << run.out;
    EXPECT_LE(count, 2u) << run.out;
    // A run limited by --seconds ends with reason "seconds".
    EXPECT_THAT(run.out, HasSubstr("\"reason\":\"seconds\"}"));
}

TEST_F(CtlWatch, AStreamThatEndsOrStallsEndsTheCommandWithItsFailure) {
    Start();
    // The stream closes after three pictures, so watch fails with status 3 long before its 60 s.
    recorder_->DropStreamsAfter(3);
    auto run = Ctl({"watch", "--seconds", "60"});
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.err, HasSubstr("the picture stream ended"));
    EXPECT_THAT(run.out, HasSubstr("(stream ended)"));

    // Ten seconds without data end the receive; run at a twentieth of real time.
    recorder_->ClearFaults();
    recorder_->StallStreams(std::chrono::milliseconds(0));
    platform::ScopedTimeScale fast(0.05);
    const auto started = std::chrono::steady_clock::now();
    run = Ctl({"watch", "--seconds", "60"});
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.err, HasSubstr("the picture stream ended"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Lets stalled streams continue so that the recorder can stop in TearDown.
    recorder_->ResumeStreams();
}

TEST_F(CtlWatch, CtrlCEndsCleanly) {
    Start();
    // The interrupt flag is cleared before and after the run, so it does not carry over into other
    // tests.
    ctl::ClearInterrupt();
    // Raises the interrupt in-process once three frames are out, or after 10 s, the same way a
    // Ctrl-C would.
    std::thread press([this] {
        // Pictures flowing, at most 10 s; then Ctrl-C either way.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (recorder_->framesSent() < 3 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ctl::RequestInterrupt();
    });
    const auto run = Ctl({"watch"});
    // Joined before the checks so the thread cannot outlive the fixture's recorder.
    press.join();
    ctl::ClearInterrupt();
    // 130 is 128 + SIGINT (2), the same status as a real Ctrl-C.
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_THAT(run.out, HasSubstr("(interrupted)"));
}

}  // namespace
}  // namespace travik::test
