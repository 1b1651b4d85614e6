// An audio output for tests: keeps a copy of every buffer written and marks
// it played at once, up to a limit, after which buffers stay queued (so the
// sound thread waits instead of spinning).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "capture/audio_output.h"

namespace travik::test {

class CapturingAudioOutput : public capture::AudioOutput {
  public:
    explicit CapturingAudioOutput(std::size_t playLimit = 16) : playLimit_(playLimit) {}

    bool Open(const capture::WaveFormat& format, platform::Handle bufferDone) override {
        std::lock_guard guard(lock_);
        format_ = format;
        bufferDone_ = bufferDone;
        ++opens_;
        return true;
    }
    void Write(capture::SoundBuffer& buffer) override {
        std::lock_guard guard(lock_);
        written_.emplace_back(buffer.data.begin(), buffer.data.begin() + buffer.length);
        if (written_.size() <= playLimit_) {
            buffer.done = true;
            platform::SetEvent(bufferDone_);
        } else {
            buffer.done = false;
        }
    }
    void Reset() override { resets_ = resets_ + 1; }

    std::vector<std::vector<std::uint8_t>> Written() const {
        std::lock_guard guard(lock_);
        return written_;
    }
    capture::WaveFormat Format() const {
        std::lock_guard guard(lock_);
        return format_;
    }
    int Resets() const { return resets_; }
    int Opens() const {
        std::lock_guard guard(lock_);
        return opens_;
    }

  private:
    mutable std::mutex lock_;
    std::size_t playLimit_;
    capture::WaveFormat format_;
    platform::Handle bufferDone_ = platform::kNoHandle;
    std::vector<std::vector<std::uint8_t>> written_;
    int opens_ = 0;
    std::atomic<int> resets_{0};
};

}  // namespace travik::test
