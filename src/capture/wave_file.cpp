/*
 * Reads the alarm sound into memory and checks it as a RIFF wave. ParseWave walks the chunks from
 * byte 12 and keeps the "fmt " chunk once it proves playable. It then copies the first "data"
 * chunk that follows, trimmed to whole sample frames. LoadWave reads the file whole through
 * ReadWholeFile, which is capped at kMaxWaveFileSize. It falls back to alarm.wav in the module
 * directory when the given path can't be read or the file is too large.
 */
#include "capture/wave_file.h"

#include <fcntl.h>

#include <cstring>

#include "capture/file_descriptor.h"

namespace travik::capture {
namespace {

constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kFormatSize = 16;

bool IdIs(ConstBytes b, std::size_t at, const char* id) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

bool Playable(const WaveFormat& f) {
    // Tag 0xFFFE is accepted as integer PCM without its sub-format being checked; float is
    // accepted only as tag 3 with 32 bits.
    const bool pcm = f.formatTag == 1 || f.formatTag == 0xFFFE;
    const bool floating = f.formatTag == 3 && f.bitsPerSample == 32;
    const bool bits = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                      f.bitsPerSample == 32;
    // blockAlign must equal one sample for each channel: 2 channels of 16 bits give 4. Since
    // channels is at least 1 and bits at least 8, blockAlign is never zero for the modulo in
    // ParseWave.
    return (pcm || floating) && bits && f.channels >= 1 && f.channels <= 8 &&
           f.samplesPerSecond >= 1000 && f.samplesPerSecond <= 384000 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    const std::int64_t size = FileSize(fd.get());
    // A file over the cap is refused like a missing one, so LoadWave then tries the fallback.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxWaveFileSize) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!ReadAt(fd.get(), 0, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<WaveSound> ParseWave(ConstBytes file) {
    if (file.size() < 12 || !IdIs(file, 0, "RIFF") || !IdIs(file, 8, "WAVE")) {
        return std::nullopt;
    }
    WaveSound sound;
    bool haveFormat = false;
    std::size_t at = 12;
    // A full 8-byte chunk header must remain. `at` never passes file.size(), because `next` is
    // checked before it is taken.
    while (file.size() - at >= kChunkHeader) {
        const std::uint32_t size = GetU32LE(file, at + 4);
        const std::size_t body = at + kChunkHeader;
        const std::size_t available = file.size() - body;
        if (IdIs(file, at, "fmt ")) {
            if (size < kFormatSize || available < kFormatSize) {
                return std::nullopt;
            }
            WaveFormat& f = sound.format;
            f.formatTag = GetU16LE(file, body);
            f.channels = GetU16LE(file, body + 2);
            f.samplesPerSecond = GetU32LE(file, body + 4);
            f.averageBytesPerSecond = GetU32LE(file, body + 8);
            f.blockAlign = GetU16LE(file, body + 12);
            f.bitsPerSample = GetU16LE(file, body + 14);
            if (!Playable(f)) {
                return std::nullopt;
            }
            haveFormat = true;
        } else if (IdIs(file, at, "data")) {
            if (!haveFormat) {
                return std::nullopt;
            }
            // A declared size past the end is cut to what is present. With 1003 bytes available
            // and blockAlign 4, the copy keeps 1000 bytes.
            std::size_t length = std::min<std::size_t>(size, available);
            length -= length % sound.format.blockAlign;
            sound.samples.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                                 file.begin() + static_cast<std::ptrdiff_t>(body + length));
            return sound;
        }
        // Chunks are padded to an even length.
        const std::uint64_t next = std::uint64_t{body} + size + (size & 1u);
        if (next > file.size()) {
            break;
        }
        at = static_cast<std::size_t>(next);
    }
    if (!haveFormat) {
        return std::nullopt;
    }
    // A "fmt " chunk with no following "data" chunk gives a sound with no samples. So does a chunk
    // that runs past the end before any "data" chunk.
    return sound;  // no "data" chunk: nothing to play
}

std::optional<WaveSound> LoadWave(const std::string& path, const std::string& moduleDirectory) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        bytes = ReadWholeFile(moduleDirectory + "alarm.wav");
    }
    if (!bytes) {
        return std::nullopt;
    }
    return ParseWave(*bytes);
}

}  // namespace travik::capture
