// The player's file handling: a killed recording plays every complete
// picture and says what was lost; foreign and damaged input is refused or
// stepped over without a crash; the folder's files in order.
#include "model/player_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <random>

#include "capture/record_index.h"
#include "model/record_folder.h"
#include "sample_recording.h"
#include "support/fakes.h"
#include "support/file_time.h"
#include "support/time_zone.h"

namespace travik::player {
namespace {

using testing::Sample;
using testing::WriteSample;

// Checks how PlayerSession opens record files written by WriteSample, and how ListRecordFolder and
// NeighbourFile order a folder. Damaged inputs are made by reading a sample's bytes, finding
// frames through capture::RecordFile's index, then cutting, flipping or overwriting bytes and
// writing them under a new name. A session opens either in one call with Open, or in steps:
// BeginOpen shows the first picture, IndexJob returns a callable that reads the rest under a stop
// token, and FinishOpen takes its result. Reports carry an opened flag and a message compared word
// for word.
TEST(PlayerSession, AKilledRecordingPlaysEveryCompletePictureAndSaysWhatWasLost) {
    test::TempDir dir;
    ASSERT_TRUE(WriteSample(dir.File("a.vsr"), Sample{}));
    std::string bytes = test::ReadFile(dir.File("a.vsr"));
    // The header as it stood after picture 20, and the last picture cut in its middle.
    capture::RecordFile whole;
    ASSERT_TRUE(whole.Open(dir.File("a.vsr")).ok());
    const auto& last = whole.index().frames.back();
    // Cuts inside the last frame, 40 bytes past its offset plus half its record length, so 24 of
    // the sample's 25 frames stay whole.
    bytes.resize(last.offset + 40 + last.record.length / 2);
    // The first byte is the header's picture count here, now 20, below the 24 frames the reader
    // will find.
    bytes[0] = 20;
    test::WriteFile(dir.File("killed.vsr"), bytes);

    PlayerSession session;
    const OpenReport report = session.Open(dir.File("killed.vsr"));
    ASSERT_TRUE(report.opened) << report.message;
    // The count comes from the frames found, not from the header's 20 nor the 25 written.
    EXPECT_EQ(session.playback().FrameCount(), 24u);
    EXPECT_NE(report.message.find("cut off"), std::string::npos) << report.message;
    EXPECT_NE(report.message.find("24 complete pictures play."), std::string::npos);
    for (std::size_t i = 0; i < 24; ++i) {
        session.playback().Seek(i, 0);
        const ShownPicture* shown = session.Current();
        ASSERT_NE(shown, nullptr) << i;
        EXPECT_EQ(shown->width, 704);
        // Sample{} pictures are 704x288, so 288 lines become 576.
        EXPECT_EQ(shown->height, 576);  // doubled as the viewer shows it
    }

    // Only the header stale: said differently.
    std::string stale = test::ReadFile(dir.File("a.vsr"));
    // The same header edit on an intact file: all 25 frames are found, so the message speaks of an
    // unclosed recording rather than a cut.
    stale[0] = 20;
    test::WriteFile(dir.File("stale.vsr"), stale);
    const OpenReport staleReport = session.Open(dir.File("stale.vsr"));
    ASSERT_TRUE(staleReport.opened);
    EXPECT_EQ(staleReport.message,
              "The recording was not closed normally: its header lists 20 pictures, 25 were "
              "found and play.");
    // Reopening in the same session gives an empty message, so an earlier file's warning is not
    // carried over.
    EXPECT_TRUE(session.Open(dir.File("a.vsr")).message.empty());
}

TEST(PlayerSession, TheFirstPictureComesBeforeTheIndex) {
    test::TempDir dir;
    ASSERT_TRUE(WriteSample(dir.File("a.vsr"), Sample{}));
    PlayerSession session;
    const OpenReport first = session.BeginOpen(dir.File("a.vsr"));
    ASSERT_TRUE(first.opened);
    EXPECT_FALSE(session.Indexed());
    // Until FinishOpen, playback holds only the first picture.
    EXPECT_EQ(session.playback().FrameCount(), 1u);
    ASSERT_NE(session.Current(), nullptr);
    const auto job = session.IndexJob();
    // An empty stop token never requests a stop, so the whole file is indexed here on the test
    // thread.
    const OpenReport whole = session.FinishOpen(job({}));
    EXPECT_TRUE(whole.opened);
    EXPECT_TRUE(session.Indexed());
    EXPECT_EQ(session.playback().FrameCount(), 25u);
    // A file of one picture is whole at once.
    ASSERT_TRUE(WriteSample(dir.File("one.vsr"), Sample{1}));
    EXPECT_TRUE(session.BeginOpen(dir.File("one.vsr")).opened);
    // With one frame, BeginOpen already has the whole index and no job is needed.
    EXPECT_TRUE(session.Indexed());
}

// The player's indexer ends between two frames once asked to, whether the
// frames are intact or it is searching past damage.
TEST(PlayerSession, IndexingStopsBetweenFramesWhenAsked) {
    test::TempDir dir;
    ASSERT_TRUE(WriteSample(dir.File("a.vsr"), Sample{}));
    PlayerSession session;
    ASSERT_TRUE(session.BeginOpen(dir.File("a.vsr")).opened);
    std::stop_source source;
    // IndexJob takes a replacement indexer; this one wraps IndexRecordFd and asks its own source
    // to stop once frame 2 has been handed over.
    const auto job = session.IndexJob([&](int fd, std::stop_token stop) {
        return capture::IndexRecordFd(
            fd,
            [&](std::size_t i, const capture::IndexedFrame&, ConstBytes) {
                if (i == 2) {
                    source.request_stop();
                }
            },
            std::move(stop));
    });
    // Frames 0, 1 and 2 are kept: the stop is checked between frames, so the frame during which it
    // was requested still completes.
    EXPECT_EQ(job(source.get_token()).index.frames.size(), 3u);
    std::stop_source stopped;
    stopped.request_stop();
    // A token stopped before the job runs yields no frames at all.
    EXPECT_TRUE(session.IndexJob()(stopped.get_token()).index.frames.empty());

    // A damaged first picture: OpenFirst reads on to the next intact frame,
    // unless stopped.
    std::string bytes = test::ReadFile(dir.File("a.vsr"));
    capture::RecordFile whole;
    ASSERT_TRUE(whole.Open(dir.File("a.vsr")).ok());
    // Spoils frame 0's trailing byte as well as its picture, so neither copy of the first frame
    // can serve.
    bytes[whole.index().frames.front().End() - 1] ^= 0x5A;
    bytes[whole.index().frames.front().PictureOffset()] ^= 0x5A;  // no copy rebuilds it
    test::WriteFile(dir.File("damaged.vsr"), bytes);
    capture::RecordFile first;
    // The damaged first frame is dropped and the remaining 24 of 25 are found.
    EXPECT_EQ(first.OpenFirst(dir.File("damaged.vsr")).index.frames.size(), 24u);
    // With a stopped token, the search past the damage ends before any frame is found.
    EXPECT_TRUE(first.OpenFirst(dir.File("damaged.vsr"), stopped.get_token()).index.frames.empty());
}

TEST(PlayerSession, WhatCanNotBePlayedIsRefusedWithAReason) {
    test::TempDir dir;
    // 500 bytes of text carry no valid header.
    test::WriteFile(dir.File("text.vsr"), std::string(500, 't'));
    // Sample{0} writes a header and closes without any frame.
    ASSERT_TRUE(WriteSample(dir.File("empty.vsr"), Sample{0}));
    PlayerSession session;
    ASSERT_TRUE(WriteSample(dir.File("ok.vsr"), Sample{3}));
    // A file already open lets the test check that each refused open leaves it in place.
    ASSERT_TRUE(session.Open(dir.File("ok.vsr")).opened);
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"text.vsr",
         "This file can't be played: this is not a record file, or its header is damaged."},
        {"missing.vsr",
         "This file can't be played: the file can't be read: No such file or directory."},
        {"empty.vsr", "This record file holds no complete picture."},
    };
    for (const auto& c : cases) {
        const OpenReport r = session.Open(dir.File(c.file));
        EXPECT_FALSE(r.opened);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(session.playback().FrameCount(), 3u);  // the open file stays
}

TEST(PlayerSession, DamagedBytesNeverCrashThePlayer) {
    test::TempDir dir;
    // Six 352x240 frames keep 150 rounds quick.
    ASSERT_TRUE(WriteSample(dir.File("a.vsr"), Sample{6, 352, 240, 3}));
    const std::string original = test::ReadFile(dir.File("a.vsr"));
    // A fixed seed applies the same edits on every run, so a crash can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round) {
        std::string bytes = original;
        // One to eight edits per round, each an overwrite, a truncation, or an insertion of 1 to
        // 50 copies of one byte.
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(random());
                    break;
                case 1:
                    // At least one byte stays, so the next edit's random() % bytes.size() never
                    // divides by zero.
                    bytes.resize(std::max<std::size_t>(at, 1));
                    break;
                default:
                    bytes.insert(at, std::string(1 + random() % 50, static_cast<char>(random())));
            }
        }
        test::WriteFile(dir.File("d.vsr"), bytes);
        PlayerSession session;
        // Refusal is acceptable; only a crash fails this test.
        if (!session.Open(dir.File("d.vsr")).opened) {
            continue;
        }
        for (std::size_t i = 0; i < session.playback().FrameCount(); ++i) {
            session.playback().Seek(i, 0);
            session.Current();  // may not decode; must not crash
        }
    }
}

