/*
 * Turns frame records into presentation times and places record files on the UTC time line.
 * PlanTimeline adds up PictureStep for each neighbouring pair, each step chosen between the
 * difference of the recorder's 32-bit millisecond tick counts and that of the pictures' local
 * times, then takes the median step as the frame interval and marks long steps as gaps.
 * UtcCandidates maps one local time to its possible UTC moments through mktime with both
 * summer-time settings; PlaceSources settles ambiguous first pictures with tick distances to
 * unambiguous files or with the file time. UtcOffsetText prints local minus UTC, rounded to the
 * quarter hour.
 */
#include "export_timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "capture/system_time.h"

namespace travik::exporting {
namespace {

// Half the 32-bit tick range: an unsigned difference at or above it is read as the count going
// backwards, not forwards by about 24.8 days or more.
constexpr std::int64_t kBackwards = std::int64_t{1} << 31;

}  // namespace

std::optional<std::int64_t> LocalMilliseconds(const capture::SystemTime& t) {
    const std::int64_t seconds = capture::LocalSeconds(t);
    // Negative seconds or a milliseconds field above 999 means the record's time is no usable
    // date.
    if (seconds < 0 || t.milliseconds > 999) {
        return std::nullopt;
    }
    return seconds * 1000 + t.milliseconds;
}

// Order of preference: the ticks when both clocks agree within kClockAgreementMs; forward ticks
// within one file even when the local clock jumped; across files the local difference when it is
// not negative; forward ticks otherwise; else kUnknownStepMs. Example: inside one file ticks say
// 40 and local times say 3600040, so the step is 40.
std::int64_t PictureStep(const ExportPicture& before, const ExportPicture& after) {
    // The tick count wraps after 49.7 days: unsigned arithmetic carries over.
    const std::int64_t tick =
        static_cast<std::uint32_t>(after.record.tickMs - before.record.tickMs);
    const auto from = LocalMilliseconds(before.record.time),
               to = LocalMilliseconds(after.record.time);
    const std::optional<std::int64_t> local =
        from && to ? std::optional<std::int64_t>(*to - *from) : std::nullopt;
    std::int64_t step = kUnknownStepMs;
    if (local && std::abs(tick - *local) <= kClockAgreementMs) {
        step = tick;
    } else if (!after.firstOfFile && tick < kBackwards) {
        step = tick;  // one run of the recorder: the local clock was set or changed to summer time
    } else if (local && *local >= 0) {
        step = *local;  // the ticks of different runs can't be compared
    } else if (tick < kBackwards) {
        step = tick;
    }
    // At least 1, so that presentation times strictly increase even for equal or backward clocks.
    return std::max<std::int64_t>(step, 1);
}

ExportTimeline PlanTimeline(std::span<const ExportPicture> pictures) {
    ExportTimeline line;
    if (pictures.empty()) {
        return line;
    }
    std::vector<std::int64_t> steps;
    steps.reserve(pictures.size());
    line.ptsMs.reserve(pictures.size());
    line.ptsMs.push_back(0);
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        steps.push_back(PictureStep(pictures[i - 1], pictures[i]));
        line.ptsMs.push_back(line.ptsMs.back() + steps.back());
    }
    // durationMs starts as the steps, one fewer than the pictures; the last picture's duration is
    // appended once the interval is known.
    line.durationMs = steps;
    if (steps.empty()) {
        // A single picture has no step, so it gets kUnknownStepMs as interval and as its duration.
        line.frameIntervalMs = kUnknownStepMs;
    } else {
        // nth_element on a copy finds the median without sorting every step; for an even count it
        // takes the upper middle value: steps 40, 40, 80, 120 give 80.
        std::vector<std::int64_t> sorted = steps;
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        line.frameIntervalMs = *middle;
    }
    line.durationMs.push_back(line.frameIntervalMs);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A gap is a step over twice the median: with an interval of 40, a step of 81 is one and
        // 80 is not; afterPicture is the position of the picture before the gap.
        if (steps[i] > 2 * line.frameIntervalMs) {
            line.gaps.push_back({i, steps[i]});
        }
    }
    return line;
}

namespace {

// Milliseconds the first picture's tick count lies before the last one's;
// nothing when they went backwards (a restart cannot be in one file, but a
// damaged record can).
std::optional<std::int64_t> TickSpan(const SourceClock& f) {
    // Unsigned 32-bit subtraction, so a tick count that wrapped between the two pictures still
    // gives the forward distance.
    const std::uint32_t span = f.last.tickMs - f.first.tickMs;
    if (span >= kBackwards) {
        return std::nullopt;
    }
    return span;
}

// candidates must not be empty, since front() is read first; on a tie the earlier candidate stays.
std::int64_t Nearest(const std::vector<std::int64_t>& candidates, std::int64_t estimate) {
    std::int64_t best = candidates.front();
    for (const std::int64_t c : candidates) {
        if (std::llabs(c - estimate) < std::llabs(best - estimate)) {
            best = c;
        }
    }
    return best;
}

}  // namespace

