// The player's clock: recorded pace, speeds, backwards, steps, seeks and the
// ends of the file, on a clock the test moves by hand.
#include "model/playback.h"

#include <gtest/gtest.h>

namespace travik::player {
namespace {

PlayTimeline Even(int frames, std::uint32_t stepMs) {
    std::vector<std::uint32_t> ticks;
    for (int i = 0; i < frames; ++i) {
        ticks.push_back(50'000 + stepMs * static_cast<std::uint32_t>(i));
    }
    return PlayTimeline(ticks);
}

TEST(PlayTimeline, PlayTimesComeFromTheTicksWithPausesShortened) {
    // 40 ms, a 4 s pause, 40 ms, the 32-bit wrap (32 ms), ticks going back.
    const PlayTimeline t({1000, 1040, 5040, 5080, 0xFFFFFFF0u, 0x10, 0x08});
    const std::int64_t expected[] = {0, 40, 1040, 1080, 1120, 1152, 1192};
    ASSERT_EQ(t.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(t.At(i), expected[i]) << i;
    }
    EXPECT_EQ(t.FrameAt(39, false), 0u);
    EXPECT_EQ(t.FrameAt(40, false), 1u);
    EXPECT_EQ(t.FrameAt(41, true), 2u);
    EXPECT_EQ(t.FrameAt(-5, false), 0u);
    EXPECT_EQ(t.FrameAt(99999, true), 6u);
}

TEST(Playback, PlaysAtTheRecordedPaceAndStopsAtTheEnd) {
    Playback p;
    p.Load(Even(10, 40));
    p.Play(1000);
    EXPECT_EQ(p.NextDueIn(1000), 40);
    EXPECT_EQ(p.Update(1039), 0u);
    EXPECT_EQ(p.Update(1040), 1u);
    EXPECT_EQ(p.NextDueIn(1050), 30);
    EXPECT_EQ(p.Update(1359), 8u);
    EXPECT_TRUE(p.Playing());
    EXPECT_EQ(p.Update(1360), 9u);
    EXPECT_FALSE(p.Playing());
    EXPECT_FALSE(p.NextDueIn(1400));
    p.Play(2000);  // at the end: from the start again
    EXPECT_EQ(p.Frame(), 0u);
    EXPECT_EQ(p.Update(2080), 2u);
}

TEST(Playback, SpeedsScaleThePaceFromThePictureOnShow) {
    struct Case {
        int speed;
        std::int64_t due;
    } cases[] = {{0, 320}, {1, 160}, {2, 80}, {3, 40}, {4, 20}, {5, 10}, {6, 5}, {7, 3}};
    for (const auto& c : cases) {
        Playback p;
        p.Load(Even(100, 40));
        p.SetSpeed(c.speed, 0);
        p.Play(0);
        EXPECT_EQ(p.NextDueIn(0), c.due) << c.speed;
    }
    // A change of speed goes on from where the play position is.
    Playback p;
    p.Load(Even(100, 40));
    p.Play(0);
    EXPECT_EQ(p.Update(100), 2u);  // 100 ms in
    p.SetSpeed(7, 100);            // 16x
    EXPECT_EQ(p.Update(101), 2u);  // 116 ms
    EXPECT_EQ(p.Update(110), 6u);  // 260 ms
    p.SetSpeed(-4, 110);
    EXPECT_EQ(p.SpeedIndex(), 0);
}

TEST(Playback, PlaysBackwardsToTheFirstPicture) {
    Playback p;
    p.Load(Even(10, 40));
    p.Seek(9, 0);
    p.SetBackwards(true, 0);
    EXPECT_LT(p.Rate(), 0);
    p.Play(0);
    EXPECT_EQ(p.Update(39), 9u);
    EXPECT_EQ(p.Update(40), 8u);
    EXPECT_EQ(p.NextDueIn(40), 40);
    EXPECT_EQ(p.Update(359), 1u);
    EXPECT_EQ(p.Update(360), 0u);
    EXPECT_FALSE(p.Playing());
    p.Play(400);  // at the start backwards: from the end again
    EXPECT_EQ(p.Frame(), 9u);
    // Turning round mid-way carries on from the picture on show.
    EXPECT_EQ(p.Update(500), 7u);
    p.SetBackwards(false, 500);
    EXPECT_EQ(p.Update(539), 7u);
    EXPECT_EQ(p.Update(540), 8u);
}

TEST(Playback, StepsAndSeeksPauseOrMoveWithinTheFile) {
    Playback p;
    p.Load(Even(3, 40));
    p.Step(-1);
    EXPECT_EQ(p.Frame(), 0u);
    p.Play(0);
    p.Step(1);
    EXPECT_FALSE(p.Playing());
    EXPECT_EQ(p.Frame(), 1u);
    p.Step(1);
    p.Step(1);
    EXPECT_EQ(p.Frame(), 2u);
    p.Seek(99, 0);
    EXPECT_EQ(p.Frame(), 2u);
    p.Seek(0, 10);
    p.Play(10);
    p.Seek(2, 20);  // while playing: from there on
    EXPECT_TRUE(p.Playing());
    EXPECT_EQ(p.Update(20), 2u);
    Playback empty;
    empty.Load(PlayTimeline());
    empty.Play(0);
    empty.Step(1);
    EXPECT_FALSE(empty.Playing());
    EXPECT_EQ(empty.Update(100), 0u);
}

// Pausing holds the picture and the part of its time already shown: short
// pause/play cycles move on at the recorded pace, forwards and backwards.
TEST(Playback, PauseHoldsThePictureAndPlayGoesOnFromThere) {
    for (const bool backwards : {false, true}) {
        Playback p;
        p.Load(Even(25, 40));  // 25 pictures a second
        if (backwards) {
            p.Seek(24, 0);
            p.SetBackwards(true, 0);
        }
        std::int64_t now = 1000;
        for (int cycle = 0; cycle < 8; ++cycle) {
            p.Play(now);
            now += 30;
            p.Pause(now);
            const std::size_t held = p.Frame();
            now += 500;  // paused for a while: nothing moves
            EXPECT_EQ(p.Update(now), held);
        }
        // 8 × 30 ms played: 240 ms, the seventh picture from the start.
        EXPECT_EQ(p.Frame(), backwards ? 24u - 6u : 6u) << backwards;
        EXPECT_FALSE(p.Playing());
    }
}

// Two pictures stamped with the same tick: each is on show in turn, in both
// directions, and the time up to the next picture is shared.
TEST(PlayTimeline, PicturesWithEqualTicksAreEachShown) {
    const struct {
        std::vector<std::uint32_t> ticks;
        std::vector<std::int64_t> playMs;
    } cases[] = {
        {{1000, 1040, 1040, 1080}, {0, 40, 60, 80}},
        {{1000, 1000, 1000, 1000, 1040}, {0, 10, 20, 30, 40}},
        // Fewer milliseconds than pictures: one each, the rest moves on.
        {{1000, 1001, 1001, 1001, 1002, 1042}, {0, 1, 2, 3, 4, 44}},
        // Equal at the end: the usual step of an unknown pace.
        {{1000, 1040, 1040}, {0, 40, 80}},
        // After a long pause the pictures do not share the whole second.
        {{1000, 1000, 9000}, {0, 40, 1000}},
    };
    for (const auto& c : cases) {
        const PlayTimeline t(c.ticks);
        ASSERT_EQ(t.size(), c.playMs.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t.At(i), c.playMs[i]) << c.ticks.size() << " " << i;
        }
    }
    for (const bool backwards : {false, true}) {
        Playback p;
        p.Load(PlayTimeline({5000, 5040, 5040, 5080, 5120}));
        if (backwards) {
            p.Seek(4, 0);
            p.SetBackwards(true, 0);
        }
        p.Play(0);
        std::vector<std::size_t> shown{p.Frame()};
        for (std::int64_t now = 1; now <= 200 && p.Playing(); ++now) {
            if (p.Update(now) != shown.back()) {
                shown.push_back(p.Frame());
            }
        }
        const std::vector<std::size_t> every = backwards ? std::vector<std::size_t>{4, 3, 2, 1, 0}
                                                         : std::vector<std::size_t>{0, 1, 2, 3, 4};
        EXPECT_EQ(shown, every) << backwards;
    }
}

}  // namespace
}  // namespace travik::player
