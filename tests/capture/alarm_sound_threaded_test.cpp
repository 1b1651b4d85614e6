// The alarm sound thread with a capturing output: started by message 0x402
// or mailbox code 4, stopped by 0x402 with parameter 2, a left click or code
// 5; a bad file gives 4096 and no thread; a device that does not open ends
// the thread quietly.
#include <gtest/gtest.h>

#include "capture/capture_fixture.h"
#include "capture/record_bytes.h"
#include "platform/sync.h"
#include "support/capturing_audio_output.h"

namespace travik::capture {
namespace {

using testing::ByteVector;
using testing::Le16;
using testing::Le32;

// An 8-bit mono sound of `n` samples.
std::string Wave(std::size_t n) {
    ByteVector f = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Le32(f, 16);
    Le16(f, 1);
    Le16(f, 1);
    Le32(f, 8000);
    Le32(f, 8000);
    Le16(f, 1);
    Le16(f, 8);
    f.insert(f.end(), {'d', 'a', 't', 'a'});
    Le32(f, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        f.push_back(static_cast<std::uint8_t>(i));
    }
    return std::string(f.begin(), f.end());
}

class AlarmSoundThreaded : public testing::CaptureTest {
  protected:
    void TearDown() override {
        sound.reset();
        platform::StopThread(kernel().h_PlayAudioWavThread, 100);
        platform::CloseAndClear(kernel().h_AlarmSoundDoneEvent);
        platform::CloseAndClear(kernel().h_AlarmSoundStopEvent);
        CaptureTest::TearDown();
    }
    // A capture whose sound goes to `output`.
    Capture& WithOutput(std::shared_ptr<test::CapturingAudioOutput> output) {
        CaptureOptions o = Options();
        o.audioOutput = [output] { return std::unique_ptr<AudioOutput>(new Forward(output)); };
        sound = std::make_unique<Capture>(o);
        return *sound;
    }
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) {
                return true;
            }
            platform::Sleep(10);
        }
        return done();
    }

    // The output made for each start hands its calls to one shared fake.
    struct Forward : AudioOutput {
        explicit Forward(std::shared_ptr<test::CapturingAudioOutput> to) : to(std::move(to)) {}
        bool Open(const WaveFormat& f, platform::Handle h) override { return to->Open(f, h); }
        void Write(SoundBuffer& b) override { to->Write(b); }
        void Reset() override { to->Reset(); }
        std::shared_ptr<test::CapturingAudioOutput> to;
    };
    std::unique_ptr<Capture> sound;
};

