/*
 * Parses the --from and --to bounds with a small scanner whose helpers move a shared cursor `at`.
 * ParseTimeBound first tries the time-of-day form over the whole text. If that fails, it tries the
 * date-and-time form and turns it into LocalSeconds. CompareToBound brings a picture's time into
 * the same units as the bound before comparing.
 */
#include "time_range.h"

namespace travik::vsrtool {
namespace {

// Exactly `digits` decimal digits at `at`.
bool Digits(const std::string& text, std::size_t& at, int digits, int& value) {
    // Each digit moves `at` forward, even when a later digit fails; callers give up on failure, so
    // the partial move does no harm. For example, "07" gives 7.
    value = 0;
    for (int i = 0; i < digits; ++i, ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') {
            return false;
        }
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

bool Char(const std::string& text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// "HH:MM[:SS]" to the end of the text.
bool TimeOfDay(const std::string& text, std::size_t at, int& h, int& m, int& s) {
    // Seconds are 0 when left out, so "08:30" gives 8, 30, 0. The text must end right after the
    // time, so "08:30x" fails, and ranges are checked last, so "24:00" is rejected.
    s = 0;
    if (!Digits(text, at, 2, h) || !Char(text, at, ':') || !Digits(text, at, 2, m)) {
        return false;
    }
    // Once a second colon is present, two digits must follow it, so "08:30:" fails.
    if (Char(text, at, ':') && !Digits(text, at, 2, s)) {
        return false;
    }
    return at == text.size() && h <= 23 && m <= 59 && s <= 59;
}

}  // namespace

std::optional<TimeBound> ParseTimeBound(const std::string& text) {
    int h = 0, m = 0, s = 0;
    // Starting at 0 means the whole text must be a time of day: "08:30:15" becomes 8*3600 + 30*60
    // + 15 = 30615.
    if (TimeOfDay(text, 0, h, m, s)) {
        return TimeBound{true, h * 3600 + m * 60 + s};
    }
    std::size_t at = 0;
    int year = 0, month = 0, day = 0;
    // The separator between date and time may be either a space or 'T'. The time part must run to
    // the end of the text.
    if (!Digits(text, at, 4, year) || !Char(text, at, '-') || !Digits(text, at, 2, month) ||
        !Char(text, at, '-') || !Digits(text, at, 2, day) ||
        !(Char(text, at, ' ') || Char(text, at, 'T')) || !TimeOfDay(text, at, h, m, s)) {
        return std::nullopt;
    }
    capture::SystemTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(h);
    t.minute = static_cast<std::uint16_t>(m);
    t.second = static_cast<std::uint16_t>(s);
    const std::int64_t seconds = capture::LocalSeconds(t);
    // A negative LocalSeconds result makes the bound invalid.
    if (seconds < 0) {
        return std::nullopt;
    }
    return TimeBound{false, seconds};
}

// A time-of-day bound compares only the hour, minute and second, so it applies on any date. A date
// bound drops the milliseconds first, so a picture at 10:00:00.900 equals a bound of 10:00:00 and
// is kept at either end.
int CompareToBound(const capture::SystemTime& time, const TimeBound& bound) {
    std::int64_t value = 0;
    if (bound.timeOfDay) {
        value = time.hour * 3600 + time.minute * 60 + time.second;
    } else {
        capture::SystemTime whole = time;
        whole.milliseconds = 0;
        value = capture::LocalSeconds(whole);
    }
    return value < bound.seconds ? -1 : value > bound.seconds ? 1 : 0;
}

}  // namespace travik::vsrtool
