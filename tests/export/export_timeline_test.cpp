// The export's time axis: which clock each step is taken from, and the
// frame interval and gaps it leads to.
#include "export_timeline.h"

#include <gtest/gtest.h>

#include "export_fixture.h"

namespace travik::exporting {
namespace {

using testing::At;

// Builds a picture with only the fields these tests rely on: the tick count, the local time, and
// whether it opens a new file.
ExportPicture Picture(std::uint32_t tick, capture::SystemTime time, bool firstOfFile = false) {
    ExportPicture p;
    p.record.tickMs = tick;
    p.record.time = time;
    p.firstOfFile = firstOfFile;
    return p;
}

TEST(ExportTimeline, EachStepComesFromTheClockThatCanBeTrusted) {
    // A value-initialised time stands for a file whose local time is not a date.
    const capture::SystemTime notADate{};
    struct Case {
        const char* what;
        ExportPicture before, after;
        // The expected milliseconds from `before` to `after`, or kUnknownStepMs where neither
        // clock gives a forward step.
        std::int64_t step;
    } cases[] = {
        {"ticks, precise to the millisecond, where both clocks agree",
         Picture(1000, At(10, 0, 0, 0)), Picture(1043, At(10, 0, 0, 40)), 43},
        {"the tick count wrapped after 49.7 days", Picture(0xFFFFFFF0u, At(10, 0, 0, 0)),
         Picture(24, At(10, 0, 0, 40)), 40},
        {"the local clock was set back during a recording: ticks", Picture(1000, At(10, 0, 0, 0)),
         Picture(1040, At(9, 0, 0, 40)), 40},
        {"summer time began during a recording: ticks", Picture(1000, At(1, 59, 59, 990)),
         Picture(1040, At(3, 0, 0, 30)), 40},
        {"a restart between two files: local times", Picture(900'000, At(10, 0, 0, 0)),
         Picture(5000, At(10, 0, 2, 0), true), 2000},
        {"a restart, the new ticks by chance higher: local times", Picture(5000, At(10, 0, 0, 0)),
         Picture(6000, At(10, 30, 0, 0), true), 1'800'000},
        {"the next file's clock agrees: ticks", Picture(5000, At(10, 0, 0, 0)),
         Picture(5041, At(10, 0, 0, 40), true), 41},
        {"a next file that is not a date: ticks", Picture(5000, At(10, 0, 0, 0)),
         Picture(5040, notADate, true), 40},
        {"both clocks went backwards", Picture(5000, At(10, 0, 0, 0)),
         Picture(4000, At(9, 0, 0, 0), true), kUnknownStepMs},
        {"two pictures in one millisecond: still one apart", Picture(5000, At(10, 0, 0, 0)),
         Picture(5000, At(10, 0, 0, 0)), 1},
    };
    // Tick steps are unsigned differences, so the wrap case gives 16 + 24 = 40 ms; the firstOfFile
    // cases use local times only where the ticks disagree with them.
    for (const auto& c : cases) {
        EXPECT_EQ(PictureStep(c.before, c.after), c.step) << c.what;
    }
}

TEST(ExportTimeline, FrameIntervalIsTheMedianStepAndGapsAreLongerThanTwo) {
    // Steps 40 40 81 40 80 40 5000: median 40; 81 and 5000 are gaps, 80 is not.
    std::vector<ExportPicture> pictures;
    // Ticks run 100, 140, 180, 261, 301, 381, 421, 5421; the local time is set from tick - 100, so
    // both clocks agree.
    std::uint32_t tick = 100;
    for (const std::uint32_t step : {0u, 40u, 40u, 81u, 40u, 80u, 40u, 5000u}) {
        tick += step;
        pictures.push_back(Picture(tick, testing::Later(At(12, 0, 0), tick - 100)));
    }
    const ExportTimeline line = PlanTimeline(pictures);
    // Each pts is the tick minus the first tick, and each duration is the step to the next
    // picture; the last picture has no next step and takes the 40 ms frame interval.
    EXPECT_EQ(line.ptsMs, (std::vector<std::int64_t>{0, 40, 80, 161, 201, 281, 321, 5321}));
    EXPECT_EQ(line.durationMs, (std::vector<std::int64_t>{40, 40, 81, 40, 80, 40, 5000, 40}));
    EXPECT_EQ(line.frameIntervalMs, 40);
    ASSERT_EQ(line.gaps.size(), 2u);
    // A gap is a step longer than twice the interval: 81 > 80 counts, 80 does not. It is indexed
    // by the picture before it, here 180 -> 261.
    EXPECT_EQ(line.gaps[0].afterPicture, 2u);
    EXPECT_EQ(line.gaps[0].milliseconds, 81);
    EXPECT_EQ(line.gaps[1].afterPicture, 6u);

    const ExportTimeline one = PlanTimeline(std::span(pictures).first(1));
    EXPECT_EQ(one.ptsMs, std::vector<std::int64_t>{0});
    // One picture has no step, so its duration is unknown; no pictures give an empty plan.
    EXPECT_EQ(one.durationMs, std::vector<std::int64_t>{kUnknownStepMs});
    EXPECT_TRUE(PlanTimeline({}).ptsMs.empty());
}

}  // namespace
}  // namespace travik::exporting
