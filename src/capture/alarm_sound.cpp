/*
 * Plays the alarm sound in a loop on a thread of its own. Start, under lock_, signals any running
 * sound thread to stop, loads the wave, replaces both events, ends the old thread and starts a new
 * one running PlayAlarmSound. That thread gets its own shares of the samples and of the output.
 * Stop clears the playing flag, signals the stop event when the running flag was set, and ends the
 * thread. PlayAlarmSound queues every buffer once, then refills the buffers marked done each time
 * the buffer-done event fires, while FillSoundBuffer wraps the position to loop the samples.
 */
#include "capture/alarm_sound.h"

#include <cstring>

#include "core/app_kernel_object.h"
#include "platform/sync.h"

namespace travik::capture {
namespace {

// Stack size handed to CreateThreadInto for the sound thread.
constexpr std::size_t kSoundThreadStack = 0x200;
// Wait handed to StopThread when an earlier or running sound thread is ended.
constexpr std::uint32_t kSoundThreadStopMs = 10;
// Thread result when the device does not open.
constexpr std::uint32_t kDeviceFailed = 0xFFFFFFFFu;

}  // namespace

std::size_t FillSoundBuffer(SoundBuffer& buffer, const WaveSound& sound, std::size_t position) {
    const std::size_t frame = sound.format.blockAlign;
    // Rounds the buffer down to whole frames: with blockAlign 6, 8000 - 8000 % 6 = 7998 bytes.
    const std::size_t capacity = kSoundBufferSize - kSoundBufferSize % frame;
    const std::size_t total = sound.samples.size();
    std::size_t filled = 0;
    // Empty samples leave the buffer at length 0 and return the position unchanged, instead of
    // looping forever.
    while (filled < capacity && total > 0) {
        // Wraps to loop the sound: with 5000 bytes of samples, position 0 and frames of 2 bytes,
        // 5000 bytes are copied, then 3000 from the start, and 3000 is returned.
        if (position >= total) {
            position = 0;
        }
        const std::size_t n = std::min(capacity - filled, total - position);
        std::memcpy(buffer.data.data() + filled, sound.samples.data() + position, n);
        filled += n;
        position += n;
    }
    buffer.length = static_cast<std::uint32_t>(filled);
    return position;
}

std::uint32_t PlayAlarmSound(std::shared_ptr<const WaveSound> sound, AudioOutput& output,
                             platform::Handle bufferDone, platform::Handle stop) {
    // A failed open returns before the reset guard exists, so Reset is not called.
    if (!output.Open(sound->format, bufferDone)) {
        return kDeviceFailed;
    }
    // The output drops its queue however this thread ends.
    struct ResetOnExit {
        AudioOutput& output;
        ~ResetOnExit() { output.Reset(); }
    } reset{output};
    // The eight buffers, 64,000 bytes in all, live on the heap rather than on the thread's stack.
    auto buffers = std::make_unique<std::array<SoundBuffer, kSoundBufferCount>>();
    std::size_t position = 0;
    // The first fill queues every buffer, carrying the position from one buffer to the next.
    for (SoundBuffer& buffer : *buffers) {
        position = FillSoundBuffer(buffer, *sound, position);
        output.Write(buffer);
    }
    for (;;) {
        // Index 0 is the buffer-done event; the stop event, or any failed wait, ends the thread,
        // and the guard resets the output.
        if (platform::WaitAny({bufferDone, stop}, platform::kInfinite) != 0) {
            return 0;  // stopped, or the events are gone
        }
        // One event may stand for several finished buffers, so each buffer marked done is refilled
        // and queued again.
        for (SoundBuffer& buffer : *buffers) {
            if (buffer.done) {
                position = FillSoundBuffer(buffer, *sound, position);
                output.Write(buffer);
            }
        }
    }
}

// An empty factory falls back to the ALSA output.
AlarmSound::AlarmSound(AudioOutputFactory output) : output_(std::move(output)) {
    if (!output_) {
        output_ = MakeAlsaAudioOutput;
    }
}

AlarmSound::~AlarmSound() {
    // Stop dereferences the global kernel object, so it is skipped once that is gone.
    if (g_lpAppKernelObject != nullptr) {
        Stop();
    }
}

bool AlarmSound::Start() {
    AppKernelObject& k = *g_lpAppKernelObject;
    std::lock_guard guard(lock_);
    // Signals the current thread first, so an earlier sound ends even when the load below fails.
    platform::SetEvent(k.h_AlarmSoundStopEvent);
    auto loaded = LoadWave(k.s_AlarmAudioPath.Get(), k.s_ModuleDirectory);
    if (!loaded) {
        return false;
    }
    // Fresh events for every start; the thread of an earlier start ends on
    // its closed handles at the latest.
    platform::CloseAndClear(k.h_AlarmSoundDoneEvent);
    platform::CloseAndClear(k.h_AlarmSoundStopEvent);
    if (!platform::CreateEventInto(k.h_AlarmSoundDoneEvent) ||
        !platform::CreateEventInto(k.h_AlarmSoundStopEvent)) {
        // Only a failed load reports false; without events no thread starts, and the caller shows
        // nothing.
        return true;
    }
    // The earlier thread is ended before a new one takes the shared handle.
    platform::StopThread(k.h_PlayAudioWavThread, kSoundThreadStopMs);
    if (loaded->samples.empty()) {
        return true;  // a file without samples plays nothing
    }
    auto sound = std::make_shared<const WaveSound>(std::move(*loaded));
    std::shared_ptr<AudioOutput> output = output_();
    if (!output) {
        return true;
    }
    const platform::Handle done = k.h_AlarmSoundDoneEvent;
    const platform::Handle stop = k.h_AlarmSoundStopEvent;
    // The thread owns what it plays: a forced stop can't leave it reading
    // freed samples.
    if (platform::CreateThreadInto(
            k.h_PlayAudioWavThread,
            [sound, output, done, stop] { return PlayAlarmSound(sound, *output, done, stop); },
            kSoundThreadStack, "AlarmSound")) {
        // Set only when a thread was created; Stop reads it to decide whether to signal.
        k.f_AlarmSoundThreadRunning = 1;
    }
    return true;
}

void AlarmSound::Stop() {
    AppKernelObject& k = *g_lpAppKernelObject;
    std::lock_guard guard(lock_);
    k.f_AlarmAudioPlaying = 0;
    // The exchange clears the flag, so a second Stop does not signal again.
    if (k.f_AlarmSoundThreadRunning.exchange(0) != 0) {
        platform::SetEvent(k.h_AlarmSoundStopEvent);
    }
    platform::StopThread(k.h_PlayAudioWavThread, kSoundThreadStopMs);
}

}  // namespace travik::capture
