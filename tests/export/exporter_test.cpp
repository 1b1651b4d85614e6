// The export job itself: progress and cancelling, what a cancelled or
// failed export leaves (nothing), pictures that can't be decoded, and
// output names that libavformat would otherwise read as protocols.
#include "exporter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "export_check.h"
#include "export_fixture.h"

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