// The shown size comes from the decoded picture: fields have their lines
// doubled, whatever resolution code the record carries.
TEST(PlayerSession, ThePictureShapeComesFromThePictureNotItsCode) {
    const struct {
        int width, height, shownWidth, shownHeight;
    } shapes[] = {{704, 288, 704, 576}, {704, 240, 704, 480},  {640, 240, 640, 480},
                  {352, 288, 352, 288}, {352, 240, 352, 240},  {320, 240, 320, 240},
                  {640, 480, 640, 480}, {1280, 720, 1280, 720}};
    // In this table only 704x288, 704x240 and 640x240 are doubled; doubled must be true exactly
    // when the shown height differs.
    for (const auto& s : shapes) {
        const ShownShape shape = ShapeOf(s.width, s.height);
        EXPECT_EQ(shape.width, s.shownWidth) << s.width << "x" << s.height;
        EXPECT_EQ(shape.height, s.shownHeight) << s.width << "x" << s.height;
        EXPECT_EQ(shape.doubled, s.shownHeight != s.height);
    }
    test::TempDir dir;
    // Resolution code 2 with 704x288 pictures: the 704x576 result shows the decoded size wins.
    Sample s{3, 704, 288, 2};  // the code says 320x240
    ASSERT_TRUE(WriteSample(dir.File("coded.vsr"), s));
    PlayerSession session;
    ASSERT_TRUE(session.Open(dir.File("coded.vsr")).opened);
    const ShownPicture* shown = session.Current();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 704);
    EXPECT_EQ(shown->height, 576);
}

