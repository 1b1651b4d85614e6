// When the live picture counts as stale: no new picture for three expected
// frame intervals, and never sooner than one second. No Qt here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace travik::ui {

class StalePictureWatch {
  public:
    static constexpr std::uint32_t kMinimumMs = 1000;
    static constexpr std::uint32_t kIntervals = 3;

    // The waiting time for a frame rate (frames per second); an unknown rate
    // (0 or less) waits the minimum.
    static std::uint32_t ThresholdMs(float framesPerSecond) {
        if (!(framesPerSecond > 0.0f)) {
            return kMinimumMs;
        }
        const float interval = 1000.0f / framesPerSecond;
        const float wait = interval * static_cast<float>(kIntervals);
        return wait >= 3.6e6f ? 3'600'000u
                              : std::max(kMinimumMs, static_cast<std::uint32_t>(wait + 0.5f));
    }

    // A picture was shown at tick `now` (milliseconds, wrapping) and local
    // time `wallClock`.
    void OnPicture(std::uint32_t now, std::time_t wallClock) {
        lastTick_ = now;
        lastWallClock_ = wallClock;
        seen_ = true;
    }

    // Stale only after a first picture.
    bool IsStale(std::uint32_t now, float framesPerSecond) const {
        return seen_ && now - lastTick_ >= ThresholdMs(framesPerSecond);
    }

    std::time_t lastPictureTime() const { return lastWallClock_; }

  private:
    bool seen_ = false;
    std::uint32_t lastTick_ = 0;
    std::time_t lastWallClock_ = 0;
};

}  // namespace travik::ui
