// What the alarm list makes of the log's rows: newest first whatever order
// they come in, the day and channel filters on the local day, durations, a
// gone file, and the player's arguments for a row.
#include "capture/alarm_list.h"

#include <gtest/gtest.h>

#include <set>

namespace travik::capture {
namespace {

// 2026-12-13 23:30 UTC at +01:00 is 2026-12-14 00:30 local.
constexpr std::int64_t kDec13At2330Utc = 1'797'204'600'000;

AlarmRow Row(std::int64_t id, std::int64_t startMs, std::uint8_t channel,
             std::optional<std::int64_t> lengthMs, std::string file) {
    AlarmRow r;
    r.id = id;
    r.start = {startMs, 3600};
    if (lengthMs) {
        r.end = AlarmLogTime{startMs + *lengthMs, 3600};
    }
    r.channel = channel;
    r.recordFile = std::move(file);
    r.firstPicture = static_cast<std::uint32_t>(id * 10);
    return r;
}

const std::vector<AlarmRow> kRows = {
    Row(1, kDec13At2330Utc - 3'600'000, 1, 7'000, "/r/a.vsr"),  // 13th, 23:30 local
    Row(3, kDec13At2330Utc + 60'000, 2, 65'000, "/r/c.vsr"),    // 14th, 00:31 local
    Row(2, kDec13At2330Utc, 1, std::nullopt, "/r/b.vsr"),       // 14th, 00:30 local, open
    Row(4, kDec13At2330Utc + 60'000, 1, 3'723'000, "/r/gone.vsr"),
};

bool Exists(const std::string& path) {
    return path != "/r/gone.vsr";
}

std::vector<std::int64_t> Ids(const std::vector<AlarmListEntry>& entries) {
    std::vector<std::int64_t> ids;
    for (const auto& e : entries) {
        ids.push_back(e.row.id);
    }
    return ids;
}

TEST(AlarmListTest, FiltersKeepTheNewestFirstOrder) {
    struct Case {
        const char* name;
        const char* day;  // nullptr: every day
        std::optional<std::uint8_t> channel;
        std::vector<std::int64_t> ids;
    } cases[] = {
        // Same start: the later row first.
        {"everything", nullptr, std::nullopt, {4, 3, 2, 1}},
        {"local day, not the UTC day", "2026-12-14", std::nullopt, {4, 3, 2}},
        {"the day before", "2026-12-13", std::nullopt, {1}},
        {"channel", nullptr, 2, {3}},
        {"day and channel", "2026-12-14", 1, {4, 2}},
        {"a day without alarms", "2026-12-12", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        AlarmListFilter filter;
        if (c.day != nullptr) {
            filter.day = c.day;
        }
        filter.channel = c.channel;
        EXPECT_EQ(Ids(AlarmListEntries(kRows, filter, Exists)), c.ids) << c.name;
    }
    EXPECT_EQ(AlarmDays(kRows), (std::vector<std::string>{"2026-12-14", "2026-12-13"}));
    EXPECT_EQ(AlarmChannels(kRows), (std::vector<std::uint8_t>{1, 2}));
}

TEST(AlarmListTest, EachEntryHasItsDurationAndSaysWhetherItsFileIsGone) {
    const auto entries = AlarmListEntries(kRows, {}, Exists);
    ASSERT_EQ(entries.size(), 4u);
    struct Expected {
        std::optional<std::int64_t> durationMs;
        bool gone;
        const char* text;
    } expected[] = {
        {3'723'000, true, "1:02:03"},
        {65'000, false, "1:05"},
        {std::nullopt, false, ""},
        {7'000, false, "0:07"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].durationMs, expected[i].durationMs);
        EXPECT_EQ(entries[i].fileGone, expected[i].gone);
        if (expected[i].durationMs) {
            EXPECT_EQ(DurationText(*entries[i].durationMs), expected[i].text);
        }
    }
    // An alarm no recording followed: nothing to find on the disk.
    const AlarmRow unrecorded = Row(8, 10'000, 1, 2'000, "");
    const AlarmListEntry e = AlarmListEntries({unrecorded}, {}, Exists).front();
    EXPECT_FALSE(e.recorded);
    EXPECT_FALSE(e.fileGone);
    // A clock set back during the alarm gives no negative duration.
    AlarmRow backwards = Row(9, 10'000, 1, -5'000, "/r/a.vsr");
    EXPECT_FALSE(AlarmListEntries({backwards}, {}, Exists).front().durationMs.has_value());
    // The real file system: a file that is not there.
    EXPECT_FALSE(RecordFileExists("/nonexistent/Alarm261213T040506.vsr"));
    EXPECT_FALSE(RecordFileExists("/"));
}

TEST(AlarmListTest, ThePlayerOpensTheRowsFileAtItsFirstPicture) {
    AlarmRow r = Row(1, 0, 1, 1000, "/home/u/rec/Alarm261213T040506-1.vsr");
    r.firstPicture = 6123;
    EXPECT_EQ(PlayerArguments(r),
              (std::vector<std::string>{"/home/u/rec/Alarm261213T040506-1.vsr", "--at", "6123"}));
}

}  // namespace
}  // namespace travik::capture
