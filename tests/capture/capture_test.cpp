// The window's capture operations without threads: the record button and the
// manual recording fed by the presentation, snapshots, and the player start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <fstream>

#include "capture/capture_fixture.h"
#include "capture/player_launch.h"
#include "capture/record_names.h"
#include "support/file_time.h"
#include "video/picture.h"
#include "video/presentation.h"
#include "video/test_jpeg.h"

namespace travik::capture {
namespace {

using testing::Mark;

// The fixture's clock never moves in these tests, so every recording and snapshot a test makes
// shares one timestamp name; a second use of that name either continues the same file or takes a
// numbered candidate.
class CaptureOperations : public testing::CaptureTest {
  protected:
    // The presentation's step for one shown picture; false when the picture
    // is not presented.
    bool Present(int number) {
        // Show puts the marked picture in the show buffer with its length, so the hook records
        // exactly this picture; PictureMarks later reads its third byte back.
        Show(Mark(number));
        return capture.PresentationHooks().appendManualRecording();
    }
    std::string ManualFile(const SystemTime& at) {
        return ManualRecordName(kernel().s_RecordPath.Get(), at);
    }
    int Posted(std::uint32_t id, std::uint32_t lParam) {
        int n = 0;
        for (const auto& m : window.Posted()) {
            n += m.id == id && m.lParam == lParam;
        }
        return n;
    }
};

TEST_F(CaptureOperations, TheRecordButtonStartsAndStopsAManualRecording) {
    // The expected name below has one slash, so the trailing separator is not doubled.
    kernel().s_RecordPath = dir.path() + "rec/";  // with the separator: not doubled
    capture.OnRecordButton();
    ASSERT_TRUE(capture.ManualRecording());
    // The name is two digits each of year, month and day, then T and two digits each of hour,
    // minute and second, from the fixture's time fields.
    EXPECT_EQ(capture.ManualFileName(), dir.path() + "rec/261213T040506.vsr");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Present(i));
    }
    capture.OnRecordButton();
    EXPECT_FALSE(capture.ManualRecording());
    EXPECT_TRUE(Present(4));  // not recorded
    EXPECT_EQ(PictureMarks(ManualFile(now)), (std::vector<int>{1, 2, 3}));

    // Started again within the same second: the same file goes on.
    capture.OnRecordButton();
    // Restarted in the same second, the recording reopens the same name and appends picture 5
    // after picture 3.
    EXPECT_TRUE(Present(5));
    capture.OnRecordButton();
    EXPECT_EQ(PictureMarks(ManualFile(now)), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CaptureOperations, WithoutAStreamOrSpaceOrFolderNothingRecords) {
    // Each case breaks one condition of the record button: no open image stream, only 29 MB free,
    // or a folder that does not exist; each must refuse to start and show its own code.
    struct Case {
        const char* name;
        bool streamOpen;
        std::optional<std::uint64_t> space;
        std::string folder;
        std::uint32_t message;
    } cases[] = {
        {"not connected", false, std::uint64_t{1} << 40, "rec", 4085},
        {"29 MB free", true, std::uint64_t{29} << 20, "rec", 4068},
        {"no such folder", true, std::uint64_t{1} << 40, "missing/deeper", 4018},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kernel().f_ImageStreamOpen = c.streamOpen;
        freeBytes = c.space;
        kernel().s_RecordPath = dir.path() + c.folder;
        capture.OnRecordButton();
        EXPECT_FALSE(capture.ManualRecording());
        EXPECT_EQ(messages.Shown().back(), c.message);
    }
    EXPECT_FALSE(NewestRecordFile(dir.path() + "rec"));
}

TEST_F(CaptureOperations, SpaceRunningOutStopsTheRecordingThroughTheWindow) {
    capture.OnRecordButton();
    EXPECT_TRUE(Present(1));
    // Cutting free space to 20 MB between two pictures makes the second append stop the recording.
    freeBytes = std::uint64_t{20} << 20;
    EXPECT_TRUE(Present(2));  // still shown
    EXPECT_FALSE(capture.ManualRecording());
    // The capture does not show the space message itself; it posts kMsgAlarmOver with parameter 0,
    // and 4068 appears only when the window handles that post.
    ASSERT_EQ(Posted(kMsgAlarmOver, 0), 1);
    capture.OnWindowMessage(kMsgAlarmOver, 0, 0);  // the window's handling
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4068});
    EXPECT_EQ(PictureMarks(ManualFile(now)), (std::vector<int>{1}));
}

