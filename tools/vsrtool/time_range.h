// The --from/--to bounds of extract: "HH:MM[:SS]" (a time of day, any date)
// or "YYYY-MM-DD HH:MM[:SS]" (also with "T" between), compared with the
// pictures' local times to the second, both ends included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/system_time.h"

namespace travik::vsrtool {

struct TimeBound {
    bool timeOfDay = false;
    std::int64_t seconds = 0;  // of the day, or LocalSeconds of the date and time
};

std::optional<TimeBound> ParseTimeBound(const std::string& text);

// -1, 0, 1: the picture's time before, at or after the bound.
int CompareToBound(const capture::SystemTime& time, const TimeBound& bound);

}  // namespace travik::vsrtool