TEST_F(AlarmSoundThreaded, PlaysTheLoopedSoundUntilStopped) {
    test::WriteFile(dir.File("siren.wav"), Wave(3000));
    kernel().s_AlarmAudioPath = dir.File("siren.wav");
    auto output = std::make_shared<test::CapturingAudioOutput>(12);
    Capture& c = WithOutput(output);
    kernel().f_AlarmAudioPlaying = 1;  // set by the frame assembler before it posts
    ASSERT_TRUE(c.OnWindowMessage(kMsgAlarmSound, 0, 0));
    EXPECT_NE(kernel().h_PlayAudioWavThread.load(), platform::kNoHandle);
    EXPECT_EQ(kernel().f_AlarmSoundThreadRunning.load(), 1u);
    // Eight buffers queued, then each played one is filled again.
    ASSERT_TRUE(WaitFor([&] { return output->Written().size() >= 13; }));
    const auto written = output->Written();
    for (std::size_t b = 0; b < 13; ++b) {
        ASSERT_EQ(written[b].size(), 8000u);
        for (std::size_t i = 0; i < 8000; ++i) {
            ASSERT_EQ(written[b][i], static_cast<std::uint8_t>((b * 8000 + i) % 3000 % 256));
        }
    }
    EXPECT_EQ(output->Format().samplesPerSecond, 8000u);

    c.OnLeftClick();
    EXPECT_EQ(kernel().h_PlayAudioWavThread.load(), platform::kNoHandle);
    EXPECT_EQ(kernel().f_AlarmAudioPlaying.load(), 0u);
    EXPECT_EQ(kernel().f_AlarmSoundThreadRunning.load(), 0u);
    EXPECT_EQ(output->Resets(), 1);

    // Mailbox code 4 starts it again from the first sample; code 5 stops it.
    const std::size_t before = output->Written().size();
    const auto hooks = c.SoundHooks();
    ASSERT_TRUE(hooks.start());
    ASSERT_TRUE(WaitFor([&] { return output->Written().size() >= before + 8; }));
    EXPECT_EQ(output->Written()[before][0], 0);
    EXPECT_EQ(output->Written()[before][2999], static_cast<std::uint8_t>(2999 % 256));
    hooks.stop();
    EXPECT_EQ(kernel().h_PlayAudioWavThread.load(), platform::kNoHandle);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(AlarmSoundThreaded, ABadFileShows4096AndStartsNoThread) {
    test::WriteFile(dir.File("bad.wav"), "RIFF....WAVEfmt \x0e\0\0\0short");
    auto output = std::make_shared<test::CapturingAudioOutput>();
    Capture& c = WithOutput(output);
    for (const std::string& path : {dir.File("bad.wav"), dir.File("missing.wav")}) {
        kernel().s_AlarmAudioPath = path;  // and no alarm.wav beside the program
        c.OnWindowMessage(kMsgAlarmSound, 0, 0);
        EXPECT_EQ(kernel().h_PlayAudioWavThread.load(), platform::kNoHandle);
    }
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4096, 4096}));
    EXPECT_EQ(output->Opens(), 0);

    // A missing file falls back to alarm.wav beside the program.
    test::WriteFile(kernel().s_ModuleDirectory + "alarm.wav", Wave(100));
    c.OnWindowMessage(kMsgAlarmSound, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return output->Written().size() >= 8; }));
    c.OnWindowMessage(kMsgAlarmSound, 0, 2);
    EXPECT_EQ(kernel().h_PlayAudioWavThread.load(), platform::kNoHandle);
}

TEST_F(AlarmSoundThreaded, ADeviceThatDoesNotOpenEndsTheThreadQuietly) {
    test::WriteFile(dir.File("siren.wav"), Wave(500));
    kernel().s_AlarmAudioPath = dir.File("siren.wav");
    CaptureOptions o = Options();
    o.audioOutput = [] { return std::make_unique<NullAudioOutput>(); };
    sound = std::make_unique<Capture>(o);
    Capture& c = *sound;
    c.OnWindowMessage(kMsgAlarmSound, 0, 0);
    std::uint32_t code = 0;
    ASSERT_EQ(platform::WaitOne(kernel().h_PlayAudioWavThread, 5000), 0u);
    ASSERT_TRUE(platform::GetThreadExitCode(kernel().h_PlayAudioWavThread, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    EXPECT_EQ(kernel().f_AlarmSoundThreadRunning.load(), 1u);  // until the next stop
    EXPECT_TRUE(messages.Shown().empty());
    c.OnWindowMessage(kMsgAlarmSound, 0, 2);
    EXPECT_EQ(kernel().f_AlarmSoundThreadRunning.load(), 0u);
}

TEST(AlsaAudioOutput, OpensOrRefusesWithoutHanging) {
    // Machines without a sound card refuse; with one, the device opens and
    // closes again. Either way nothing blocks.
    auto output = MakeAlsaAudioOutput();
    WaveFormat format{1, 1, 8000, 8000, 1, 8};
    const platform::Handle done = platform::CreateAutoEvent();
    if (output->Open(format, done)) {
        SoundBuffer buffer;
        buffer.length = 800;
        output->Write(buffer);
        output->Reset();
        EXPECT_TRUE(buffer.done);
    }
    platform::CloseHandle(done);
}

}  // namespace
}  // namespace travik::capture
