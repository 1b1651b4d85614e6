// The export job itself: progress and cancelling, what a cancelled or
// failed export leaves (nothing), pictures that can't be decoded, and
// output names that libavformat would otherwise read as protocols.
#include "exporter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "export_check.h"
#include "export_fixture.h"
#include "support/file_time.h"
#include "support/time_zone.h"

namespace travik::exporting {
namespace {

using testing::At;
using testing::Steady;
using testing::WriteRecording;

ExportRequest Request(const std::string& source, const std::string& output,
                      ExportFormat format = ExportFormat::kMatroska) {
    ExportRequest request;
    request.sources = {{source}};
    request.output = output;
    request.format = format;
    return request;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Exporter, ReportsProgressInOrderAndStopsWhenAsked) {
    test::TempDir dir;
    const auto rec = WriteRecording(dir.File("r.vsr"), Steady(20, 0, At(6, 0, 0)));
    ExportRequest request = Request(rec.path, dir.File("r.mkv"));
    std::vector<ExportProgress> seen;
    ExportResult done = RunExport(request, [&](const ExportProgress& p) { seen.push_back(p); });
    ASSERT_TRUE(done.ok()) << done.message;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().stage, ExportStage::kReading);
    EXPECT_EQ(seen.back().stage, ExportStage::kHashing);
    EXPECT_DOUBLE_EQ(seen.back().fraction, 1.0);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].fraction, seen[i - 1].fraction) << i;
        EXPECT_GE(static_cast<int>(seen[i].stage), static_cast<int>(seen[i - 1].stage)) << i;
    }
    EXPECT_EQ(seen.back().picture, 20u);
    EXPECT_EQ(seen.back().pictures, 20u);

    // Stopped while writing, and while hashing: nothing is left of it.
    for (const ExportStage stage : {ExportStage::kWriting, ExportStage::kHashing}) {
        std::stop_source stop;
        request.output = dir.File("stopped.mkv");
        const ExportResult r = RunExport(
            request,
            [&](const ExportProgress& p) {
                if (p.stage == stage && p.picture >= 5) {
                    stop.request_stop();
                }
            },
            stop.get_token());
        EXPECT_EQ(r.status, ExportStatus::kCancelled);
        EXPECT_EQ(Names(dir.path()),
                  (std::vector<std::string>{"r.mkv", "r.mkv.manifest.json", "r.vsr"}));
    }
}

TEST(Exporter, AStoppedExportWithReplaceLeavesTheOldExportAndItsManifest) {
    test::TempDir dir;
    const auto rec = WriteRecording(dir.File("r.vsr"), Steady(20, 0, At(6, 0, 0)));
    ExportRequest request = Request(rec.path, dir.File("r.mkv"));
    ASSERT_TRUE(RunExport(request).ok());
    const std::string video = test::ReadFile(dir.File("r.mkv"));
    const std::string manifest = test::ReadFile(dir.File("r.mkv.manifest.json"));
    request.replace = true;
    request.keep = [](const capture::FrameRecord& r) { return r.tickMs >= 200; };
    for (const ExportStage stage : {ExportStage::kWriting, ExportStage::kHashing}) {
        SCOPED_TRACE(static_cast<int>(stage));
        std::stop_source stop;
        const ExportResult r = RunExport(
            request,
            [&](const ExportProgress& p) {
                if (p.stage == stage && p.fraction > 0.5) {
                    stop.request_stop();
                }
            },
            stop.get_token());
        EXPECT_EQ(r.status, ExportStatus::kCancelled);
        EXPECT_EQ(test::ReadFile(dir.File("r.mkv")), video);
        EXPECT_EQ(test::ReadFile(dir.File("r.mkv.manifest.json")), manifest);
        EXPECT_EQ(Names(dir.path()),
                  (std::vector<std::string>{"r.mkv", "r.mkv.manifest.json", "r.vsr"}));
    }
    // Not stopped: both are replaced, and match each other.
    const ExportResult replaced = RunExport(request);
    ASSERT_TRUE(replaced.ok()) << replaced.message;
    EXPECT_EQ(replaced.manifest.pictures, 15u);
    EXPECT_NE(test::ReadFile(dir.File("r.mkv")), video);
    EXPECT_TRUE(CheckExport(dir.File("r.mkv"), "").AllMatch());
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("r.mkv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The manifest's name can't be taken (a folder stands there): the export
// that already replaced the old one is put back.
TEST(Exporter, AManifestThatCantTakeItsNamePutsTheOldExportBack) {
    test::TempDir dir;
    const auto rec = WriteRecording(dir.File("r.vsr"), Steady(5, 0, At(6, 0, 0)));
    test::WriteFile(dir.File("r.mkv"), "the earlier export");
    ASSERT_EQ(::mkdir(dir.File("r.mkv.manifest.json").c_str(), 0755), 0);
    test::WriteFile(dir.File("r.mkv.manifest.json/keep"), "x");
    ExportRequest request = Request(rec.path, dir.File("r.mkv"));
    request.replace = true;
    const ExportResult r = RunExport(request);
    EXPECT_EQ(r.status, ExportStatus::kWriteFailed) << r.message;
    EXPECT_EQ(test::ReadFile(dir.File("r.mkv")), "the earlier export");
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"r.mkv", "r.mkv.manifest.json", "r.vsr"}));
}