TEST_F(CaptureOperations, The6001stManualPictureOpensANewFileEvenInTheSameSecond) {
    capture.OnRecordButton();
    for (int i = 0; i < 6000; ++i) {
        ASSERT_TRUE(Present(i % 100));
    }
    // The 6001st picture, in the same second, goes to the name numbered 1 instead of the full
    // file.
    EXPECT_TRUE(Present(200));
    capture.OnRecordButton();
    RecordFile full;
    ASSERT_TRUE(full.Open(ManualFile(now)).ok());
    EXPECT_EQ(full.index().frames.size(), 6000u);
    EXPECT_TRUE(full.index().Sound());
    EXPECT_EQ(PictureMarks(NumberedName(ManualFile(now), 1)), (std::vector<int>{200}));
}

TEST_F(CaptureOperations, ARecordingThatLostItsWriterToABrokenStreamGoesOnInTheSameFile) {
    capture.OnRecordButton();
    EXPECT_TRUE(Present(1));
    capture.DeleteManualWriter();  // the pipeline reset of a broken stream
    EXPECT_TRUE(Present(2));       // f_ManualRecording set again by the re-login
    capture.OnRecordButton();
    // The writer lost at the reset is replaced by one that continues the same file, not a numbered
    // one.
    EXPECT_EQ(PictureMarks(ManualFile(now)), (std::vector<int>{1, 2}));
}

std::pair<int, int> JpegSize(const std::string& path) {
    const std::string bytes = test::ReadFile(path);
    video::Picture picture;
    if (!picture.Decode(
            ConstBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
        return {0, 0};
    }
    return {picture.Width(), picture.Height()};
}

TEST_F(CaptureOperations, SnapshotsAsReceivedOrDoubledAndNeverReplaced) {
    // Per case: the received size and resolution code, the saved size, and whether the saved file
    // equals the received bytes. Codes 3 and 2 keep the size; codes 6 and 1 double the height, 288
    // to 576 and 240 to 480.
    struct Case {
        int width, height;
        std::uint8_t resolutionCode;
        std::pair<int, int> saved;
        bool identical;
    } cases[] = {
        {352, 240, 3, {352, 240}, true},
        {320, 240, 2, {320, 240}, true},
        {704, 288, 6, {704, 576}, false},
        {640, 240, 1, {640, 480}, false},
    };
    const std::string folder = dir.path() + "snap/";
    unsigned n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto jpeg = video::testing::MakeFlatJpeg(c.width, c.height, 10, 200, 30);
        Show(jpeg);
        kernel().b_ResolutionCode = c.resolutionCode;
        video::Picture decoded;
        ASSERT_TRUE(decoded.Decode(jpeg));
        capture.OnSnapshotButton();
        // The button only sets the request; the snapshot is written by the next takeSnapshot,
        // which clears the request.
        EXPECT_EQ(kernel().f_SnapshotRequest.load(), 1u);
        EXPECT_TRUE(capture.PresentationHooks().takeSnapshot(decoded));
        EXPECT_EQ(kernel().f_SnapshotRequest.load(), 0u);
        // The first snapshot of the second keeps the plain name; later ones get -1, -2 and -3.
        const std::string path = NumberedName(folder + "261213T040506.jpg", n++);
        EXPECT_EQ(JpegSize(path), c.saved);
        if (c.identical) {
            EXPECT_EQ(test::ReadFile(path), std::string(jpeg.begin(), jpeg.end()));
        }
    }
    // All four in the same second, none replaced.
    EXPECT_EQ(::access((folder + "261213T040506.jpg").c_str(), F_OK), 0);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CaptureOperations, ASnapshotThatCanNotBeWrittenSaysSoAndIsNotDrawn) {
    kernel().s_SnapshotPath = dir.path() + "gone";
    for (auto [w, h] : {std::pair{352, 288}, std::pair{704, 240}}) {
        const auto jpeg = video::testing::MakeFlatJpeg(w, h, 1, 2, 3);
        Show(jpeg);
        video::Picture decoded;
        ASSERT_TRUE(decoded.Decode(jpeg));
        kernel().f_SnapshotRequest = 1;
        // A failed snapshot returns false but still clears the request.
        EXPECT_FALSE(capture.PresentationHooks().takeSnapshot(decoded));
        EXPECT_EQ(kernel().f_SnapshotRequest.load(), 0u);
    }
    // Each failure is posted as kMsgCaptureNotice with code 4019 rather than shown in a message
    // box.
    EXPECT_EQ(Notices(), (std::vector<std::uint32_t>{4019, 4019}));
    // With the stream closed the button sets no request and shows 4085 instead.
    kernel().f_ImageStreamOpen = 0;
    capture.OnSnapshotButton();
    EXPECT_EQ(kernel().f_SnapshotRequest.load(), 0u);
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4085});
}

