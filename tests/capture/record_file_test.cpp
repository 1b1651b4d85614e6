// Record files: the writer's bytes against headers and records built by hand,
// the append after a killed writer, a failing disk, and the index of damaged
// files.
#include <gtest/gtest.h>

#include "capture/record_bytes.h"
#include "capture/record_index.h"
#include "capture/record_names.h"
#include "capture/record_writer.h"
#include "support/fakes.h"
#include "support/file_size_limit.h"

namespace travik::capture {
namespace {

using namespace testing;
using test::ReadFile;
using test::WriteFile;

// The same instant as a SystemTime for the writer and as the hand-built fields expected in every
// record.
const SystemTime kTime{2003, 11, 2, 25, 2, 57, 17, 345};
const HandTime kHand{2003, 11, 2, 25, 2, 57, 17, 345};

ByteVector FileBytes(const std::string& path) {
    const std::string s = ReadFile(path);
    return ByteVector(s.begin(), s.end());
}

void WriteBytes(const std::string& path, const ByteVector& bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(RecordWriter, HeaderAndMirroredRecordsByteForByte) {
    test::TempDir dir;
    const std::string path = dir.File("a.vsr");
    RecordFileWriter writer(path, "192.168.1.10");
    // The start tick 123456 ms is stored in seconds, 123, as both start and last time.
    ASSERT_TRUE(writer.OpenNew(123'456));
    ByteVector expected = HeaderBytes(0, 123, 123, 0);  // the address waits for a rewrite
    EXPECT_EQ(FileBytes(path), expected);

    const ByteVector first = FakeJpeg(7, 0x11);
    ASSERT_TRUE(writer.WriteFrame(first, 2, 1, 1, 123'999, kTime));
    // Length 11 is the 7 fill bytes plus the four marker bytes of FakeJpeg.
    const ByteVector frame0 = FrameBytes(RecordBytes(0, 123'999, 11, 2, 1, 1, kHand), first);
    expected.insert(expected.end(), frame0.begin(), frame0.end());
    EXPECT_EQ(FileBytes(path), expected);

    // Frames 1..9: the tenth brings the header up to date.
    for (std::uint32_t i = 1; i < 10; ++i) {
        const ByteVector picture = FakeJpeg(i, static_cast<std::uint8_t>(i));
        ASSERT_TRUE(writer.WriteFrame(picture, 6, 3, 2, 124'000 + 1000 * i, kTime));
        // Frame i has index i, a picture of i plus 4 bytes and tick 124000 plus 1000 times i.
        const ByteVector frame =
            FrameBytes(RecordBytes(i, 124'000 + 1000 * i,
                                   static_cast<std::uint32_t>(picture.size()), 6, 3, 2, kHand),
                       picture);
        expected.insert(expected.end(), frame.begin(), frame.end());
        // After nine frames the header still holds its opening values.
        if (i == 8) {
            const ByteVector now = FileBytes(path);
            EXPECT_EQ(ByteVector(now.begin(), now.begin() + 80), HeaderBytes(0, 123, 123, 0));
        }
    }
    // The tenth frame rewrites the header: 10 frames, last time 133 from tick 133000, and the
    // writer's address packed as a 32-bit number.
    const ByteVector header10 = HeaderBytes(10, 123, 133, 0xC0A8010A);
    std::copy(header10.begin(), header10.end(), expected.begin());
    EXPECT_EQ(FileBytes(path), expected);

    // An eleventh frame reaches the header only when the writer closes.
    const ByteVector last = FakeJpeg(3, 0x77);
    ASSERT_TRUE(writer.WriteFrame(last, 1, 2, 1, 140'500, kTime));
    // The eleventh frame is written but the count at offset 0 still says 10.
    EXPECT_EQ(GetU32LE(FileBytes(path), 0), 10u);
    ASSERT_TRUE(writer.Close());
    const ByteVector frame10 = FrameBytes(RecordBytes(10, 140'500, 7, 1, 2, 1, kHand), last);
    expected.insert(expected.end(), frame10.begin(), frame10.end());
    // Close writes the final header: 11 frames and last time 140 from tick 140500, rounded down.
    const ByteVector header11 = HeaderBytes(11, 123, 140, 0xC0A8010A);
    std::copy(header11.begin(), header11.end(), expected.begin());
    EXPECT_EQ(FileBytes(path), expected);
}

TEST(RecordWriter, AppendContinuesAfterTheLastCompletePictureOfAKilledWriter) {
    test::TempDir dir;
    const std::string path = dir.File("b.vsr");
    // A writer killed in the middle of its fourth picture: the header still
    // says 0 frames (no rewrite yet) and half a picture follows three whole.
    ByteVector bytes = HeaderBytes(0, 5, 5, 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const ByteVector f =
            FrameBytes(RecordBytes(i, 5000 + i, 6, 2, 1, 1, kHand), FakeJpeg(2, 1));
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    // Where the third whole frame ends; the append must start writing here.
    const std::size_t complete = bytes.size();
    const ByteVector cut = RecordBytes(3, 5003, 6, 2, 1, 1, kHand);
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    bytes.insert(bytes.end(), {0xFF, 0xD8, 0x01});
    WriteBytes(path, bytes);

    RecordFileWriter writer(path, "10.0.0.1");
    ASSERT_TRUE(writer.OpenAppend());
    // The count comes from the complete frames found, not from the header's 0.
    EXPECT_EQ(writer.frameCount(), 3u);
    const ByteVector picture = FakeJpeg(1, 9);
    ASSERT_TRUE(writer.WriteFrame(picture, 2, 1, 1, 9000, kTime));
    ASSERT_TRUE(writer.Close());

    ByteVector expected(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(complete));
    // The new frame takes index 3 and overwrites the cut fourth frame's bytes; length 5 is one
    // fill byte plus four.
    const ByteVector f3 = FrameBytes(RecordBytes(3, 9000, 5, 2, 1, 1, kHand), picture);
    expected.insert(expected.end(), f3.begin(), f3.end());
    const ByteVector header = HeaderBytes(4, 5, 9, 0);  // start time and address kept
    std::copy(header.begin(), header.end(), expected.begin());
    EXPECT_EQ(FileBytes(path), expected);
}

TEST(RecordWriter, AppendCreatesAMissingFileAndRefusesAForeignOne) {
    test::TempDir dir;
    RecordFileWriter fresh(dir.File("new.vsr"), "");
    ASSERT_TRUE(fresh.OpenAppend());
    EXPECT_EQ(fresh.frameCount(), 0u);
    ASSERT_TRUE(fresh.Close());
    // Appending to a missing file creates it with an 80-byte header and no frame.
    EXPECT_EQ(FileBytes(dir.File("new.vsr")).size(), 80u);

    const std::string foreign = dir.File("notes.vsr");
    WriteFile(foreign, std::string(200, 'x'));
    RecordFileWriter writer(foreign, "");
    EXPECT_FALSE(writer.OpenAppend());
    EXPECT_EQ(ReadFile(foreign), std::string(200, 'x'));  // untouched

    RecordFileWriter exclusive(dir.File("new.vsr"), "");
    // Exclusive creation refuses a file that already exists and keeps errno EEXIST.
    EXPECT_FALSE(exclusive.OpenNew(0, RecordFileWriter::Create::kExclusive));
    EXPECT_EQ(exclusive.error(), EEXIST);
}

TEST(RecordWriter, AFailingWriteStopsTheWriterAndLeavesACompleteFile) {
    test::TempDir dir;
    const std::string path = dir.File("full.vsr");
    // 996 fill bytes plus 4 make a 1000-byte picture; with its two 40-byte records a frame is 1080
    // bytes.
    const ByteVector picture = FakeJpeg(996, 0x42);  // 1000 bytes, 1080 per frame
    RecordFileWriter writer(path, "");
    bool failed = false;
    std::uint32_t written = 0;
    {
        // The size limit leaves room for 12 frames and 500 bytes, so the 13th frame fails partway.
        test::FileSizeLimit limit(80 + 12 * 1080 + 500);  // room for 12 frames and a half
        ASSERT_TRUE(writer.OpenNew(0));
        for (std::uint32_t i = 0; i < 20 && !failed; ++i) {
            failed = !writer.WriteFrame(picture, 2, 1, 1, 1000 * i, kTime);
            written += failed ? 0 : 1;
        }
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(written, 12u);
    // EFBIG is the error writing past the file size limit raises.
    EXPECT_EQ(writer.error(), EFBIG);
    EXPECT_FALSE(writer.WriteFrame(picture, 2, 1, 1, 99'000, kTime));  // stays stopped
    EXPECT_FALSE(writer.Close());

    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    EXPECT_EQ(file.index().frames.size(), 12u);
    EXPECT_TRUE(file.index().Sound());  // cut back and the header matches
    // The half-written 13th frame was cut off: 80 plus 12 times 1080 is 13040 bytes.
    EXPECT_EQ(file.index().fileSize, 80u + 12 * 1080);
}

ByteVector ThreeFrameFile(std::uint32_t headerCount) {
    // Three 92-byte frames after the header; frame i has tick 1000 plus 500 times i and a 12-byte
    // picture whose byte 2 is i, so any picture read back names its frame.
    ByteVector bytes = HeaderBytes(headerCount, 1, 2, 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const ByteVector f =
            FrameBytes(RecordBytes(i, 1000 + 500 * i, 12, 2, 1, 1, kHand), FakeJpeg(8, i));
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    return bytes;
}

TEST(RecordIndex, FindsEveryCompletePictureOfDamagedFiles) {
    constexpr std::size_t kFrame = 92;  // 40 + 12 + 40
    // The third frame starts at 80 plus 2 times 92, 264.
    constexpr std::size_t kThird = 80 + 2 * kFrame;
    struct Case {
        const char* name;
        std::function<void(ByteVector&)> damage;
        std::size_t frames;
        bool headerAgrees;
        std::uint64_t cutTail;
        std::uint64_t damagedBytes;
        // Per case: pictures found, header agreement, bytes cut from the tail, damaged bytes, and
        // the offsets of records rebuilt from their mirror.
        std::vector<std::uint64_t> rebuilt;  // where the spoilt records lie
    } cases[] = {
        {"sound", [](ByteVector&) {}, 3, true, 0, 0, {}},
        {"stale header", [](ByteVector& b) { b[0] = 1; }, 3, false, 0, 0, {}},
        {"cut inside a picture",
         [](ByteVector& b) { b.resize(80 + 2 * kFrame + 40 + 5); },
         2,
         false,
         45,
         0,
         {}},
        {"cut inside a record",
         [](ByteVector& b) { b.resize(80 + kFrame + 17); },
         1,
         false,
         17,
         0,
         {}},
        {"trailing record of the middle frame spoilt",
         [](ByteVector& b) { b[80 + kFrame + 52 + 3] ^= 0xFF; },
         3,
         true,
         0,
         0,
         {80 + kFrame + 52}},
        {"length of the middle frame points past the end",
         [](ByteVector& b) { b[80 + kFrame + 10] = 0x10; },
         3,
         true,
         0,
         0,
         {80 + kFrame}},
        {"marker of the middle frame's leading record spoilt",
         [](ByteVector& b) { b[80 + kFrame + 12] = 0; },
         3,
         true,
         0,
         0,
         {80 + kFrame}},
        {"one bit of the last frame's tick count flipped",
         [](ByteVector& b) { b[kThird + 4] ^= 1; },
         3,
         true,
         0,
         0,
         {kThird}},
        {"length of the last frame points past the end",
         [](ByteVector& b) { b[kThird + 9] = 0x40; },
         3,
         true,
         0,
         0,
         {kThird}},
        {"both records of the middle frame spoilt",
         [](ByteVector& b) {
             // The leading record's marker at 80 plus 92 plus 12 and the trailing one 52 bytes
             // later; with both copies spoilt the frame cannot be rebuilt and its 92 bytes count
             // as damaged.
             b[80 + kFrame + 12] = 0;
             b[80 + kFrame + 52 + 12] = 0;
         },
         2,
         false,
         0,
         kFrame,
         {}},
        {"picture of a spoilt frame without its end marker",
         [](ByteVector& b) {
             b[80 + kFrame + 12] = 0;
             // With only the leading record spoilt the frame is rebuilt in another case; without
             // the picture's end marker it is dropped as well.
             b[80 + kFrame + 40 + 11] = 0;  // the picture's last byte, 0xD9
         },
         2,
         false,
         0,
         kFrame,
         {}},
        {"garbage after the last frame",
         [](ByteVector& b) { b.insert(b.end(), 100, 0xAB); },
         3,
         true,
         0,
         100,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ByteVector bytes = ThreeFrameFile(3);
        // Offset 8 is the last-time field; 2 seconds matches the third frame's tick of 2000 ms.
        bytes[8] = 2;  // last time 2 s: the third frame's tick 2000 ms
        c.damage(bytes);
        WriteBytes(dir.File("x.vsr"), bytes);
        RecordFile file;
        ASSERT_TRUE(file.Open(dir.File("x.vsr")).ok());
        const RecordIndex& index = file.index();
        EXPECT_EQ(index.frames.size(), c.frames);
        EXPECT_EQ(index.HeaderAgrees(), c.headerAgrees);
        EXPECT_EQ(index.cutTailBytes, c.cutTail);
        EXPECT_EQ(index.DamagedBytes(), c.damagedBytes);
        std::vector<std::uint64_t> rebuilt;
        for (const ByteRange& r : index.repaired) {
            EXPECT_EQ(r.length, kFrameRecordSize);
            rebuilt.push_back(r.offset);
        }
        EXPECT_EQ(rebuilt, c.rebuilt);
        // Sound holds only for a file with all three frames, nothing rebuilt, an agreeing header
        // and no damaged bytes.
        EXPECT_EQ(index.Sound(),
                  c.frames == 3 && c.rebuilt.empty() && c.headerAgrees && c.damagedBytes == 0);
        // Every picture found is the one written there, with its own tick.
        std::vector<std::uint8_t> picture;
        for (std::size_t i = 0; i < index.frames.size(); ++i) {
            ASSERT_TRUE(file.ReadPicture(i, picture));
            // Byte 2 names the frame the picture came from, so its record must carry that frame's
            // tick and index, showing no picture was paired with a neighbour's record.
            const std::uint8_t which = picture[2];
            EXPECT_EQ(picture, FakeJpeg(8, which));
            EXPECT_EQ(index.frames[i].record.tickMs, 1000u + 500 * which);
            EXPECT_EQ(index.frames[i].record.index, which);
        }
        // Reading one past the last frame fails.
        EXPECT_FALSE(file.ReadPicture(index.frames.size(), picture));
    }
}

TEST(RecordIndex, RefusesWhatIsNotARecordFile) {
    test::TempDir dir;
    // 79 bytes is one short of the 80-byte header.
    WriteFile(dir.File("short.vsr"), std::string(79, '\0'));
    ByteVector wrongMagic = HeaderBytes(0, 0, 0, 0);
    // Spoiling the first byte after the number 1001 makes the header unrecognized.
    wrongMagic[52] = 0;
    WriteBytes(dir.File("magic.vsr"), wrongMagic);
    for (const char* name : {"short.vsr", "magic.vsr"}) {
        RecordFile file;
        EXPECT_EQ(file.Open(dir.File(name)).error, IndexError::kNotRecordFile) << name;
    }
    RecordFile missing;
    const IndexResult result = missing.Open(dir.File("none.vsr"));
    EXPECT_EQ(result.error, IndexError::kCannotOpen);
    // A missing file is a different error, carrying the system's ENOENT.
    EXPECT_EQ(result.sysError, ENOENT);
}

TEST(RecordNames, SeparatorTimeStampAndNumberedCandidates) {
    const SystemTime t{2003, 11, 2, 25, 2, 57, 17, 0};
    // A folder with or without a trailing separator gives the same name, and the year keeps two
    // digits.
    EXPECT_EQ(ManualRecordName("/rec", t), "/rec/031125T025717.vsr");
    EXPECT_EQ(ManualRecordName("/rec/", t), "/rec/031125T025717.vsr");
    EXPECT_EQ(AlarmRecordName("/rec", t), "/rec/Alarm031125T025717.vsr");
    EXPECT_EQ(SnapshotName("/snap/", SystemTime{2010, 1, 5, 8, 9, 3, 4, 0}),
              "/snap/100108T090304.jpg");
    // Number 0 leaves the name alone; other numbers go before the extension as a dash and the
    // number.
    EXPECT_EQ(NumberedName("/rec/Alarm031125T025717.vsr", 0), "/rec/Alarm031125T025717.vsr");
    EXPECT_EQ(NumberedName("/rec/Alarm031125T025717.vsr", 2), "/rec/Alarm031125T025717-2.vsr");
    // The dot in the folder is not taken as an extension; a name without one gets -1 at its end.
    EXPECT_EQ(NumberedName("/a.b/name", 1), "/a.b/name-1");
}

}  // namespace
}  // namespace travik::capture
