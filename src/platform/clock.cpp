/*
 * Keeps one process-wide clock state under a mutex: a steady-clock anchor, the tick count at that
 * anchor, and the time scale. The tick count is the anchor's ticks plus the real milliseconds
 * since the anchor divided by the scale. SetTimeScale therefore folds the elapsed ticks into
 * ticksAtAnchor before it moves the anchor and the scale.
 */
#include "platform/clock.h"

#include <mutex>

namespace travik::platform {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
    std::mutex lock;
    double scale = 1.0;
    Steady::time_point anchor = Steady::now();
    // Tick value (in unscaled milliseconds, 64-bit) at `anchor`.
    std::int64_t ticksAtAnchor = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

std::int64_t TicksLocked(ClockState& s) {
    const auto real = std::chrono::duration<double, std::milli>(Steady::now() - s.anchor).count();
    // At a scale of 0.001, 100 real ms after the anchor add 100 / 0.001 = 100,000 ticks.
    return s.ticksAtAnchor + static_cast<std::int64_t>(real / s.scale);
}

}  // namespace

std::uint32_t GetTickCount() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    // Keeping only the low 32 bits makes the count wrap, so 2^32 + 5 ticks reads as 5.
    return static_cast<std::uint32_t>(TicksLocked(s));
}

std::chrono::nanoseconds ScaledDuration(std::uint64_t milliseconds) {
    double scale;
    {
        auto& s = State();
        std::lock_guard guard(s.lock);
        scale = s.scale;
    }
    const double ns = static_cast<double>(milliseconds) * 1e6 * scale;
    // Far beyond any wait of the program; keeps the time_point arithmetic safe.
    constexpr double kMax = 1e18;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns < kMax ? ns : kMax));
}

void SetTimeScale(double scale) {
    // The negated comparison also turns a NaN scale into 1.0.
    if (!(scale > 0.0)) {
        scale = 1.0;
    }
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.ticksAtAnchor = TicksLocked(s);
    s.anchor = Steady::now();
    s.scale = scale;
}

double TimeScale() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    return s.scale;
}

void AdvanceTickCount(std::int64_t delta) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.ticksAtAnchor += delta;
}

}  // namespace travik::platform
