// What the alarm list window shows of the alarm log: the alarms newest first,
// narrowed to a day and a channel, each with its duration and whether its
// record file is still there; and the record player's arguments for one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/alarm_log.h"

namespace travik::capture {

struct AlarmListFilter {
    std::optional<std::string> day;       // local "YYYY-MM-DD"; none: every day
    std::optional<std::uint8_t> channel;  // none: every channel
};

struct AlarmListEntry {
    AlarmRow row;
    std::string day;                         // local "YYYY-MM-DD" of its start
    std::optional<std::int64_t> durationMs;  // none: its end was never logged
    bool recorded = true;                    // false: no recording followed the alarm
    bool fileGone = false;                   // recorded, but the file is not there
};

// Whether a file exists (tests give their own).
using FileExists = std::function<bool(const std::string& path)>;
bool RecordFileExists(const std::string& path);

// The local day of `time`, "YYYY-MM-DD".
std::string LocalDay(const AlarmLogTime& time);

// The rows that pass `filter`, newest first.
std::vector<AlarmListEntry> AlarmListEntries(const std::vector<AlarmRow>& rows,
                                             const AlarmListFilter& filter,
                                             const FileExists& exists = RecordFileExists);

// The days (newest first) and channels (ascending) the rows hold, for the filters.
std::vector<std::string> AlarmDays(const std::vector<AlarmRow>& rows);
std::vector<std::uint8_t> AlarmChannels(const std::vector<AlarmRow>& rows);

// "0:07", "12:30", "1:02:03".
std::string DurationText(std::int64_t ms);

// The record player's arguments that open the row's file at its first picture.
std::vector<std::string> PlayerArguments(const AlarmRow& row);

}  // namespace travik::capture