int g_flushError = 0;
// Installed through SetRecordFlushFunction: every flush fails with errno taken from g_flushError,
// so each case picks the error the capture must translate.
int FailingFlush(int) {
    errno = g_flushError;
    return -1;
}

TEST_F(CaptureOperations, AFlushThatFailsOnCloseIsShownAsAFailingWrite) {
    struct Case {
        int error;
        std::uint32_t message;
    } cases[] = {{EIO, 4018}, {ENOSPC, 4068}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        g_flushError = c.error;
        SetRecordFlushFunction(FailingFlush);
        capture.OnRecordButton();
        ASSERT_TRUE(capture.ManualRecording());
        EXPECT_TRUE(Present(1));
        capture.OnRecordButton();
        // The file is flushed on the capture side's flusher, which posts
        // the failure to the window.
        capture.WaitForFlushes();
        SetRecordFlushFunction(nullptr);
        EXPECT_FALSE(capture.ManualRecording());
        ASSERT_FALSE(Notices().empty());
        EXPECT_EQ(Notices().back(), c.message);
    }
    EXPECT_EQ(Notices().size(), 2u);
    // A disconnect closes the file too.
    g_flushError = EIO;
    capture.OnRecordButton();
    EXPECT_TRUE(Present(2));
    // Installed only after picture 2 is appended, so only the disconnect's close fails.
    SetRecordFlushFunction(FailingFlush);
    capture.OnDisconnect();
    capture.WaitForFlushes();
    SetRecordFlushFunction(nullptr);
    EXPECT_EQ(Notices(), (std::vector<std::uint32_t>{4018, 4068, 4018}));
    EXPECT_TRUE(messages.Shown().empty());
    // Each start fell in the same second and continued one file: picture 1 from each case, then
    // picture 2.
    EXPECT_EQ(PictureMarks(ManualFile(now)), (std::vector<int>{1, 1, 2}));
}

TEST_F(CaptureOperations, TwoRecordingsOfTheSameSecondWriteTwoFilesAndLoseNoPicture) {
    // Two instances sharing one record folder, both started in one second.
    ManualRecording a(Options().diskSpace), b(Options().diskSpace);
    ASSERT_EQ(a.Start(), ManualRecording::StartResult::kStarted);
    // The second instance finds the name taken and uses the candidate numbered 1 rather than
    // appending to the first instance's file.
    ASSERT_EQ(b.Start(), ManualRecording::StartResult::kStarted);
    EXPECT_EQ(a.FileName(), ManualFile(now));
    EXPECT_EQ(b.FileName(), NumberedName(ManualFile(now), 1));
    std::uint32_t message = 0;
    for (int i = 1; i <= 6; ++i) {
        const auto jpeg = Mark(i);
        EXPECT_EQ((i % 2 ? a : b).Append(jpeg, 2, 1, 1, message),
                  ManualRecording::AppendResult::kWritten);
    }
    EXPECT_EQ(a.Stop(), 0u);
    EXPECT_EQ(b.Stop(), 0u);
    EXPECT_EQ(PictureMarks(a.FileName()), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(PictureMarks(b.FileName()), (std::vector<int>{2, 4, 6}));
}

TEST_F(CaptureOperations, ASuspendedRecordingGoesOnWithoutReadingItsFileAgain) {
    capture.OnRecordButton();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Present(i));
    }
    capture.DeleteManualWriter();  // the re-login's pipeline reset
    // Both records of the second picture spoilt on disk, size and header
    // unchanged: an index would lose that picture and number the next one 2.
    const std::string path = ManualFile(now);
    std::string bytes = test::ReadFile(path);
    // A frame here is a 40-byte record, Mark's 24-byte picture and the mirrored record: 104 bytes.
    constexpr std::size_t kFrame = 40 + 24 + 40;
    // 80 plus one frame is the second frame's leading record, and byte 12 lies in its marker.
    bytes[80 + kFrame + 12] = 0;
    // 64 bytes further, past that record and the picture, is the trailing record's marker.
    bytes[80 + kFrame + 64 + 12] = 0;
    test::WriteFile(path, bytes);

    EXPECT_TRUE(Present(4));  // continues the same file
    capture.OnRecordButton();
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_EQ(file.index().frames.size(), 3u);
    // The appended picture carries index 3, the count the suspended writer kept, though only three
    // pictures are readable.
    EXPECT_EQ(file.index().frames.back().record.index, 3u);
    EXPECT_EQ(file.index().header.frameCount, 4u);
    EXPECT_EQ(PictureMarks(path), (std::vector<int>{1, 3, 4}));
}

