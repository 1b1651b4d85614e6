// Local date and time in the 16-byte layout that record files carry (the
// SYSTEMTIME of the system the files come from), and the clock that fills
// it. Tests replace the clock so that file names and frame times are known.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace travik::capture {

struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1..12
    std::uint16_t dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
    std::uint16_t day = 0;        // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
    bool operator==(const SystemTime&) const = default;
};

using LocalTimeSource = std::function<SystemTime()>;

// The local time now, from the installed source (the system clock unless a
// test installed another). Any thread.
SystemTime LocalTimeNow();
// Installs a source; an empty one restores the system clock.
void SetLocalTimeSource(LocalTimeSource source);

// The date and time fields of `time` in a std::tm (no day of the week, no
// summer-time flag: the caller says what it knows of that).
std::tm TmFields(const SystemTime& time);

// Seconds since 1970 of a local time as the system's time zone reads it,
// for ordering and for differences; -1 for a time that is not a date.
std::int64_t LocalSeconds(const SystemTime& time);

}  // namespace travik::capture
