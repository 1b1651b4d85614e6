// The alarm record thread against the picture hand-shake of the show thread:
// pre-alarm pictures, the end of an alarm, the file change after 6000
// pictures, alarms within one second, too little space and a failing disk.
#include <gtest/gtest.h>

#include "capture/alarm_recording.h"
#include "capture/capture_fixture.h"
#include "capture/player_launch.h"
#include "capture/record_names.h"
#include "platform/sync.h"
#include "support/file_size_limit.h"
#include "video/frame_status.h"

namespace travik::capture {
namespace {

using testing::Mark;

// The alarm record thread here belongs to the fixture's own capture; SetUp starts it once the
// pipeline semaphores and the stop event it waits on exist.
class AlarmRecordingThreaded : public testing::CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        AppKernelObject& k = kernel();
        ASSERT_TRUE(CreatePipelineSemaphores());
        ASSERT_TRUE(platform::CreateEventInto(k.h_StopAlarmRecordEvent));
        ASSERT_TRUE(platform::CreateThreadInto(
            k.h_AlarmRecordThread, [this] { return capture.AlarmRecordThread(); }, 1000,
            "AlarmRecord"));
    }
    // The thread is stopped before the handles it waits on are closed.
    void TearDown() override {
        AppKernelObject& k = kernel();
        platform::SetEvent(k.h_StopAlarmRecordEvent);
        platform::StopThread(k.h_AlarmRecordThread, 1000);
        for (auto* field :
             {&k.h_StopAlarmRecordEvent, &k.h_ShowImageAckSemaphore, &k.h_ShowImageDoneSemaphore,
              &k.h_ImageSocketBufferSemaphore, &k.h_SocketBufferFilledSemaphore,
              &k.h_JPEGImageBufferSemaphore, &k.h_JPEGImageBufferRelSemaphore}) {
            platform::CloseAndClear(*field);
        }
        CaptureTest::TearDown();
    }

    // What the show thread does with each picture: offer it and wait until
    // the recorder is done with it. The clock moves on by a second.
    void Offer(int number, std::size_t size = 24) {
        // size sets the picture's byte count; the full-disk test uses it to know how many pictures
        // fit.
        Show(Mark(number, size));
        platform::ReleaseSemaphore(kernel().h_ShowImageAckSemaphore, 1);
        ASSERT_EQ(platform::WaitOne(kernel().h_ShowImageDoneSemaphore, 5000), 0u);
        // The tick comes after the recorder is done, so the next picture has the next second.
        Tick();
    }
    // One second on, carrying into minutes and hours: 10:59:59 becomes 11:00:00.
    void Tick() {
        if (++now.second == 60) {
            now.second = 0;
            if (++now.minute == 60) {
                now.minute = 0;
                ++now.hour;
            }
        }
    }
    // The frame assembler's start of an alarm recording.
    void AlarmStarts() {
        // From 4, the one picture after an alarm, a start returns to 1 and continues the open
        // file; from any other state it starts at 0.
        kernel().b_AlarmRecordState = kernel().b_AlarmRecordState == 4 ? 1 : 0;
        kernel().f_AlarmRecording = 1;
    }
    // The window's handling of "alarm over" (message 0x406, parameter 2).
    void AlarmEnds() { capture.OnWindowMessage(kMsgAlarmOver, 0, 2); }

    // One picture of a stream as the frame assembler hands it on: the frame
    // status looks at its header, the window takes what that posted, then
    // the picture goes to the recorder.
    void Frame(int number, std::uint8_t flags) {
        video::FrameHeader h;
        // Only the flags vary; the channel and a width of 999 stay fixed.
        h.flags = flags;
        h.channel = 1;
        h.width = 999;
        video::EvaluateFrameStatus(h, status_, [] { return video::LocalTimeFields{}; });
        const auto posted = window.Posted();
        // delivered_ counts the window messages already passed on, so each posted message reaches
        // the capture once and in order before the picture is offered.
        for (; delivered_ < posted.size(); ++delivered_) {
            capture.OnWindowMessage(posted[delivered_].id, 0, posted[delivered_].lParam);
        }
        Offer(number);
    }