TEST_F(CaptureOperations, AFailedSnapshotLeavesThePictureInTheManualRecording) {
    kernel().s_SnapshotPath = dir.path() + "gone";
    capture.OnRecordButton();
    ASSERT_TRUE(capture.ManualRecording());
    video::Presenter presenter(capture.PresentationHooks());
    for (int i = 0; i < 3; ++i) {
        Show(video::testing::MakeFlatJpeg(352, 288, static_cast<std::uint8_t>(40 * i), 2, 3));
        // Only the second picture asks for a snapshot, which fails since the snapshot folder is
        // gone.
        kernel().f_SnapshotRequest = i == 1;
        presenter.SQShowImage();
    }
    capture.OnRecordButton();
    EXPECT_EQ(Notices(), std::vector<std::uint32_t>{4019});
    RecordFile file;
    ASSERT_TRUE(file.Open(ManualFile(now)).ok());
    // The failed snapshot's picture was still recorded.
    EXPECT_EQ(file.index().frames.size(), 3u);
    EXPECT_EQ(window.presentedCount(), 2);  // the failed snapshot's picture is not drawn
}

TEST_F(CaptureOperations, SnapshotsArePrivateNewFilesThatFollowNoLink) {
    const std::string folder = dir.path() + "snap/";
    const std::string outside = dir.File("outside.jpg");
    // A link left in a shared folder under the name the next snapshot takes.
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "261213T040506.jpg").c_str()), 0);
    // The link holds the plain name, so the two snapshots must take the candidates numbered 1 and
    // 2.
    for (auto [w, h] : {std::pair{352, 288}, std::pair{704, 288}}) {
        const auto jpeg = video::testing::MakeFlatJpeg(w, h, 10, 20, 30);
        Show(jpeg);
        kernel().b_ResolutionCode = w == 352 ? 5 : 6;
        video::Picture decoded;
        ASSERT_TRUE(decoded.Decode(jpeg));
        kernel().f_SnapshotRequest = 1;
        EXPECT_TRUE(capture.PresentationHooks().takeSnapshot(decoded));
    }
    EXPECT_NE(::access(outside.c_str(), F_OK), 0);  // nothing written through the link
    for (unsigned n : {1u, 2u}) {
        struct stat info {};
        const std::string path = NumberedName(folder + "261213T040506.jpg", n);
        // lstat does not follow links, so a regular file here is the snapshot itself, with
        // owner-only mode 0600.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(Notices(), std::vector<std::uint32_t>{});
}

TEST_F(CaptureOperations, PlayLastRecordStartsThePlayerOnTheNewestFile) {
    const std::string folder = kernel().s_RecordPath.Get();
    const std::string args = dir.File("args.txt");
    const std::string player = dir.File("player.sh");
    // The script writes each argument followed by a bar into args.txt, showing how many arguments
    // came and keeping blanks inside one.
    test::WriteFile(player, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + args + "'\n");
    ::chmod(player.c_str(), 0755);
    CaptureOptions options = Options();
    options.playerProgram = player;
    Capture withPlayer(options);

    // Removes the old output, then polls up to 500 times at 10 ms, since the script may finish
    // after PlayLastRecord returns.
    const auto startAndRead = [&] {
        ::unlink(args.c_str());
        EXPECT_TRUE(withPlayer.PlayLastRecord());
        for (int i = 0; i < 500 && test::ReadFile(args).empty(); ++i) {
            ::usleep(10'000);
        }
        return test::ReadFile(args);
    };
    // With no argument printf still applies its format once, printing one bar.
    EXPECT_EQ(startAndRead(), "|");  // no record file: no argument
    for (const char* name : {"a.vsr", "b c.vsr", "c.jpg"}) {
        test::WriteFile(InFolder(folder, name), "x");
    }
    // Setting a.vsr back to time 1000 leaves b c.vsr the newest .vsr file; c.jpg, written last, is
    // not chosen.
    ASSERT_TRUE(test::SetFileTime(InFolder(folder, "a.vsr"), 1000));
    EXPECT_EQ(startAndRead(), InFolder(folder, "b c.vsr") + "|");  // one argument, blank kept

    CaptureOptions missing = Options();
    missing.playerProgram = dir.File("no-player");
    // A player that does not exist makes PlayLastRecord fail and show 4098.
    EXPECT_FALSE(Capture(missing).PlayLastRecord());
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4098});
}

}  // namespace
}  // namespace travik::capture
