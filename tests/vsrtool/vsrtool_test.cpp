// vsrtool's commands in-process: a killed recording verified, recovered and
// verified again; info with pauses; extract by time; the exit statuses.
#include "vsrtool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "capture/record_bytes.h"
#include "capture/record_index.h"
#include "capture/record_writer.h"
#include "support/fakes.h"

namespace travik::vsrtool {
namespace {

using capture::testing::FakeJpeg;

// The exit status and both output streams of one run of vsrtool.
struct Result {
    int status;
    std::string out, err;
};

// Runs vsrtool inside this process on string streams.
Result Vsr(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = Run(args, out, err);
    return {status, out.str(), err.str()};
}

// A real picture's markers: SOI, a frame header, a scan, EOI.
std::vector<std::uint8_t> SmallJpeg(std::uint8_t fill) {
    // Thirty bytes long, which makes each frame 110 bytes in the record files below. The fill byte
    // differs per picture, so a picture read back can be matched to its index.
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 16,   0, 16,   1,    1,    0x11, 0,
            0xFF, 0xDA, 0x00, 0x08, 1,    1,    0, 0, 0x3F, 0, fill, fill, fill, 0xFF, 0xD9};
}

// The date is always 2024-05-17, as info prints it; only the time of day varies, with zero
// milliseconds.
capture::SystemTime At(int hour, int minute, int second) {
    return {2024,
            5,
            3,
            17,
            static_cast<std::uint16_t>(hour),
            static_cast<std::uint16_t>(minute),
            static_cast<std::uint16_t>(second),
            0};
}

// 23 pictures a second apart from 10:00:00, then a writer killed inside the
// 24th: the header on disk was last written after picture 20.
std::string KilledRecording(const test::TempDir& dir) {
    // The writer starts at tick 100000, and picture i is written at tick 100000 + 1000 x i and
    // local time 10:00:i.
    const std::string path = dir.File("killed.vsr");
    capture::RecordFileWriter writer(path, "127.0.0.1");
    EXPECT_TRUE(writer.OpenNew(100'000));
    for (int i = 0; i < 23; ++i) {
        EXPECT_TRUE(writer.WriteFrame(SmallJpeg(static_cast<std::uint8_t>(i)), 5, 1, 1,
                                      100'000 + 1000 * i, At(10, 0, i)));
    }
    std::string bytes = test::ReadFile(path);  // as the disk holds it now
    // Adds the 40-byte leading record of a 24th picture at tick 123000, then four bytes of its
    // JPEG. Together that makes the 44-byte tail that is expected to be cut.
    const auto half =
        capture::testing::RecordBytes(23, 123'000, 30, 5, 1, 1, {2024, 5, 3, 17, 10, 0, 23, 0});
    bytes.append(half.begin(), half.end());
    bytes.append("\xFF\xD8\xFF\xC0", 4);
    // The copy holds the bytes as they stood mid-recording; the writer's own file is not used
    // after this.
    const std::string killed = dir.File("copy.vsr");
    test::WriteFile(killed, bytes);
    return killed;
}

TEST(VsrTool, AKilledRecordingPlaysEveryCompletePictureAndRecoverMakesTheHeaderAgree) {
    test::TempDir dir;
    const std::string file = KilledRecording(dir);

    capture::RecordFile record;
    ASSERT_TRUE(record.Open(file).ok());
    // Opening the file indexes all 23 complete pictures, past the 20 the header claims. The
    // 44-byte tail is set apart instead of being read as a picture.
    EXPECT_EQ(record.index().frames.size(), 23u);
    EXPECT_EQ(record.index().header.frameCount, 20u);
    EXPECT_EQ(record.index().cutTailBytes, 44u);
    std::vector<std::uint8_t> picture;
    ASSERT_TRUE(record.ReadPicture(22, picture));
    EXPECT_EQ(picture, SmallJpeg(22));

    Result verify = Vsr({"verify", file});
    EXPECT_EQ(verify.status, kExitUnsound);
    EXPECT_NE(verify.out.find("NOT SOUND, 23 pictures"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("says 20 pictures"), std::string::npos);
    EXPECT_NE(verify.out.find("44 bytes of an unfinished picture after picture 23"),
              std::string::npos);

    // A dry run only reports what it would write; verify still finds the file unsound afterwards.
    Result dry = Vsr({"recover", "--dry-run", file});
    EXPECT_EQ(dry.status, kExitOk);
    EXPECT_NE(dry.out.find("would write: 23 pictures (header said 20)"), std::string::npos)
        << dry.out;
    EXPECT_EQ(Vsr({"verify", file}).status, kExitUnsound);  // unchanged

    // Recover writes 23 into the header and cuts the tail, after which verify passes. A second
    // recover finds nothing left to do.
    Result recover = Vsr({"recover", file});
    EXPECT_EQ(recover.status, kExitOk);
    EXPECT_NE(recover.out.find("44 bytes of an unfinished picture at the end were cut off"),
              std::string::npos)
        << recover.out;
    verify = Vsr({"verify", "--json", file});
    EXPECT_EQ(verify.status, kExitOk) << verify.out;
    EXPECT_NE(verify.out.find("\"sound\": true"), std::string::npos);
    EXPECT_NE(verify.out.find("\"header_pictures\": 23"), std::string::npos);
    EXPECT_EQ(Vsr({"recover", file}).out, file + ": nothing to recover, 23 pictures\n");
}

// Three pictures closed normally; then one bit of the third picture's tick
// count flips in its leading record.
std::string SpoiltLeadingRecord(const test::TempDir& dir) {
    const std::string path = dir.File("spoilt.vsr");
    capture::RecordFileWriter writer(path, "127.0.0.1");
    // The header is 80 bytes, so the third frame starts at 80 + 2 x 110 = 300. The flipped bit
    // lies four bytes into that frame's leading record, and verify names byte 300.
    EXPECT_TRUE(writer.OpenNew(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(writer.WriteFrame(SmallJpeg(static_cast<std::uint8_t>(i)), 5, 1, 1, 1000 * i,
                                      At(10, 0, i)));
    }
    EXPECT_TRUE(writer.Close());
    std::string bytes = test::ReadFile(path);
    bytes[80 + 2 * 110 + 4] ^= 0x01;  // 110 bytes a frame: 40 + 30 + 40
    test::WriteFile(path, bytes);
    return path;
}

TEST(VsrTool, ASpoiltRecordKeepsItsPictureThroughVerifyRecoverAndAppend) {
    test::TempDir dir;
    const std::string file = SpoiltLeadingRecord(dir);
    const std::string before = test::ReadFile(file);

    // Verify counts the rebuilt record as damage, yet still counts all three pictures.
    Result verify = Vsr({"verify", file});
    EXPECT_EQ(verify.status, kExitUnsound);  // damaged, and said so
    EXPECT_NE(verify.out.find("NOT SOUND, 3 pictures"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("rebuilt     1 picture(s)"), std::string::npos);
    EXPECT_NE(verify.out.find("first spoilt record at byte 300"), std::string::npos);
    const Result info = Vsr({"info", "--json", file});
    EXPECT_NE(info.out.find("\"rebuilt_records\": [\n    {\n      \"offset\": 300"),
              std::string::npos)
        << info.out;

    // The header already said 3, so recover neither cuts nor writes, and the file's bytes are
    // identical.
    const Result recover = Vsr({"recover", file});
    EXPECT_EQ(recover.status, kExitOk);
    EXPECT_EQ(recover.out.find("cut"), std::string::npos) << recover.out;
    EXPECT_EQ(test::ReadFile(file), before);  // the header was right: nothing to write

    // Appending reads the count of 3, and the fourth picture follows. The third picture is read
    // back with its tick as written, 2000, not the flipped value.
    capture::RecordFileWriter append(file, "");
    ASSERT_TRUE(append.OpenAppend());
    EXPECT_EQ(append.frameCount(), 3u);
    ASSERT_TRUE(append.WriteFrame(SmallJpeg(3), 5, 1, 1, 3000, At(10, 0, 3)));
    ASSERT_TRUE(append.Close());
    capture::RecordFile record;
    ASSERT_TRUE(record.Open(file).ok());
    ASSERT_EQ(record.index().frames.size(), 4u);
    std::vector<std::uint8_t> picture;
    for (std::uint8_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(record.ReadPicture(i, picture));
        EXPECT_EQ(picture, SmallJpeg(i));
        EXPECT_EQ(record.index().frames[i].record.tickMs, 1000u * i);
    }
}

// While another writer holds the file open for appending, recover refuses with kExitWriteFailed,
// even as a dry run, and the file stays as that writer left it. Once the writer is closed, recover
// succeeds.
TEST(VsrTool, RecoverLeavesAFileBeingRecordedAlone) {
    test::TempDir dir;
    const std::string file = KilledRecording(dir);
    const std::string before = test::ReadFile(file);
    capture::RecordFileWriter recording(file, "");
    ASSERT_TRUE(recording.OpenAppend());  // cuts the unfinished tail itself
    const std::string held = test::ReadFile(file);
    for (bool dryRun : {false, true}) {
        const Result r = dryRun ? Vsr({"recover", "--dry-run", file}) : Vsr({"recover", file});
        EXPECT_EQ(r.status, kExitWriteFailed);
        EXPECT_NE(r.err.find("is being recorded"), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::ReadFile(file), held);
    ASSERT_TRUE(recording.Close());
    EXPECT_EQ(Vsr({"recover", file}).status, kExitOk);
    // The two sizes differ, which shows that opening for append did cut the tail.
    EXPECT_NE(before.size(), held.size());
}

TEST(VsrTool, VerifyNamesEveryBadPicture) {
    test::TempDir dir;
    const std::string path = dir.File("bad.vsr");
    capture::RecordFileWriter writer(path, "");
    // Four pictures: a good one, one with no frame header, one with its end marker zeroed, and a
    // good one with an all-zero local time.
    ASSERT_TRUE(writer.OpenNew(0));
    ASSERT_TRUE(writer.WriteFrame(SmallJpeg(1), 2, 1, 1, 0, At(1, 2, 3)));
    ASSERT_TRUE(
        writer.WriteFrame(FakeJpeg(10, 0x33), 2, 1, 1, 40, At(1, 2, 3)));  // no frame header
    auto noEnd = SmallJpeg(3);
    noEnd.back() = 0x00;
    noEnd[noEnd.size() - 2] = 0x00;
    ASSERT_TRUE(writer.WriteFrame(noEnd, 2, 1, 1, 80, At(1, 2, 3)));
    ASSERT_TRUE(writer.WriteFrame(SmallJpeg(4), 2, 1, 1, 120, capture::SystemTime{}));
    ASSERT_TRUE(writer.Close());
    // Picture 1 starts after the 80-byte header and one 110-byte frame, at 190. The picture with
    // the zeroed end marker keeps 30 bytes, so the picture after it starts at 284 + 110 = 394.
    const Result r = Vsr({"verify", path});
    EXPECT_EQ(r.status, kExitUnsound);
    EXPECT_NE(r.out.find("picture 1 (byte 190): JPEG: segment without a marker"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("picture 2 (byte 284): JPEG: no end-of-image marker"), std::string::npos);
    EXPECT_NE(r.out.find("picture 3 (byte 394): local time is not a date"), std::string::npos);
    // Picture 0 is sound, so it is not named.
    EXPECT_EQ(r.out.find("picture 0 "), std::string::npos);
}

TEST(VsrTool, InfoShowsTheSpanSettingsAndPauses) {
    test::TempDir dir;
    const std::string path = dir.File("info.vsr");
    capture::RecordFileWriter writer(path, "192.168.1.10");
    ASSERT_TRUE(writer.OpenNew(5000));
    // The jump from 5080 to 9080 is the one pause of 4000 ms. The duration is 9120 - 5000 = 4.120
    // s.
    const std::uint32_t ticks[] = {5000, 5040, 5080, 9080, 9120};
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The first four pictures use code 6 and the last code 5. The quality 1 + i % 2 gives 1
        // for i = 0, 2, 4 and 2 for i = 1, 3, hence "high x3, middle x2".
        ASSERT_TRUE(writer.WriteFrame(SmallJpeg(0), i < 4 ? 6 : 5, 1 + i % 2, 1, ticks[i],
                                      At(10, 0, static_cast<int>(ticks[i] / 1000))));
    }
    ASSERT_TRUE(writer.Close());
    const Result r = Vsr({"info", path});
    EXPECT_EQ(r.status, kExitOk);
    for (const char* line :
         {"server      192.168.1.10\n", "pictures    5\n", "from        2024-05-17 10:00:05.000\n",
          "duration    4.120 s", "resolution  352x288 (code 5) x1, 704x288 (code 6) x4\n",
          "quality     high x3, middle x2\n", "gaps        1 longer than 2.000 s\n",
          "after picture 2 at 2024-05-17 10:00:05.000: 4.000 s\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("stale"), std::string::npos);
    // With a threshold of 5000 ms the 4000 ms pause no longer counts as a gap.
    const Result json = Vsr({"info", path, "--json", "--gap", "5000"});
    EXPECT_NE(json.out.find("\"gaps\": []"), std::string::npos) << json.out;
}

TEST(VsrTool, ExtractWritesThePicturesOfATimeRangeWithoutReplacingFiles) {
    test::TempDir dir;
    const std::string file = KilledRecording(dir);
    ASSERT_EQ(::mkdir(dir.File("out").c_str(), 0755), 0);
    // The range includes both ends: pictures 5, 6 and 7 are at 10:00:05 to :07. --from takes a
    // bare time and --to takes a date and a time.
    const Result r = Vsr(
        {"extract", file, dir.File("out"), "--from", "10:00:05", "--to", "2024-05-17 10:00:07"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "3 pictures written to " + dir.File("out") + "\n");
    // The output names join the record file's stem and the picture index, so copy-000005.jpg holds
    // picture 5.
    const std::string five = test::ReadFile(dir.File("out/copy-000005.jpg"));
    EXPECT_EQ(std::vector<std::uint8_t>(five.begin(), five.end()), SmallJpeg(5));
    // Picture 8 lies past the range, so nothing with content is found under its name.
    EXPECT_TRUE(test::ReadFile(dir.File("out/copy-000008.jpg")).empty());
    // Again: the files exist, nothing is replaced.
    EXPECT_EQ(Vsr({"extract", file, dir.File("out"), "--from", "10:00:05"}).status,
              kExitWriteFailed);
}

TEST(VsrTool, ExitStatusesForBadArgumentsAndForeignFiles) {
    test::TempDir dir;
    test::WriteFile(dir.File("text.vsr"), std::string(100, 'a'));
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, kExitUsage},
        {{"play", "x.vsr"}, kExitUsage},
        {{"info"}, kExitUsage},
        {{"verify", "--frobnicate", "x"}, kExitUsage},
        {{"extract", "x.vsr", "dir", "--from", "25:00"}, kExitUsage},
        {{"info", "--gap", "-3", "x"}, kExitUsage},
        {{"verify", dir.File("text.vsr")}, kExitUnreadable},
        {{"info", dir.File("missing.vsr")}, kExitUnreadable},
        {{"recover", dir.File("text.vsr")}, kExitUnreadable},
        {{"--help"}, kExitOk},
    };
    // The cases cover no arguments, an unknown command, a missing file argument, an unknown
    // option, hour 25 and a negative gap, each giving kExitUsage. Files that are not records or do
    // not exist give kExitUnreadable.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(Vsr(c.args).status, c.status);
    }
    // Recover refused the foreign file and left its bytes as they were.
    EXPECT_EQ(test::ReadFile(dir.File("text.vsr")), std::string(100, 'a'));
}

}  // namespace
}  // namespace travik::vsrtool