TEST(Exporter, ADamagedSourceIsExportedAsFarAsItCanBeReadAndTheManifestSaysWhere) {
    struct Case {
        const char* name;
        bool bothRecords;  // else only the leading record of picture 3
        std::size_t pictures;
        const char* listed;
    } cases[] = {
        {"leading record spoilt", false, 3, R"("rebuilt_records": [)"},
        {"both records spoilt", true, 2, R"("damaged": [)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto rec = WriteRecording(dir.File("d.vsr"), Steady(3, 0, At(6, 0, 0)));
        std::string bytes = test::ReadFile(rec.path);
        const std::size_t third = 80 + 80 + rec.pictures[0].size() + 80 + rec.pictures[1].size();
        bytes[third + 4] ^= 0x01;  // one bit of its tick count
        if (c.bothRecords) {
            bytes[third + 12] = 0;
            bytes[third + 40 + rec.pictures[2].size() + 12] = 0;
        }
        test::WriteFile(rec.path, bytes);
        const ExportResult r = RunExport(Request(rec.path, dir.File("d.mkv")));
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.manifest.pictures, c.pictures);
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_NE(r.message.find("Warning: d.vsr"), std::string::npos) << r.message;
        const std::string manifest = test::ReadFile(dir.File("d.mkv.manifest.json"));
        const std::string range =
            std::string(c.listed) + "\n        {\n          \"offset\": " + std::to_string(third);
        EXPECT_NE(manifest.find(range), std::string::npos) << manifest;
        EXPECT_NE(manifest.find(c.bothRecords ? R"("header": "stale")" : R"("header": "current")"),
                  std::string::npos);
        EXPECT_TRUE(CheckExport(dir.File("d.mkv"), "").AllMatch());
    }
}

