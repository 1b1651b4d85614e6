// The alarm sound the build writes beside the program, read back byte by byte.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/fakes.h"

// posix_spawn takes the environment explicitly, so the generator runs with this process's
// variables.
extern char** environ;

namespace travik {
namespace {

// The generator's path comes from the build definition.
const std::string kGenerator = TRAVIK_ALARM_WAV_TOOL;

// Little-endian read; each char is cast to unsigned char first so bytes above 0x7F do not
// sign-extend, and the caller must keep at + 3 inside b.
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

struct Wave {
    std::uint32_t sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// The layout the program's reader expects: RIFF/WAVE, the format chunk first, 16-bit mono
// PCM, then the data chunk.
Wave ParseWave(const std::string& file) {
    // Offsets follow the 44-byte canonical header: the RIFF size is the file size minus 8, the fmt
    // length is 16, the byte rate is twice the sample rate, block align is 2, and the data size
    // equals what remains after 44 bytes.
    Wave wave;
    EXPECT_GE(file.size(), 44u);
    // A file shorter than the header returns an empty wave, so callers fail their own assertions
    // without reading past the end.
    if (file.size() < 44) {
        return wave;
    }
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(file, 4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 4), "WAVE");
    EXPECT_EQ(file.substr(12, 4), "fmt ");
    EXPECT_EQ(U32(file, 16), 16u);
    EXPECT_EQ(U16(file, 20), 1u);  // PCM
    EXPECT_EQ(U16(file, 22), 1u);  // mono
    wave.sampleRate = U32(file, 24);
    EXPECT_TRUE(wave.sampleRate == 8000 || wave.sampleRate == 16000) << wave.sampleRate;
    EXPECT_EQ(U32(file, 28), wave.sampleRate * 2);
    EXPECT_EQ(U16(file, 32), 2u);
    EXPECT_EQ(U16(file, 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    const std::uint32_t dataBytes = U32(file, 40);
    EXPECT_EQ(dataBytes, file.size() - 44);
    EXPECT_EQ(dataBytes % 2, 0u);
    // The min keeps the sample loop inside the file when the stated data size is too large; the
    // division drops an odd trailing byte.
    const std::size_t count = std::min<std::size_t>(dataBytes, file.size() - 44) / 2;
    for (std::size_t i = 0; i < count; ++i) {
        wave.samples.push_back(static_cast<std::int16_t>(U16(file, 44 + 2 * i)));
    }
    return wave;
}

// Runs the generator as the build does; true when it ended with status 0.
bool RunGenerator(const std::string& output) {
    // argv needs non-const char pointers, so both strings are copied into locals that outlive the
    // spawn.
    std::string program = kGenerator;
    std::string target = output;
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    // True only when waitpid reaps this child and it exited normally with status 0; a child killed
    // by a signal counts as failure.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AlarmSoundTest, ShippedBesideTheProgramAsTwoSecondsOfSixteenBitMonoPcm) {
    const std::string file = test::ReadFile(platform::ExecutableDirectory() + "alarm.wav");
    ASSERT_FALSE(file.empty()) << "alarm.wav is not beside the executable";
    const Wave wave = ParseWave(file);
    ASSERT_GT(wave.sampleRate, 0u);
    // Duration is samples over rate: 16000 samples at 8000 Hz is 2 s.
    const double seconds = static_cast<double>(wave.samples.size()) / wave.sampleRate;
    EXPECT_GE(seconds, 1.5);
    EXPECT_LE(seconds, 2.5);
}

TEST(AlarmSoundTest, LoudTwoToneThatLoopsWithoutAClick) {
    const Wave wave = ParseWave(test::ReadFile(platform::ExecutableDirectory() + "alarm.wav"));
    ASSERT_FALSE(wave.samples.empty());
    int peak = 0;
    for (const std::int16_t s : wave.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 16000);  // within 6 dB of full scale
    EXPECT_LT(peak, 32767);  // not clipped
    // The player repeats the sound back to back: both ends near silence.
    EXPECT_LT(std::abs(wave.samples.front()), 330);
    EXPECT_LT(std::abs(wave.samples.back()), 330);

    // Pitch of each loud 50 ms window from its sign changes, in 50 Hz bins.
    const std::size_t window = wave.sampleRate / 20;
    std::map<int, int> windowsByPitch;
    int loudWindows = 0;
    for (std::size_t start = 0; start + window <= wave.samples.size(); start += window) {
        int crossings = 0, previousSign = 0, windowPeak = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            const int s = wave.samples[i];
            windowPeak = std::max(windowPeak, std::abs(s));
            // Zero samples keep the last nonzero sign, so a wave that touches zero counts one
            // crossing, not two.
            const int sign = (s > 0) - (s < 0);
            if (sign != 0 && previousSign != 0 && sign != previousSign) {
                ++crossings;
            }
            if (sign != 0) {
                previousSign = sign;
            }
        }
        // Windows under half the overall peak, such as fades and silence, are left out of the tone
        // count.
        if (windowPeak < peak / 2) {
            continue;
        }
        ++loudWindows;
        // One cycle has two sign changes, and a window is a twentieth of a second: 40 crossings
        // give 20 cycles, so 400 Hz.
        const double hz = crossings / 2.0 * 20.0;
        // Rounded to the nearest 50 Hz: 430 Hz gives 8.6, which rounds to 9, so 450.
        ++windowsByPitch[static_cast<int>(std::lround(hz / 50.0)) * 50];
    }
    std::vector<std::pair<int, int>> byCount;  // (windows, pitch)
    for (const auto& [pitch, windows] : windowsByPitch) {
        byCount.emplace_back(windows, pitch);
    }
    // Reverse iterators sort descending: most windows first, ties broken toward the higher pitch.
    std::sort(byCount.rbegin(), byCount.rend());
    ASSERT_GE(byCount.size(), 2u);
    const auto [firstCount, firstPitch] = byCount[0];
    const auto [secondCount, secondPitch] = byCount[1];
    // The two commonest pitches must cover at least 80% of loud windows, and the second must cover
    // at least a quarter.
    EXPECT_GE((firstCount + secondCount) * 10, loudWindows * 8) << "more than two tones";
    EXPECT_GE(secondCount * 4, loudWindows) << "one tone dominates";
    EXPECT_GE(std::abs(firstPitch - secondPitch), 100);
    for (int pitch : {firstPitch, secondPitch}) {
        EXPECT_GE(pitch, 300);
        EXPECT_LE(pitch, 3000);
    }
}

// Two runs must write identical bytes that also match the file shipped beside the program, and no
// partial file may be left behind.
TEST(AlarmSoundTest, GeneratorWritesTheSameBytesEveryRun) {
    test::TempDir dir;
    ASSERT_TRUE(RunGenerator(dir.File("first.wav")));
    ASSERT_TRUE(RunGenerator(dir.File("second.wav")));
    const std::string first = test::ReadFile(dir.File("first.wav"));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, test::ReadFile(dir.File("second.wav")));
    EXPECT_EQ(first, test::ReadFile(platform::ExecutableDirectory() + "alarm.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("first.wav.partial")));
}

}  // namespace
}  // namespace travik
