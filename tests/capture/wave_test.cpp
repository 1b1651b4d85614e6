// The alarm sound file: chunks walked to "data", bad files refused, and the
// buffer fill that repeats a short sound without a gap.
#include <gtest/gtest.h>

#include "capture/alarm_sound.h"
#include "capture/record_bytes.h"
#include "capture/wave_file.h"

namespace travik::capture {
namespace {

using testing::ByteVector;
using testing::Le16;
using testing::Le32;

void Chunk(ByteVector& out, const char* id, const ByteVector& body, std::uint32_t size) {
    // The four-byte chunk tag, then the size the chunk claims. That size is passed separately from
    // the body, so a case can claim more or fewer bytes than actually follow. No pad byte is
    // added, so an odd body must carry its own.
    out.insert(out.end(), id, id + 4);
    Le32(out, size);
    out.insert(out.end(), body.begin(), body.end());
}

// 16-bit stereo at 8000 samples per second unless told otherwise.
ByteVector Format(std::uint16_t tag = 1, std::uint16_t channels = 2, std::uint16_t bits = 16) {
    ByteVector f;
    Le16(f, tag);
    Le16(f, channels);
    Le32(f, 8000);
    // Bytes per second, derived from the arguments; the defaults give 8000 * 2 * 16 / 8 = 32000.
    Le32(f, 8000u * channels * bits / 8);
    // Block align, meaning bytes per frame across all channels: 2 * 16 / 8 = 4 by default, the
    // value the parsed cases check.
    Le16(f, static_cast<std::uint16_t>(channels * bits / 8));
    Le16(f, bits);
    return f;
}

ByteVector Riff(const ByteVector& chunks) {
    ByteVector out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the four bytes of "WAVE" as well as every chunk after it.
    Le32(out, static_cast<std::uint32_t>(chunks.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

ByteVector Samples(std::size_t n) {
    ByteVector s(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each byte depends only on its index, so Samples(402) starts with the same 400 bytes as
        // Samples(400) and a shifted copy would not compare equal.
        s[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return s;
}

TEST(WaveFile, ChunksAreWalkedToTheSamples) {
    const ByteVector samples = Samples(400);
    struct Case {
        const char* name;
        ByteVector file;
        std::optional<std::size_t> sampleBytes;  // nothing: refused
    } cases[] = {
        {"plain",
         [&] {
             ByteVector c;
             Chunk(c, "fmt ", Format(), 16);
             Chunk(c, "data", samples, 400);
             return Riff(c);
         }(),
         400},
        {"LIST chunk of odd length before data",
         [&] {
             ByteVector c;
             Chunk(c, "fmt ", Format(), 16);
             // Claims 5 bytes but six follow. The case still expects the data chunk to be found,
             // so the walk must step over the even-rounded length.
             Chunk(c, "LIST", {'I', 'N', 'F', 'O', 'x', 0}, 5);  // padded to 6
             Chunk(c, "data", samples, 400);
             return Riff(c);
         }(),
         400},
        {"longer format chunk",
         [&] {
             ByteVector c, f = Format();
             f.insert(f.end(), {0, 0});
             Chunk(c, "fmt ", f, 18);
             Chunk(c, "data", samples, 400);
             return Riff(c);
         }(),
         400},
        {"data size past the end of the file",
         [&] {
             ByteVector c;
             Chunk(c, "fmt ", Format(), 16);
             // Only 400 bytes follow the claimed 100000, and the expected 400 means the samples
             // stop at the end of the file.
             Chunk(c, "data", samples, 100000);
             return Riff(c);
         }(),
         400},
        {"samples cut to whole frames",
         [&] {
             ByteVector c;
             Chunk(c, "fmt ", Format(), 16);
             // 402 bytes are present under a claim of 403. Keeping whole 4-byte frames leaves 100
             // frames, which is 400 bytes.
             Chunk(c, "data", Samples(402), 403);
             return Riff(c);
         }(),
         400},
        {"no data chunk",
         [&] {
             ByteVector c;
             Chunk(c, "fmt ", Format(), 16);
             // A file without data is still accepted, with no sample bytes.
             return Riff(c);
         }(),
         0},
        {"format chunk shorter than 16 bytes",
         [&] {
             ByteVector c, f = Format();
             f.resize(14);
             Chunk(c, "fmt ", f, 14);
             Chunk(c, "data", samples, 400);
             return Riff(c);
         }(),
         std::nullopt},
        {"data before the format",
         [&] {
             ByteVector c;
             Chunk(c, "data", samples, 400);
             Chunk(c, "fmt ", Format(), 16);
             return Riff(c);
         }(),
         std::nullopt},
        {"compressed samples",
         [&] {
             ByteVector c;
             // Format tag 2 rather than 1, which the parser refuses.
             Chunk(c, "fmt ", Format(2), 16);
             Chunk(c, "data", samples, 400);
             return Riff(c);
         }(),
         std::nullopt},
        {"not RIFF", ByteVector(64, 'x'), std::nullopt},
        {"empty", ByteVector{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = ParseWave(c.file);
        ASSERT_EQ(sound.has_value(), c.sampleBytes.has_value());
        if (sound) {
            EXPECT_EQ(sound->samples.size(), *c.sampleBytes);
            EXPECT_EQ(sound->format.channels, 2);
            EXPECT_EQ(sound->format.blockAlign, 4);
            // Only as many bytes as the sound holds are compared, so every accepted case must
            // match a prefix of the 400-byte pattern.
            EXPECT_TRUE(std::equal(sound->samples.begin(), sound->samples.end(), samples.begin()));
        }
    }
}

TEST(WaveFile, AShortSoundFillsEveryBufferWithRepetitionsOfItself) {
    WaveSound sound;
    sound.format.blockAlign = 4;
    sound.samples = Samples(3000);
    std::vector<std::uint8_t> played;
    std::size_t position = 0;
    for (int i = 0; i < 3; ++i) {
        SoundBuffer buffer;
        // The returned position is passed back in. With 3000 bytes of sound, the first 8000-byte
        // buffer ends 2000 bytes into its third repetition, and the next buffer picks up there.
        position = FillSoundBuffer(buffer, sound, position);
        ASSERT_EQ(buffer.length, 8000u);
        played.insert(played.end(), buffer.data.begin(), buffer.data.end());
    }
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], sound.samples[i % 3000]) << i;  // no gap at the seams
    }
    // Frames of 6 bytes: a buffer takes whole frames only.
    sound.format.blockAlign = 6;
    sound.samples = Samples(600);
    SoundBuffer buffer;
    FillSoundBuffer(buffer, sound, 0);
    // 8000 / 6 gives 1333 whole frames, which is 7998 bytes; the 2 bytes left over are not enough
    // for another frame.
    EXPECT_EQ(buffer.length, 7998u);
}

}  // namespace
}  // namespace travik::capture
