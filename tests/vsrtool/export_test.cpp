// vsrtool export and check-export, with the export read back by ffprobe and
// ffmpeg as whoever receives it would: the pictures byte for byte, their
// times, the pauses, the captions, and the manifest's checksums.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "export/export_fixture.h"
#include "support/time_zone.h"
#include "vsrtool.h"

namespace travik::vsrtool {
namespace {

using exporting::testing::At;
using exporting::testing::Jpeg;
using exporting::testing::ProbeLines;
using exporting::testing::Recording;
using exporting::testing::Steady;
using exporting::testing::WriteRecording;

// What one run of vsrtool gives back: its exit status and everything it wrote to its output and
// error streams.
struct Result {
    int status;
    std::string out, err;
};

// Times in captions and manifests carry their UTC offset: these run in UTC.
class VsrExport : public ::testing::Test {
  private:
    // Holds the process at UTC for each test in this fixture, so expected texts ending in +00:00
    // match whatever zone the machine is set to.
    test::ScopedTimeZone utc_{"UTC0"};
};

// Calls Run with string streams, so no process is started and both streams can be searched
// afterwards.
Result Vsr(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = Run(args, out, err);
    return {status, out.str(), err.str()};
}

// The export's pictures as ffmpeg takes them out of it, unchanged.
std::vector<Jpeg> ExtractPictures(const std::string& file, const std::string& folder) {
    ::mkdir(folder.c_str(), 0755);
    // With "-c:v copy" each packet is written out without decoding. "passthrough" keeps one file
    // per packet instead of fitting them to a frame rate. The files are numbered from 000001.
    const test::ProgramOutput run =
        test::RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0", "-c:v", "copy",
                          "-fps_mode", "passthrough", "-f", "image2", folder + "/%06d.jpg"});
    EXPECT_EQ(run.status, 0);
    std::vector<Jpeg> pictures;
    // Reads the numbered files until the first number that is missing, so the vector holds the
    // pictures in the order ffmpeg wrote them.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.jpg", n);
        if (!std::filesystem::exists(folder + name)) {
            break;
        }
        const std::string bytes = test::ReadFile(folder + name);
        pictures.emplace_back(bytes.begin(), bytes.end());
    }
    return pictures;
}

// The subtitle track as SubRip text.
std::string Captions(const std::string& file) {
    // Only the first subtitle stream is taken; "-" sends the SubRip text to standard output, which
    // is what is returned.
    return test::RunProgram(
               {"ffmpeg", "-v", "error", "-i", file, "-map", "0:s:0", "-f", "srt", "-"})
        .out;
}

// Twelve pictures 40 ms apart, the first at 10:15:00.120 and the last at .560 (120 + 11 x 40),
// each 704x288.
TEST_F(VsrExport, PicturesAreCopiedAsRecordedAtTheirRecordedTimes) {
    TRAVIK_NEED_FFMPEG();
    test::TempDir dir;
    const Recording rec =
        WriteRecording(dir.File("Alarm260310T101500.vsr"),
                       Steady(12, 5'000'000, At(10, 15, 0, 120), 40), "192.168.1.10", 704, 288, 6);
    const Result r = Vsr({"export", rec.path, "-o", dir.File("alarm.mkv")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(
        r.out.find(
            "pictures    12, 2026-03-10 10:15:00.120 +00:00 to 2026-03-10 10:15:00.560 +00:00"),
        std::string::npos)
        << r.out;

    const auto stream = ProbeLines(dir.File("alarm.mkv"), "v:0",
                                   "stream=codec_name,width,height,sample_aspect_ratio");
    ASSERT_EQ(stream.size(), 1u);
    EXPECT_EQ(stream[0], "mjpeg,704,288,1:2");  // shown 704x576, as the viewer does
    const auto packets = ProbeLines(dir.File("alarm.mkv"), "v:0", "packet=pts");
    // Matroska counts timestamps in milliseconds, so picture i is expected at 40 x i.
    ASSERT_EQ(packets.size(), 12u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i], std::to_string(40 * i)) << i;
    }
    // 0.48 s is the last pts, 440, plus one more 40 ms interval, so the last picture is held as
    // long as the others.
    EXPECT_EQ(ProbeLines(dir.File("alarm.mkv"), "", "format=duration"),
              std::vector<std::string>{"0.480000"});
    const std::vector<Jpeg> out = ExtractPictures(dir.File("alarm.mkv"), dir.File("out"));
    ASSERT_EQ(out.size(), rec.pictures.size());
    // Each picture is compared whole, byte for byte, with the JPEG as it was recorded.
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_TRUE(out[i] == rec.pictures[i]) << "picture " << i << " changed";
    }
    // Every picture's local date and time, shown while it is.
    const std::string srt = Captions(dir.File("alarm.mkv"));
    // Position 0 means the first cue opens the text.
    EXPECT_EQ(srt.find("1\n00:00:00,000 --> 00:00:00,040\n2026-03-10 10:15:00.120 +00:00\n"), 0u)
        << srt;
    // The twelfth cue runs from 440 to 480 ms and carries the last picture's time.
    EXPECT_NE(srt.find("12\n00:00:00,440 --> 00:00:00,480\n2026-03-10 10:15:00.560 +00:00\n"),
              std::string::npos)
        << srt;
}