// mktime is tried with tm_isdst forced to 0 and to 1; a result counts only when localtime_r turns
// it back into the same fields, which drops a reading that mktime moved into another hour. In the
// repeated hour both settings round-trip to moments an hour apart, giving two; otherwise both give
// the same moment, kept once.
std::vector<std::int64_t> UtcCandidates(const capture::SystemTime& t) {
    std::vector<std::int64_t> found;
    if (!LocalMilliseconds(t)) {
        return found;
    }
    for (const int dst : {0, 1}) {
        std::tm tm = capture::TmFields(t);
        tm.tm_isdst = dst;
        const std::time_t seconds = std::mktime(&tm);
        std::tm back{};
        if (seconds == static_cast<std::time_t>(-1) || localtime_r(&seconds, &back) == nullptr) {
            continue;
        }
        const std::tm want = capture::TmFields(t);
        if (back.tm_year == want.tm_year && back.tm_mon == want.tm_mon &&
            back.tm_mday == want.tm_mday && back.tm_hour == want.tm_hour &&
            back.tm_min == want.tm_min && back.tm_sec == want.tm_sec) {
            const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000 + t.milliseconds;
            if (std::find(found.begin(), found.end(), ms) == found.end()) {
                found.push_back(ms);
            }
        }
    }
    if (found.empty()) {
        // Neither setting round-trips in the skipped hour; the local milliseconds themselves are
        // used then.
        found.push_back(*LocalMilliseconds(t));  // the skipped hour
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Three passes: files with one candidate are fixed at once; each ambiguous file is then placed
// from the first unambiguous file whose tick distance lands within half an hour of a candidate,
// else nearest to its modification time less its tick span, else at its earlier candidate; last,
// each known file's end is its start plus its tick span, or its last picture's latest candidate
// when the ticks went backwards.
std::vector<SourcePlace> PlaceSources(std::span<const SourceClock> files) {
    std::vector<SourcePlace> places(files.size());
    std::vector<std::vector<std::int64_t>> candidates(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        candidates[i] = UtcCandidates(files[i].first.time);
        places[i].known = !candidates[i].empty();
        places[i].ambiguous = candidates[i].size() > 1;
        if (candidates[i].size() == 1) {
            places[i].firstUtcMs = candidates[i].front();
        }
    }
    // Half the hour between the two candidates: a tick estimate closer than
    // that decides.
    constexpr std::int64_t kDecides = 30 * 60 * 1000;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!places[i].ambiguous) {
            continue;
        }
        std::optional<std::int64_t> chosen;
        for (std::size_t j = 0; j < files.size() && !chosen; ++j) {
            if (!places[j].known || places[j].ambiguous) {
                continue;
            }
            // The tick difference is read as signed 32 bits, so a file begun earlier in the same
            // run gives a negative delta.
            const auto delta =
                static_cast<std::int32_t>(files[i].first.tickMs - files[j].first.tickMs);
            const std::int64_t estimate = places[j].firstUtcMs + delta;
            const std::int64_t nearest = Nearest(candidates[i], estimate);
            // Example: an unambiguous file starts at U with tick 1000, an ambiguous one at tick
            // 601000, so the estimate is U + 600000; of its two candidates an hour apart, the
            // nearer one is taken if it lies within 30 minutes of that.
            if (std::llabs(nearest - estimate) < kDecides) {
                chosen = nearest;  // the same run of the recorder
            }
        }
        if (!chosen && files[i].modifiedUtcMs) {
            // The modification time stands for the last write, so going back by the tick span
            // estimates the first picture.
            chosen =
                Nearest(candidates[i], *files[i].modifiedUtcMs - TickSpan(files[i]).value_or(0));
        }
        places[i].firstUtcMs = chosen.value_or(candidates[i].front());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!places[i].known) {
            continue;
        }
        if (const auto span = TickSpan(files[i])) {
            places[i].lastUtcMs = places[i].firstUtcMs + *span;
        } else {
            const auto last = UtcCandidates(files[i].last.time);
            // std::max keeps lastUtcMs from lying before firstUtcMs.
            places[i].lastUtcMs =
                last.empty() ? places[i].firstUtcMs : std::max(places[i].firstUtcMs, last.back());
        }
    }
    return places;
}

std::string UtcOffsetText(const capture::SystemTime& time, std::int64_t utcMs) {
    std::tm tm = capture::TmFields(time);
    // timegm reads the local fields as if they were UTC, so subtracting the true UTC moment leaves
    // the offset.
    const std::int64_t asUtc = static_cast<std::int64_t>(timegm(&tm)) * 1000 + time.milliseconds;
    constexpr std::int64_t kQuarter = 15 * 60 * 1000;
    const std::int64_t offset = asUtc - utcMs;
    // Rounded half away from zero to 15 minutes: 7200000 ms gives 8 quarters, "+02:00"; -12600000
    // gives -14 quarters, 210 minutes, "-03:30".
    const std::int64_t quarters =
        (offset >= 0 ? offset + kQuarter / 2 : offset - kQuarter / 2) / kQuarter;
    const std::int64_t minutes = std::llabs(quarters) * 15;
    char text[32];
    std::snprintf(text, sizeof text, "%c%02lld:%02lld", quarters < 0 ? '-' : '+',
                  static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
    return text;
}

}  // namespace travik::exporting
