// The program's clock: a 32-bit millisecond tick count that wraps, and a time
// scale for tests that shrinks every platform wait, sleep, socket wait and the
// tick count together (a scale of 0.001 runs a 100,000 ms wait in 100 ms while
// the tick count still advances by 100,000).
#pragma once

#include <chrono>
#include <cstdint>

namespace travik::platform {

std::uint32_t GetTickCount();

// Real duration of a platform wait of `milliseconds` at the current scale.
std::chrono::nanoseconds ScaledDuration(std::uint64_t milliseconds);

// 1.0 is real time. The tick count stays continuous across a change.
void SetTimeScale(double scale);
double TimeScale();

// Moves the tick count by `delta` milliseconds (tests of the 32-bit wrap).
void AdvanceTickCount(std::int64_t delta);

// Sets the scale for a scope and restores real time afterwards.
class ScopedTimeScale {
  public:
    explicit ScopedTimeScale(double scale) : previous_(TimeScale()) { SetTimeScale(scale); }
    ~ScopedTimeScale() { SetTimeScale(previous_); }
    ScopedTimeScale(const ScopedTimeScale&) = delete;
    ScopedTimeScale& operator=(const ScopedTimeScale&) = delete;

  private:
    double previous_;
};

}  // namespace travik::platform