TEST_F(VsrExport, APauseStaysAPauseAndGapsGoToTheManifest) {
    TRAVIK_NEED_FFMPEG();
    test::TempDir dir;
    // 40 ms apart, one late picture (100 ms: a gap of more than two
    // intervals), then a 5-second pause.
    auto shots = Steady(10, 70'000, At(10, 0, 0, 900), 40, 6, 5000);
    // Moving every picture from index 3 on by 60 ms, on both clocks, turns the step between
    // pictures 2 and 3 into 100 ms. That is pts 80 then 180, and local times .980 then 1.080.
    for (std::size_t i = 3; i < shots.size(); ++i) {
        shots[i].tick += 60;
        shots[i].time = exporting::testing::Later(shots[i].time, 60);
    }
    const Recording rec = WriteRecording(dir.File("gap.vsr"), shots);
    ASSERT_EQ(Vsr({"export", rec.path, "-o", dir.File("gap.mkv")}).status, kExitOk);
    // The pts follow the recorded ticks rather than being renumbered. After picture 6 at 300, the
    // 5000 ms pause puts picture 7 at 300 + 40 + 5000 = 5340.
    EXPECT_EQ(ProbeLines(dir.File("gap.mkv"), "v:0", "packet=pts"),
              (std::vector<std::string>{"0", "40", "80", "180", "220", "260", "300", "5340", "5380",
                                        "5420"}));
    // The caption of the picture before the pause stays up through it.
    EXPECT_NE(Captions(dir.File("gap.mkv"))
                  .find("00:00:00,300 --> 00:00:05,340\n2026-03-10 10:00:01.200 +00:00\n"),
              std::string::npos);
    const std::string manifest = test::ReadFile(dir.File("gap.mkv.manifest.json"));
    // Each gap names the index of the picture before it. The second gap runs from 1.200 to 6.240,
    // which is 5040 ms.
    EXPECT_NE(manifest.find(R"("gaps": [
    {
      "after_picture": 2,
      "from": "2026-03-10 10:00:00.980 +00:00",
      "to": "2026-03-10 10:00:01.080 +00:00",
      "milliseconds": 100
    },
    {
      "after_picture": 6,
      "from": "2026-03-10 10:00:01.200 +00:00",
      "to": "2026-03-10 10:00:06.240 +00:00",
      "milliseconds": 5040
    }
  ])"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(R"("frame_interval_ms": 40)"), std::string::npos);
}

// The first file's ticks start near four billion and the second's at 1000, so only local times
// order them. The second file begins at .400, 40 ms after the first file's last picture at .360.
TEST_F(VsrExport, ConsecutiveFilesJoinInRecordedOrder) {
    TRAVIK_NEED_FFMPEG();
    test::TempDir dir;
    // The recorder restarted between the files: the tick counts can't be
    // compared, the local times can.
    const Recording first =
        WriteRecording(dir.File("a.vsr"), Steady(10, 4'000'000'000u, At(10, 0, 0), 40));
    const Recording second = WriteRecording(dir.File("b.vsr"), Steady(10, 1000, At(10, 0, 0, 400)),
                                            "192.168.1.10", 352, 288, 5, 11);
    // The files are named second file first, so the order on the command line is not the order
    // used.
    const Result r = Vsr({"export", second.path, first.path, "-o", dir.File("both.mkv")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const auto packets = ProbeLines(dir.File("both.mkv"), "v:0", "packet=pts");
    // Twenty pictures with pts 0 to 760 in even steps, which shows the join leaves no gap.
    ASSERT_EQ(packets.size(), 20u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i], std::to_string(40 * i)) << i;
    }
    std::vector<Jpeg> expected = first.pictures;
    expected.insert(expected.end(), second.pictures.begin(), second.pictures.end());
    EXPECT_TRUE(ExtractPictures(dir.File("both.mkv"), dir.File("out")) == expected);
    const std::string manifest = test::ReadFile(dir.File("both.mkv.manifest.json"));
    EXPECT_NE(manifest.find(R"("gaps": [])"), std::string::npos) << manifest;
    // The manifest lists a.vsr before b.vsr, in recorded order.
    EXPECT_LT(manifest.find(R"("file": "a.vsr")"), manifest.find(R"("file": "b.vsr")"));
}

// The SHA-256 that coreutils computes, to check ours against.
std::string Sha256Sum(const std::string& file) {
    // The first 64 characters of sha256sum's output are the hex digest.
    return test::RunProgram({"sha256sum", file}).out.substr(0, 64);
}

// Flips the lowest bit of one byte. The file's size stays the same, so only a checksum can show
// the change.
void FlipByte(const std::string& file, std::size_t at) {
    std::string bytes = test::ReadFile(file);
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    test::WriteFile(file, bytes);
}

TEST_F(VsrExport, TheManifestDescribesTheRecordingAndItsChecksumsMatch) {
    TRAVIK_NEED_FFMPEG();
    test::TempDir dir;
    const Recording a = WriteRecording(dir.File("a.vsr"), Steady(5, 9000, At(8, 30, 0)));
    const Recording b = WriteRecording(dir.File("b.vsr"), Steady(5, 9200, At(8, 30, 0, 200)));
    ASSERT_EQ(Vsr({"export", a.path, b.path, "-o", dir.File("x.mkv")}).status, kExitOk);
    const std::string manifest = test::ReadFile(dir.File("x.mkv.manifest.json"));
    for (const std::string&
             part : {std::string(R"("format": "travik-export-manifest 1")"),
                     std::string(R"("created_by": "vsrtool")"), std::string(R"("recorder": {
    "address": "192.168.1.10",
    "model": "QX519"
  })"),
                     std::string(R"("channels": [
    1
  ])"),
                     std::string(R"("resolutions": [
    "352x288"
  ])"),
                     std::string(R"("qualities": [
    "high"
  ])"),
                     std::string(R"("first_picture": "2026-03-10 08:30:00.000 +00:00")"),
                     std::string(R"("last_picture": "2026-03-10 08:30:00.360 +00:00")"),
                     std::string(R"("pictures": 10)"), std::string(R"("duration_ms": 400)"),
                     R"("file": "a.vsr",
      "bytes": )" + std::to_string(std::filesystem::file_size(a.path)) +
                         R"(,
      "sha256": ")" + Sha256Sum(a.path) +
                         R"(",
      "first_picture": 0,
      "last_picture": 4,
      "pictures": 5)",
                     R"("sha256": ")" + Sha256Sum(b.path) + "\"",
                     R"("export": {
    "file": "x.mkv",
    "bytes": )" + std::to_string(std::filesystem::file_size(dir.File("x.mkv"))) +
                         R"(,
    "sha256": ")" + Sha256Sum(dir.File("x.mkv")) +
                         R"(",
    "container": "matroska",
    "video": "mjpeg, the pictures as recorded",)"}) {
        // Each part is searched for on its own, so the parts' order in the manifest is free.
        // Within a part, though, the indentation must match exactly.
        EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;
    }

    // Given the export's path, check-export finds the manifest and both record files from there.
    Result check = Vsr({"check-export", dir.File("x.mkv")});
    EXPECT_EQ(check.status, kExitOk) << check.out;
    EXPECT_NE(check.out.find("export      " + dir.File("x.mkv") + ": matches\n"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("the export and its 2 record files are exactly as the manifest says"),
              std::string::npos);

    // Handed on without the record files: the export still checks, the
    // record files are named as not found, or found where they are said to be.
    std::filesystem::create_directory(dir.File("sent"));
    // Only the export and its manifest are copied into "sent"; the record files stay behind.
    for (const char* name : {"x.mkv", "x.mkv.manifest.json"}) {
        std::filesystem::copy_file(dir.File(name), dir.File("sent/") + name);
    }
    // A record file that cannot be found makes the status kExitUnreadable, even though the export
    // itself matches.
    check = Vsr({"check-export", dir.File("sent/x.mkv.manifest.json")});
    EXPECT_EQ(check.status, kExitUnreadable);
    EXPECT_NE(check.out.find(": matches\n"), std::string::npos);
    EXPECT_NE(check.out.find(dir.File("sent/a.vsr") + ": not found"), std::string::npos)
        << check.out;
    // --sources points at the folder where the record files really lie, and then everything
    // checks.
    EXPECT_EQ(Vsr({"check-export", dir.File("sent/x.mkv"), "--sources", dir.path()}).status,
              kExitOk);

    // One byte of the export changed, or of a record file.
    FlipByte(dir.File("sent/x.mkv"), std::filesystem::file_size(dir.File("sent/x.mkv")) / 2);
    // One byte changed in the middle of the copied export gives "differs" and kExitUnsound. Here
    // the result is asked for as JSON.
    check = Vsr({"check-export", dir.File("sent/x.mkv"), "--sources", dir.path(), "--json"});
    EXPECT_EQ(check.status, kExitUnsound);
    EXPECT_NE(check.out.find(R"("all_match": false)"), std::string::npos);
    EXPECT_NE(check.out.find(R"("verdict": "differs")"), std::string::npos) << check.out;
    // The export at its original path is still unchanged. Only the record file b.vsr is changed
    // here, and that file is named as DIFFERS.
    FlipByte(dir.File("b.vsr"), 100);
    check = Vsr({"check-export", dir.File("x.mkv")});
    EXPECT_EQ(check.status, kExitUnsound);
    EXPECT_NE(check.out.find(dir.File("b.vsr") + ": DIFFERS"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("CHANGED"), std::string::npos);
}

TEST_F(VsrExport, AManifestThatPointsElsewhereOrIsDamagedIsRefused) {
    test::TempDir dir;
    const std::string hash(64, 'a');
    // Builds a manifest by hand whose export entry names the given file, with no record files
    // listed.
    const auto manifest = [&](const std::string& exportName) {
        return R"({"format": "travik-export-manifest 1", "sources": [],
                   "export": {"file": ")" +
               exportName + R"(", "bytes": 3, "sha256": ")" + hash + "\"}}";
    };
    struct Case {
        std::string text;
        std::string why;
    } cases[] = {
        {manifest("../secret"), "names a file outside the manifest's folder: ../secret"},
        {manifest("/etc/passwd"), "names a file outside the manifest's folder"},
        {manifest(".."), "outside the manifest's folder"},
        {R"({"format": "travik-export-manifest 1"})", "the export lacks"},
        {R"({"format": "something else"})", "not an export manifest"},
        {R"({"format": "travik-export-manifest 1", "export": )", "not JSON"},
        {"", "not JSON"},
    };
    // Each bad manifest is refused with kExitUnreadable, and its reason is written to the error
    // stream.
    for (const auto& c : cases) {
        test::WriteFile(dir.File("m.manifest.json"), c.text);
        const Result r = Vsr({"check-export", dir.File("m.manifest.json")});
        EXPECT_EQ(r.status, kExitUnreadable) << c.text;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << c.text << "\n" << r.err;
    }
    // A path that has neither an export nor a manifest beside it.
    EXPECT_EQ(Vsr({"check-export", dir.File("none.mkv")}).status, kExitUnreadable);
}

TEST_F(VsrExport, RefusesWhatCantBeExportedAndLeavesNothingBehind) {
    test::TempDir dir;
    // a.vsr runs from 09:00:00.000 to .160, five pictures 40 ms apart. o.vsr starts inside it at
    // .080. other.vsr comes from a different recorder address.
    const Recording a = WriteRecording(dir.File("a.vsr"), Steady(5, 100, At(9, 0, 0)));
    const Recording overlapping =
        WriteRecording(dir.File("o.vsr"), Steady(5, 100, At(9, 0, 0, 80)));
    const Recording other =
        WriteRecording(dir.File("other.vsr"), Steady(5, 100, At(9, 1, 0)), "10.0.0.7");
    test::WriteFile(dir.File("taken.mkv"), "mine");
    test::WriteFile(dir.File("text.vsr"), std::string(200, 'x'));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"export", a.path, "-o", dir.File("taken.mkv")}, kExitWriteFailed, "already exists"},
        {{"export", a.path, overlapping.path, "-o", dir.File("x.mkv")},
         kExitUsage,
         "a.vsr runs to 2026-03-10 09:00:00.160, after o.vsr begins at 2026-03-10 "
         "09:00:00.080"},
        {{"export", a.path, other.path, "-o", dir.File("x.mkv")}, kExitUsage, "10.0.0.7"},
        {{"export", a.path, "--from", "09:00:01", "-o", dir.File("x.mkv")},
         kExitUsage,
         "No picture lies in the chosen range"},
        {{"export", dir.File("text.vsr"), "-o", dir.File("x.mkv")},
         kExitUnreadable,
         "not a record"},
        {{"export", a.path, "-o", dir.File("x.avi")}, kExitUsage, "ends in .mkv or .mp4"},
        {{"export", a.path}, kExitUsage, "bad use of export"},
        {{"export", a.path, "-o", dir.File("x.mp4"), "--encoder", "no-such-encoder"},
         kExitNoEncoder,
         "no H.264 encoder named no-such-encoder"},
        {{"info", a.path, "--replace"}, kExitUsage, "bad use of info"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result r = Vsr(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The refused export left the existing file's content as it was.
    EXPECT_EQ(test::ReadFile(dir.File("taken.mkv")), "mine");
    std::vector<std::string> left;
    // The folder lists only the inputs, so no refused run left an export or a manifest behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"a.vsr", "o.vsr", "other.vsr", "taken.mkv", "text.vsr"}));
    // Asked to replace it, the export does.
    EXPECT_EQ(Vsr({"export", a.path, "-o", dir.File("taken.mkv"), "--replace"}).status, kExitOk);
    // The replaced file now has its own manifest, and the check passes against it.
    EXPECT_EQ(Vsr({"check-export", dir.File("taken.mkv")}).status, kExitOk);
}

TEST_F(VsrExport, Mp4WithH264WhereTheSystemHasAnEncoder) {
    TRAVIK_NEED_FFMPEG();
    test::TempDir dir;
    // Eight pictures 40 ms apart with a 960 ms pause after the fourth: 0, 40, 80, 120, then 120 +
    // 40 + 960 = 1120.
    const Recording rec = WriteRecording(dir.File("r.vsr"), Steady(8, 100, At(7, 0, 0), 40, 3, 960),
                                         "192.168.1.10", 704, 288, 6);
    const Result r = Vsr({"export", rec.path, "-o", dir.File("small.mp4")});
    // With no H.264 encoder the error points to .mkv, and the test is skipped instead of failed.
    if (r.status == kExitNoEncoder) {
        EXPECT_NE(r.err.find("Export to Matroska (.mkv) instead"), std::string::npos) << r.err;
        GTEST_SKIP() << "this system's libavcodec has no H.264 encoder";
    }
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The H.264 stream is 704x576, the shown size, where the Matroska copy keeps 704x288 with a
    // 1:2 aspect.
    EXPECT_EQ(ProbeLines(dir.File("small.mp4"), "v:0", "stream=codec_name,width,height"),
              std::vector<std::string>{"h264,704,576"});
    std::vector<std::string> times = ProbeLines(dir.File("small.mp4"), "v:0", "packet=pts_time");
    std::vector<double> seconds;
    for (const auto& t : times) {
        seconds.push_back(std::stod(t));
    }
    // The times are sorted before comparing, because an H.264 encoder may emit packets whose pts
    // are not in ascending order. The tolerance allows them to be rounded to the stream's time
    // base.
    std::sort(seconds.begin(), seconds.end());
    const std::vector<double> expected = {0, 0.04, 0.08, 0.12, 1.12, 1.16, 1.2, 1.24};
    ASSERT_EQ(seconds.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(seconds[i], expected[i], 0.0005) << i;
    }
    // ffmpeg reads the timed text's default style back as a font tag.
    const std::string srt = Captions(dir.File("small.mp4"));
    // The fourth caption stays up through the pause, from 0.120 to 1.120.
    EXPECT_NE(srt.find("4\n00:00:00,120 --> 00:00:01,120\n"), std::string::npos) << srt;
    EXPECT_NE(srt.find(">2026-03-10 07:00:00.120 +00:00<"), std::string::npos) << srt;
    EXPECT_EQ(Vsr({"check-export", dir.File("small.mp4")}).status, kExitOk);
}

}  // namespace
}  // namespace travik::vsrtool