    std::string AlarmFile(const SystemTime& at, unsigned n = 0) {
        // n tells apart files opened in the same second: 0 is the first name, 1 the next.
        return NumberedName(AlarmRecordName(kernel().s_RecordPath.Get(), at), n);
    }

    video::FrameStatusState status_;
    std::size_t delivered_ = 0;
};

TEST_F(AlarmRecordingThreaded, TheFileBeginsWithThePreAlarmPicturesAndEndsOnePictureAfterTheAlarm) {
    struct Case {
        float frameRate;
        std::vector<int> expected;
    } cases[] = {
        {1.5f, {5, 6, 7, 8, 9}},     // one picture before the alarm picture (6)
        {2.0f, {4, 5, 6, 7, 8, 9}},  // two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameRate);
        kernel().f_LastFrameRate = c.frameRate;
        for (int i = 1; i <= 5; ++i) {
            Offer(i);
        }
        // The file is named at the time of the alarm picture, 6.
        const SystemTime start = now;
        AlarmStarts();
        Offer(6);
        // State 1 while the alarm records, 4 once alarm over has come, 0 after the one picture
        // that follows.
        EXPECT_EQ(kernel().b_AlarmRecordState.load(), 1);
        Offer(7);
        Offer(8);
        AlarmEnds();
        EXPECT_EQ(kernel().b_AlarmRecordState.load(), 4);
        Offer(9);  // the one picture after the alarm
        EXPECT_EQ(kernel().b_AlarmRecordState.load(), 0);
        // Picture 10 comes after the recording has closed, so it is not in the file.
        Offer(10);
        EXPECT_EQ(PictureMarks(AlarmFile(start)), c.expected);
        RecordFile file;
        ASSERT_TRUE(file.Open(AlarmFile(start)).ok());
        EXPECT_TRUE(file.index().Sound());
    }
}

TEST_F(AlarmRecordingThreaded, AModel2AlarmThatLastsIsOneFileWhateverRetrSays) {
    AppKernelObject& k = kernel();
    k.f_LastFrameRate = 25.0f;
    k.w_UserLevel = 0;
    k.b_SelectedChannel = 1;
    k.b_CurrentChannel = 1;
    k.b_ChannelDevice[0] = 3;
    k.b_DeviceType = kDeviceTypeGeneric;
    k.b_ModelAlarmRecordEnable = 1;
    // The R.E.T.R. and alarm bits as the frame header's flags.
    constexpr std::uint8_t kRetr = 0x01, kAlarm = 0x12;
    for (int i = 1; i <= 3; ++i) {
        Frame(i, kRetr);
    }
    const SystemTime start = now;
    // 50 alarm pictures; R.E.T.R. goes off and on meanwhile, as these
    // recorders send it.
    for (int i = 4; i <= 53; ++i) {
        // i % 7 < 3 sets R.E.T.R. on three of every seven alarm pictures: 7, 8 and 9 have it, 10
        // to 13 don't.
        Frame(i, kAlarm | (i % 7 < 3 ? kRetr : 0));
    }
    for (int i = 54; i <= 56; ++i) {
        Frame(i, kRetr);
    }
    std::vector<int> expected;
    // Pictures 2 and 3 come from before the alarm, 4 to 53 during it, 54 after it.
    for (int i = 2; i <= 54; ++i) {  // two before the alarm, one after it
        expected.push_back(i);
    }
    EXPECT_EQ(PictureMarks(AlarmFile(start)), expected);
    EXPECT_NE(::access(AlarmFile(start, 1).c_str(), F_OK), 0);  // no second file
    EXPECT_EQ(k.b_AlarmRecordState.load(), 0);
}

int FailingFlush(int) {
    // Every flush fails with EIO.
    errno = EIO;
    return -1;
}

