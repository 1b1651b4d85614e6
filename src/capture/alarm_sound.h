// The alarm sound: loaded from "Alarm Audio New Path III" (else "alarm.wav"
// beside the program) and played in a loop by its own thread,
// h_PlayAudioWavThread, that keeps eight buffers of 8000 bytes queued until
// h_AlarmSoundStopEvent. Start and stop come from the window thread
// (message 0x402, a left click) and the message thread (mailbox codes 4, 5).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "capture/audio_output.h"
#include "capture/wave_file.h"

namespace travik::capture {

class AlarmSound {
  public:
    // `output` makes the device for each start; empty: ALSA.
    explicit AlarmSound(AudioOutputFactory output = {});
    ~AlarmSound();
    AlarmSound(const AlarmSound&) = delete;
    AlarmSound& operator=(const AlarmSound&) = delete;

    // Loads the sound and starts the thread (a sound without samples starts
    // none). False when the file can't be loaded: the caller shows 4096.
    bool Start();
    // Clears f_AlarmAudioPlaying, tells the thread to stop and ends it.
    void Stop();

  private:
    AudioOutputFactory output_;
    std::mutex lock_;  // one start or stop at a time
};

// The sound thread's body: fills the buffers from the looped samples and
// keeps them queued until the stop event. Returns 0, or 0xFFFFFFFF when the
// device does not open.
std::uint32_t PlayAlarmSound(std::shared_ptr<const WaveSound> sound, AudioOutput& output,
                             platform::Handle bufferDone, platform::Handle stop);

// Fills `buffer` from `samples` at `position`, wrapping to the start, with
// whole sample frames; returns the next position.
std::size_t FillSoundBuffer(SoundBuffer& buffer, const WaveSound& sound, std::size_t position);

}  // namespace travik::capture
