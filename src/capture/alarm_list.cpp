/*
 * Turns stored alarm rows into the entries, day list and channel list of an alarm view, and
 * formats durations and player arguments. Days come from each row's start shifted by its own
 * offset, so day filtering and the day list agree. The file-existence check is passed in by the
 * caller.
 */
#include "capture/alarm_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace travik::capture {

bool RecordFileExists(const std::string& path) {
    struct stat st {};
    // An empty path is false without a stat call. A directory or other non-regular file counts as
    // missing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LocalDay(const AlarmLogTime& time) {
    // Adding the offset before gmtime_r gives the local date without depending on the process time
    // zone. A start at 23:30 UTC with offset 3600 falls on the next day.
    const std::time_t t = static_cast<std::time_t>(time.utcMs / 1000 + time.offsetSeconds);
    std::tm f{};
    gmtime_r(&t, &f);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday);
    return text;
}

std::vector<AlarmListEntry> AlarmListEntries(const std::vector<AlarmRow>& rows,
                                             const AlarmListFilter& filter,
                                             const FileExists& exists) {
    std::vector<AlarmListEntry> entries;
    for (const AlarmRow& row : rows) {
        AlarmListEntry e;
        e.day = LocalDay(row.start);
        // An unset filter lets every row through; a set one must match exactly.
        if ((filter.day && *filter.day != e.day) ||
            (filter.channel && *filter.channel != row.channel)) {
            continue;
        }
        e.row = row;
        // A missing end, or an end before the start, leaves durationMs at its default.
        if (row.end && row.end->utcMs >= row.start.utcMs) {
            e.durationMs = row.end->utcMs - row.start.utcMs;
        }
        e.recorded = !row.recordFile.empty();
        // exists is called only for rows that name a record file.
        e.fileGone = e.recorded && !exists(row.recordFile);
        entries.push_back(std::move(e));
    }
    // Newest first; rows with the same start come in descending id order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.row.start.utcMs != b.row.start.utcMs ? a.row.start.utcMs > b.row.start.utcMs
                                                      : a.row.id > b.row.id;
    });
    return entries;
}

std::vector<std::string> AlarmDays(const std::vector<AlarmRow>& rows) {
    std::vector<std::string> days;
    for (const AlarmRow& row : rows) {
        days.push_back(LocalDay(row.start));
    }
    // YYYY-MM-DD text sorts in date order, so this lists the newest day first. unique then drops
    // the adjacent duplicates.
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::vector<std::uint8_t> AlarmChannels(const std::vector<AlarmRow>& rows) {
    std::vector<std::uint8_t> channels;
    for (const AlarmRow& row : rows) {
        channels.push_back(row.channel);
    }
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

std::string DurationText(std::int64_t ms) {
    // Negative input counts as 0. For example, 3,725,000 ms gives "1:02:05" and 65,000 ms gives
    // "1:05".
    const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    }
    return text;
}

std::vector<std::string> PlayerArguments(const AlarmRow& row) {
    return {row.recordFile, "--at", std::to_string(row.firstPicture)};
}

}  // namespace travik::capture