TEST_F(AlarmRecordingThreaded, AnAlarmFileThatCanNotBeFlushedSaysSo) {
    const SystemTime start = now;
    SetRecordFlushFunction(FailingFlush);
    AlarmStarts();
    Offer(1);
    AlarmEnds();
    Offer(2);
    // Flushes and the close run on the flusher's thread, so their outcome is seen only after
    // waiting.
    capture.WaitForFlushes();  // closed on the flusher's thread
    // Restored so later tests flush normally.
    SetRecordFlushFunction(nullptr);
    EXPECT_EQ(kernel().b_AlarmRecordState.load(), 0);
    // One notice, 4018, the same number as the no-answer case below, while the pictures stay
    // readable in the file.
    EXPECT_EQ(Notices(), std::vector<std::uint32_t>{4018});
    EXPECT_EQ(PictureMarks(AlarmFile(start)), (std::vector<int>{1, 2}));
}

TEST_F(AlarmRecordingThreaded, AnAlarmAtTheFirstPictureHasNoPicturesBefore) {
    kernel().f_LastFrameRate = 25.0f;
    const SystemTime start = now;
    AlarmStarts();
    Offer(1);
    Offer(2);
    AlarmEnds();
    Offer(3);
    // Nothing came before the alarm, so even at 25 pictures a second the file starts with picture
    // 1.
    EXPECT_EQ(PictureMarks(AlarmFile(start)), (std::vector<int>{1, 2, 3}));
}

TEST_F(AlarmRecordingThreaded, AlarmsWithinOneSecondKeepBothFiles) {
    kernel().f_LastFrameRate = 1.0f;
    const SystemTime start = now;
    // The loop below has no tick: all three pictures share this second, and the two files differ
    // only by their number.
    now.milliseconds = 100;
    AlarmStarts();
    for (int number : {1, 2, 3}) {
        Show(Mark(number));
        platform::ReleaseSemaphore(kernel().h_ShowImageAckSemaphore, 1);
        ASSERT_EQ(platform::WaitOne(kernel().h_ShowImageDoneSemaphore, 5000), 0u);
        if (number == 1) {
            AlarmEnds();
        } else if (number == 2) {
            // Picture 2 was the first alarm's after-picture, so the state is 0 again and a new
            // file opens with the same time.
            AlarmStarts();  // again, in the same second
        }
    }
    AlarmEnds();
    Offer(4);
    EXPECT_EQ(PictureMarks(AlarmFile(start, 0)), (std::vector<int>{1, 2}));
    // At one picture a second, 2 comes before the second alarm and so opens its file; 4 is its
    // after-picture.
    EXPECT_EQ(PictureMarks(AlarmFile(start, 1)), (std::vector<int>{2, 3, 4}));
}

TEST_F(AlarmRecordingThreaded, The6001stPictureGoesIntoANewCompleteFile) {
    kernel().f_LastFrameRate = 25.0f;
    const SystemTime first = now;
    AlarmStarts();
    for (int i = 0; i < 6000; ++i) {
        Offer(i % 200);
    }
    // The 6001st picture, 222, opens the second file at this time.
    const SystemTime second = now;
    Offer(222);
    AlarmEnds();
    Offer(223);
    RecordFile a, b;
    ASSERT_TRUE(a.Open(AlarmFile(first)).ok());
    ASSERT_TRUE(b.Open(AlarmFile(second)).ok());
    EXPECT_EQ(a.index().frames.size(), 6000u);
    EXPECT_TRUE(a.index().Sound());
    EXPECT_EQ(PictureMarks(AlarmFile(second)), (std::vector<int>{222, 223}));
    EXPECT_TRUE(b.index().Sound());
    // The new file's picture numbers start again at 0, and both files carry the sound flag.
    EXPECT_EQ(b.index().frames[0].record.index, 0u);
}