// Summer time ends at 03:00 on 25 October 2026 in Berlin: 02:00 to 02:59
// come twice. A file begun at 02:30 summer time and one 35 minutes later at
// 02:05 winter time are exported in the order they were recorded, the pause
// between them as long as it was, every time with its offset.
TEST(Exporter, FilesAcrossTheEndOfSummerTimeExportInRecordedOrder) {
    test::ScopedTimeZone berlin("Europe/Berlin");
    const capture::SystemTime summer{2026, 10, 0, 25, 2, 30, 0, 0};
    const capture::SystemTime winter{2026, 10, 0, 25, 2, 5, 0, 0};
    const std::int64_t summerUtc = 1'792'888'200'000;  // 2026-10-25 00:30:00 UTC
    constexpr std::uint32_t kTick = 50'000'000, kLater = 35 * 60 * 1000;
    struct Case {
        const char* name;
        bool reference;  // a file of the same run from before the repeated hour
        bool trueFileTimes;
    } cases[] = {
        {"by the tick counts of an unambiguous file", true, false},
        {"by the files' modification times", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto a = WriteRecording(dir.File("a.vsr"), Steady(10, kTick, summer, 1000));
        const auto b = WriteRecording(dir.File("b.vsr"), Steady(10, kTick + kLater, winter, 1000));
        const auto setTime = [&](const std::string& path, std::int64_t utcMs) {
            ASSERT_TRUE(test::SetFileTime(path, utcMs / 1000));
        };
        // The true times of their last writes, or both the same (a copy).
        setTime(a.path, c.trueFileTimes ? summerUtc + 9000 : summerUtc + 3'600'000);
        setTime(b.path, c.trueFileTimes ? summerUtc + kLater + 9000 : summerUtc + 3'600'000);
        ExportRequest request;
        request.sources = {{b.path}, {a.path}};  // named in the wrong order
        if (c.reference) {
            // 01:50 summer time, 40 minutes before a.vsr.
            const auto early = WriteRecording(
                dir.File("c.vsr"), Steady(1, kTick - 40 * 60 * 1000,
                                          capture::SystemTime{2026, 10, 0, 25, 1, 50, 0, 0}));
            request.sources.push_back({early.path});
        }
        request.output = dir.File("x.mkv");
        const ExportResult r = RunExport(request);
        ASSERT_TRUE(r.ok()) << r.message;
        const ExportManifest& m = r.manifest;
        ASSERT_EQ(m.sources.size(), c.reference ? 3u : 2u);
        EXPECT_EQ(m.sources[c.reference ? 1 : 0].hashed.file, "a.vsr");
        EXPECT_EQ(m.sources.back().hashed.file, "b.vsr");
        EXPECT_EQ(m.lastPicture, "2026-10-25 02:05:09.000 +01:00");
        ASSERT_FALSE(m.gaps.empty());
        const ManifestGap& pause = m.gaps.back();
        EXPECT_EQ(pause.from, "2026-10-25 02:30:09.000 +02:00");
        EXPECT_EQ(pause.to, "2026-10-25 02:05:00.000 +01:00");
        EXPECT_EQ(pause.milliseconds, kLater - 9000);
        EXPECT_NE(r.message.find("repeated when summer time ended"), std::string::npos)
            << r.message;
    }
}

// A picture that is no JPEG (the recorder sent garbage) stays in the copy
// as recorded; the encoder leaves it out and the manifest says so.
TEST(Exporter, APictureThatCantBeDecodedIsCopiedOrLeftOut) {
    test::TempDir dir;
    const std::string path = dir.File("bad.vsr");
    {
        capture::RecordFileWriter writer(path, "192.168.1.10");
        ASSERT_TRUE(writer.OpenNew(0));
        const auto good = WriteRecording(dir.File("good.vsr"), Steady(3, 0, At(6, 0, 0)));
        const std::vector<std::uint8_t> garbage = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
        const std::vector<std::uint8_t>* pictures[] = {&good.pictures[0], &garbage,
                                                       &good.pictures[1], &good.pictures[2]};
        for (std::uint32_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(writer.WriteFrame(*pictures[i], 5, 1, 1, 40 * i,
                                          testing::Later(At(6, 0, 0), 40 * i)));
        }
    }
    ExportResult copy = RunExport(Request(path, dir.File("bad.mkv")));
    ASSERT_TRUE(copy.ok()) << copy.message;
    EXPECT_EQ(copy.manifest.pictures, 4u);
    EXPECT_EQ(copy.manifest.leftOut, 0u);

    const ExportRequest mp4 = Request(path, dir.File("bad.mp4"), ExportFormat::kMp4H264);
    ExportResult encoded = RunExport(mp4);
    if (encoded.status == ExportStatus::kNoEncoder) {
        GTEST_SKIP() << encoded.message;
    }
    ASSERT_TRUE(encoded.ok()) << encoded.message;
    EXPECT_EQ(encoded.manifest.pictures, 3u);
    EXPECT_EQ(encoded.manifest.leftOut, 1u);
    EXPECT_NE(test::ReadFile(dir.File("bad.mp4.manifest.json")).find(R"("pictures_left_out": 1)"),
              std::string::npos);
}

// libavformat reads "pipe:..." or "http://..." as protocols when it opens a
// path itself; the export writes through its own descriptor, so such a name
// is just a file name in the folder.
TEST(Exporter, ANameThatLooksLikeAProtocolIsAFileName) {
    test::TempDir dir;
    const auto rec = WriteRecording(dir.File("r.vsr"), Steady(3, 0, At(6, 0, 0)));
    char* before = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const ExportResult r = RunExport(Request(rec.path, "pipe:1.mkv"));
    ASSERT_EQ(::chdir(before), 0);
    std::free(before);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_GT(std::filesystem::file_size(dir.File("pipe:1.mkv")), 1000u);
    EXPECT_TRUE(CheckExport(dir.File("pipe:1.mkv"), "").AllMatch());
}

}  // namespace
}  // namespace travik::exporting
