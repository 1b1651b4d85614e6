// ALSA output: a feeder thread of the output itself writes the queued
// buffers to the PCM in small steps, so that a reset never waits for more
// than one step.
#include <alsa/asoundlib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "capture/audio_output.h"

namespace travik::capture {
namespace {

// A step of at most this many milliseconds of sound per write.
constexpr unsigned kStepMs = 50;
// Latency handed to snd_pcm_set_params, in microseconds (0.2 s).
constexpr unsigned kLatencyUs = 200'000;

// Error handler that discards every ALSA library message.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// Format tag 3 maps to float little-endian whatever its bit count; otherwise the bit count picks
// unsigned 8-bit, or signed little-endian 16, packed 24 or 32; any other count gives no format, so
// Open fails.
std::optional<snd_pcm_format_t> PcmFormat(const WaveFormat& f) {
    if (f.formatTag == 3) {
        return SND_PCM_FORMAT_FLOAT_LE;
    }
    switch (f.bitsPerSample) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        case 32:
            return SND_PCM_FORMAT_S32_LE;
        default:
            return std::nullopt;
    }
}

class AlsaAudioOutput : public AudioOutput {
  public:
    // Joins the feeder and closes the device before the members it uses are destroyed.
    ~AlsaAudioOutput() override { Reset(); }

    bool Open(const WaveFormat& format, platform::Handle bufferDone) override {
        // A second Open stops the previous feeder and closes the previous PCM first.
        Reset();
        const auto pcmFormat = PcmFormat(format);
        if (!pcmFormat) {
            return false;
        }
        // ALSA's own complaints (no card, no configuration) are not ours to print.
        static std::once_flag quiet;
        // call_once installs the handler once per process, even when several outputs open from
        // different threads.
        std::call_once(quiet, [] { snd_lib_error_set_handler(Quiet); });
        // Opened without blocking so that a busy device fails at once.
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            pcm_ = nullptr;
            return false;
        }
        // Back to blocking writes, so the feeder's snd_pcm_writei waits for room instead of
        // spinning; the 1 allows ALSA to resample.
        if (snd_pcm_nonblock(pcm_, 0) < 0 ||
            snd_pcm_set_params(pcm_, *pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                               format.samplesPerSecond, 1, kLatencyUs) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return false;
        }
        frameBytes_ = format.blockAlign;
        // Frames per write: 8000 Hz gives 8000 * 50 / 1000 = 400 frames; at least 1 for very low
        // rates.
        stepFrames_ = std::max<snd_pcm_uframes_t>(1, format.samplesPerSecond * kStepMs / 1000);
        bufferDone_ = bufferDone;
        // Written without the lock, since no feeder runs yet after the Reset above.
        stop_ = false;
        // The feeder uses this object, so every path that ends the object must join it, as Reset
        // does.
        feeder_ = std::thread([this] { Feed(); });
        return true;
    }

    void Write(SoundBuffer& buffer) override {
        // Cleared before queuing, so the sound thread does not refill a buffer that is still
        // waiting.
        buffer.done = false;
        {
            std::lock_guard guard(lock_);
            queue_.push_back(&buffer);
        }
        wake_.notify_one();
    }

    void Reset() override {
        {
            std::lock_guard guard(lock_);
            // Set under the lock so that Feed's wait predicate and Stopping see it.
            stop_ = true;
        }
        wake_.notify_one();
        if (feeder_.joinable()) {
            feeder_.join();
        }
        // After the join no feeder runs; every buffer still queued, including one written halfway,
        // is marked done so the sound thread sees it free.
        std::lock_guard guard(lock_);
        for (SoundBuffer* buffer : queue_) {
            buffer->done = true;
        }
        queue_.clear();
        if (pcm_ != nullptr) {
            // Drops the pending frames rather than draining them, so the sound stops at once.
            snd_pcm_drop(pcm_);
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
    }

  private:
    void Feed() {
        for (;;) {
            SoundBuffer* buffer = nullptr;
            {
                std::unique_lock guard(lock_);
                // Stop wins over buffers still queued.
                wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
                if (stop_) {
                    return;
                }
                // The buffer stays at the front while it is written, so a Reset meanwhile still
                // marks it done.
                buffer = queue_.front();
            }
            // Trailing bytes short of a whole frame are not written; FillSoundBuffer fills only
            // whole frames.
            const snd_pcm_uframes_t frames = buffer->length / frameBytes_;
            snd_pcm_uframes_t done = 0;
            while (done < frames) {
                // Checked before each step, so a Reset waits for at most one blocking write of up
                // to 50 ms.
                if (Stopping()) {
                    return;
                }
                const snd_pcm_uframes_t step = std::min(stepFrames_, frames - done);
                snd_pcm_sframes_t n =
                    snd_pcm_writei(pcm_, buffer->data.data() + done * frameBytes_, step);
                if (n < 0) {
                    // Recovers silently from an underrun or suspend; on success the same step is
                    // written again.
                    n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
                    if (n < 0) {
                        // The queue is left as it is; the next Reset marks those buffers done.
                        return;  // the device is gone; the thread waits for its stop
                    }
                    continue;
                }
                // A short write advances by the frames taken, and the loop writes the rest.
                done += static_cast<snd_pcm_uframes_t>(n);
            }
            {
                std::lock_guard guard(lock_);
                queue_.pop_front();
            }
            // Marked done after leaving the queue, then the event wakes the sound thread's wait.
            buffer->done = true;
            platform::SetEvent(bufferDone_);
        }
    }

    bool Stopping() {
        std::lock_guard guard(lock_);
        return stop_;
    }

    snd_pcm_t* pcm_ = nullptr;
    std::size_t frameBytes_ = 1;
    snd_pcm_uframes_t stepFrames_ = 1;
    platform::Handle bufferDone_ = platform::kNoHandle;
    std::thread feeder_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<SoundBuffer*> queue_;  // guarded by lock_
    bool stop_ = false;               // guarded by lock_
};

}  // namespace

std::unique_ptr<AudioOutput> MakeAlsaAudioOutput() {
    return std::make_unique<AlsaAudioOutput>();
}

}  // namespace travik::capture