TEST_F(AlarmRecordingThreaded, TooLittleSpaceOrNoAnswerFromTheDiskOpensNoFile) {
    struct Case {
        std::optional<std::uint64_t> freeBytes;
        std::uint32_t message;
    } cases[] = {
        {(std::uint64_t{30} << 20) - 1, 4068},
        {std::nullopt, 4018},
    };
    for (const auto& c : cases) {
        // One byte under 30 MiB of free space, or no answer from the disk at all.
        freeBytes = c.freeBytes;
        AlarmStarts();
        Offer(1);
        // State 5: no file could be opened.
        EXPECT_EQ(kernel().b_AlarmRecordState.load(), 5);
        Offer(2);  // nothing more is tried while the alarm lasts
        AlarmEnds();
        EXPECT_EQ(kernel().b_AlarmRecordState.load(), 0);
        Offer(3);
        ASSERT_FALSE(Notices().empty());
        EXPECT_EQ(Notices().back(), c.message);
    }
    // One notice per case, and no record file was ever made.
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_FALSE(NewestRecordFile(kernel().s_RecordPath.Get()));
}

TEST_F(AlarmRecordingThreaded, TheRecordButtonStopsTheAlarmRecording) {
    const SystemTime start = now;
    AlarmStarts();
    Offer(1);
    // The button during an alarm moves the state to 3; the next picture ends the recording without
    // writing it and clears f_AlarmRecording.
    capture.OnRecordButton();
    EXPECT_EQ(kernel().b_AlarmRecordState.load(), 3);
    Offer(2);
    EXPECT_EQ(kernel().b_AlarmRecordState.load(), 0);
    EXPECT_EQ(kernel().f_AlarmRecording.load(), 0u);
    EXPECT_EQ(PictureMarks(AlarmFile(start)), (std::vector<int>{1}));
    capture.OnRecordButton();  // now a manual recording
    EXPECT_TRUE(capture.ManualRecording());
}

TEST_F(AlarmRecordingThreaded, AFullDiskStopsTheRecordingWithAMessageAndAReadableFile) {
    const SystemTime start = now;
    {
        // Room for three of the 1000-byte pictures but not a fourth; the limit ends with this
        // scope.
        test::FileSizeLimit limit(80 + 3 * 1080 + 100);
        AlarmStarts();
        for (int i = 1; i <= 5; ++i) {
            Offer(i, 1000);
        }
    }
    // State 5 and notice 4068, as for too little space, and what was written still opens with its
    // sound flag.
    EXPECT_EQ(kernel().b_AlarmRecordState.load(), 5);
    EXPECT_EQ(Notices(), std::vector<std::uint32_t>{4068});
    EXPECT_EQ(PictureMarks(AlarmFile(start)), (std::vector<int>{1, 2, 3}));
    RecordFile file;
    ASSERT_TRUE(file.Open(AlarmFile(start)).ok());
    EXPECT_TRUE(file.index().Sound());
}

}  // namespace
}  // namespace travik::capture

namespace travik::capture {
namespace {

TEST_F(AlarmRecordingThreaded, ALateAlarmOverLeavesANewerRecordingRunning) {
    kernel().f_LastFrameRate = 25.0f;
    kernel().dw_AlarmRecordSerial = 1;
    AlarmStarts();
    Offer(1);
    // wParam names the serial; this message ends recording 1.
    capture.OnWindowMessage(kMsgAlarmOver, 1, 2);  // ends recording 1
    EXPECT_EQ(kernel().f_AlarmRecording.load(), 0u);
    Offer(2);
    kernel().dw_AlarmRecordSerial = 2;  // the next alarm
    AlarmStarts();
    Offer(3);
    // A second post for recording 1, queued before recording 2 began.
    capture.OnWindowMessage(kMsgAlarmOver, 1, 2);
    // The stale post names serial 1 while serial 2 records, so nothing changes.
    EXPECT_EQ(kernel().f_AlarmRecording.load(), 1u);
    EXPECT_EQ(kernel().b_AlarmRecordState.load(), 1);
    // The message naming the current serial ends it.
    capture.OnWindowMessage(kMsgAlarmOver, 2, 2);
    EXPECT_EQ(kernel().f_AlarmRecording.load(), 0u);
}

}  // namespace
}  // namespace travik::capture