TEST(RecordFolder, FilesInTimeOrderAndTheirNeighbours) {
    test::TempDir dir;
    Sample later{2};
    later.start.hour = 9;
    Sample earlier{2};
    earlier.start.hour = 7;
    // The Alarm prefix does not decide order: the start hours 9 and 7 do.
    ASSERT_TRUE(WriteSample(dir.File("Alarm261213T090000.vsr"), later));
    ASSERT_TRUE(WriteSample(dir.File("261213T070000.vsr"), earlier));
    test::WriteFile(dir.File("notes.vsr"), "x");
    // Only .vsr names are listed, giving three entries; notes.vsr is listed though it is no record
    // file.
    test::WriteFile(dir.File("picture.jpg"), "x");
    const auto files = ListRecordFolder(dir.path());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "notes.vsr");  // no time: first
    EXPECT_FALSE(files[0].recordFile);
    EXPECT_EQ(files[1].name, "261213T070000.vsr");
    EXPECT_EQ(files[2].name, "Alarm261213T090000.vsr");
    // headerPictures is the header's count, and last holds the last picture's time, hour 9.
    EXPECT_EQ(files[2].headerPictures, 2u);
    ASSERT_TRUE(files[2].last);
    EXPECT_EQ(files[2].last->hour, 9);
    EXPECT_EQ(NeighbourFile(dir.File("261213T070000.vsr"), 1), dir.File("Alarm261213T090000.vsr"));
    // NeighbourFile steps through the same order, non-record files included; past the end it gives
    // a value that tests false.
    EXPECT_EQ(NeighbourFile(dir.File("261213T070000.vsr"), -1), dir.File("notes.vsr"));
    EXPECT_FALSE(NeighbourFile(dir.File("Alarm261213T090000.vsr"), 1));
}

