/*
 * Supplies the local time as a SystemTime, taken from a replaceable source or from the real-time
 * clock, and turns a SystemTime back into std::tm fields and calendar seconds. The installed
 * source is a global guarded by one mutex. LocalTimeNow copies the source under the lock and calls
 * it after the lock is released, so a slow source never holds the lock.
 */
#include "capture/system_time.h"

#include <ctime>
#include <mutex>

namespace travik::capture {
namespace {

std::mutex g_lock;
LocalTimeSource g_source;  // guarded by g_lock

SystemTime SystemClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    SystemTime t;
    t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    t.day = static_cast<std::uint16_t>(local.tm_mday);
    t.hour = static_cast<std::uint16_t>(local.tm_hour);
    t.minute = static_cast<std::uint16_t>(local.tm_min);
    t.second = static_cast<std::uint16_t>(local.tm_sec);
    // Milliseconds are the truncated nanosecond part: 999,999,999 ns gives 999.
    t.milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1'000'000);
    return t;
}

}  // namespace

SystemTime LocalTimeNow() {
    LocalTimeSource source;
    {
        std::lock_guard guard(g_lock);
        source = g_source;
    }
    // An empty std::function tests false, so installing an empty source falls back to the system
    // clock.
    return source ? source() : SystemClockNow();
}

void SetLocalTimeSource(LocalTimeSource source) {
    std::lock_guard guard(g_lock);
    g_source = std::move(source);
}

std::tm TmFields(const SystemTime& time) {
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    return tm;
}

std::int64_t LocalSeconds(const SystemTime& time) {
    // Only coarse ranges are checked: day 31 of a 30-day month passes, and mktime normalises it
    // into the next month. Second 60 admits a leap second.
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
        time.minute > 59 || time.second > 60) {
        return -1;
    }
    std::tm local = TmFields(time);
    // A tm_isdst of -1 lets mktime decide whether summer time applies at that local time.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace travik::capture
