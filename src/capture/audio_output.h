// The sound output the alarm sound thread feeds: buffers are queued in turn,
// and each one is marked done (and the buffer-done event set) once the
// device has taken it, so that the thread can fill it again.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/wave_file.h"
#include "platform/sync.h"

namespace travik::capture {

inline constexpr std::size_t kSoundBufferCount = 8;
inline constexpr std::size_t kSoundBufferSize = 8000;

struct SoundBuffer {
    std::array<std::uint8_t, kSoundBufferSize> data{};
    std::uint32_t length = 0;      // bytes filled
    std::atomic<bool> done{true};  // the output has finished with it
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Opens the device for `format`; false when none opens. The sound thread
    // calls every method.
    virtual bool Open(const WaveFormat& format, platform::Handle bufferDone) = 0;
    // Queues a filled buffer; the output marks it done when it has played it.
    virtual void Write(SoundBuffer& buffer) = 0;
    // Drops what is queued and closes the device; every buffer ends done.
    virtual void Reset() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// Where no device opens: Open fails and the sound thread ends quietly.
class NullAudioOutput : public AudioOutput {
  public:
    bool Open(const WaveFormat&, platform::Handle) override { return false; }
    void Write(SoundBuffer& buffer) override { buffer.done = true; }
    void Reset() override {}
};

// ALSA's default playback device.
std::unique_ptr<AudioOutput> MakeAlsaAudioOutput();

}  // namespace travik::capture