// 02:30 summer time and, 35 minutes later by the ticks of the same run,
// 02:05 winter time: the list keeps the recorded order, placed by a file of
// the run outside the repeated hour or by the files' last writes.
TEST(RecordFolder, FilesAcrossTheEndOfSummerTimeListInRecordedOrder) {
    test::ScopedTimeZone berlin("Europe/Berlin");
    // Used only for write times, in milliseconds; setTime drops them to seconds.
    const std::int64_t summerUtc = 1'792'888'200'000;  // 2026-10-25 00:30:00 UTC
    constexpr std::uint32_t kLater = 35 * 60 * 1000;
    for (const bool reference : {true, false}) {
        SCOPED_TRACE(reference ? "by the ticks of an earlier file" : "by the last writes");
        test::TempDir dir;
        Sample summer{2};
        summer.start = {2026, 10, 0, 25, 2, 30, 0, 0};
        Sample winter{2};
        winter.start = {2026, 10, 0, 25, 2, 5, 0, 0};
        // b.vsr's ticks run 35 minutes after a.vsr's although its start field sorts earlier.
        winter.firstTick = summer.firstTick + kLater;
        ASSERT_TRUE(WriteSample(dir.File("a.vsr"), summer));
        ASSERT_TRUE(WriteSample(dir.File("b.vsr"), winter));
        const auto setTime = [&](const std::string& path, std::int64_t utcMs) {
            ASSERT_TRUE(test::SetFileTime(path, utcMs / 1000));
        };
        // A copied folder has the same write time on every file.
        setTime(dir.File("a.vsr"), reference ? summerUtc + 3'600'000 : summerUtc + 1000);
        setTime(dir.File("b.vsr"), reference ? summerUtc + 3'600'000 : summerUtc + kLater + 1000);
        if (reference) {
            Sample early{1};
            early.start = {2026, 10, 0, 25, 1, 50, 0, 0};
            // c.vsr starts 40 minutes of ticks before a.vsr, at a wall time before the repeated
            // hour, so the run's ticks place a and b from it.
            early.firstTick = summer.firstTick - 40 * 60 * 1000;
            ASSERT_TRUE(WriteSample(dir.File("c.vsr"), early));
        }
        const auto files = ListRecordFolder(dir.path());
        ASSERT_EQ(files.size(), reference ? 3u : 2u);
        // a and b are the last two in both cases; c.vsr, when present, comes first.
        EXPECT_EQ(files[files.size() - 2].name, "a.vsr");
        EXPECT_EQ(files.back().name, "b.vsr");
        EXPECT_EQ(NeighbourFile(dir.File("a.vsr"), 1), dir.File("b.vsr"));
    }
}

}  // namespace
}  // namespace travik::player
