// The manual recording with its files flushed on the flusher's thread: a disk
// that takes its time holds up no picture, a flush that fails is shown once,
// and every picture lands in its file in order across file changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "capture/capture_fixture.h"
#include "capture/manual_recording.h"
#include "capture/record_flusher.h"
#include "capture/record_names.h"
#include "platform/clock.h"

namespace travik::capture {
namespace {

using testing::Mark;

// A disk whose flush or write-back does not return until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    int entered = 0;  // calls that reached the disk
    int error = 0;    // errno of a failing flush, 0 for success

    int Pass() {
        std::unique_lock guard(lock);
        ++entered;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
        if (error != 0) {
            errno = error;
            return -1;
        }
        return 0;
    }
    void Set(bool isOpen) {
        std::lock_guard guard(lock);
        open = isOpen;
        changed.notify_all();
    }
    void Fail(int errorNumber) {
        std::lock_guard guard(lock);
        error = errorNumber;
    }
    bool WaitEntered(int count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return entered >= count; });
    }
    int Entered() {
        std::lock_guard guard(lock);
        return entered;
    }
};

Gate g_flushGate;
Gate g_writeBackGate;
int GatedFlush(int) {
    return g_flushGate.Pass();
}
int GatedWriteBack(int, off_t, off_t) {
    return g_writeBackGate.Pass();
}

// Opens both gates when it goes, before a future waiting on them: a failed
// assertion must not leave the test hanging.
struct OpenGatesOnExit {
    ~OpenGatesOnExit() {
        g_flushGate.Set(true);
        g_writeBackGate.Set(true);
    }
};

class RecordFlusherThreaded : public testing::CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        for (Gate* gate : {&g_flushGate, &g_writeBackGate}) {
            std::lock_guard guard(gate->lock);
            gate->open = true;
            gate->entered = 0;
            gate->error = 0;
        }
        SetRecordFlushFunction(GatedFlush);
        SetRecordWriteBackFunction(GatedWriteBack);
    }
    void TearDown() override {
        g_flushGate.Set(true);
        g_writeBackGate.Set(true);
        flusher.Drain();
        SetRecordFlushFunction(nullptr);
        SetRecordWriteBackFunction(nullptr);
        CaptureTest::TearDown();
    }

    // A recording of at most three pictures a file whose shown messages
    // land in `shown`.
    std::unique_ptr<ManualRecording> Recording() {
        return std::make_unique<ManualRecording>(
            Options().diskSpace, &flusher,
            [this](std::uint32_t message) {
                std::lock_guard guard(shownLock);
                shown.push_back(message);
            },
            3);
    }
    std::vector<std::uint32_t> Shown() {
        std::lock_guard guard(shownLock);
        return shown;
    }
    // Records into a new folder of that name.
    void UseFolder(const std::string& name) {
        ASSERT_EQ(::mkdir((dir.path() + name).c_str(), 0700), 0);
        kernel().s_RecordPath = dir.path() + name;
    }
    std::string File(unsigned n) {
        return NumberedName(ManualRecordName(kernel().s_RecordPath.Get(), now), n);
    }
    static ManualRecording::AppendResult Append(ManualRecording& recording, int number,
                                                std::uint32_t& message) {
        const auto jpeg = Mark(number);
        return recording.Append(jpeg, 2, 1, 1, message);
    }

    RecordFlusher flusher;
    std::mutex shownLock;
    std::vector<std::uint32_t> shown;
};

TEST_F(RecordFlusherThreaded, ADiskThatHangsHoldsUpNoPictureAndEveryPictureLandsInOrder) {
    struct Case {
        const char* name;
        Gate* gate;
        // Before which picture write-back becomes due.
        int writeBackBefore;
    } cases[] = {
        {"the full file's flush hangs", &g_flushGate, 0},
        {"started write-back hangs", &g_writeBackGate, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFolder(c.writeBackBefore == 0 ? "flush" : "write-back");
        auto recording = Recording();
        ASSERT_EQ(recording->Start(), ManualRecording::StartResult::kStarted);
        c.gate->Set(false);
        // Eight pictures make three files; the presentation's side runs on a
        // thread of its own so that a hand-over that waits shows up as a
        // failure instead of a hung test.
        auto presented = std::async(std::launch::async, [&] {
            std::vector<ManualRecording::AppendResult> results;
            std::uint32_t message = 0;
            for (int i = 1; i <= 8; ++i) {
                if (i == c.writeBackBefore) {
                    platform::AdvanceTickCount(kWriteBackIntervalMs);
                }
                results.push_back(Append(*recording, i, message));
            }
            return results;
        });
        OpenGatesOnExit openGates;
        ASSERT_TRUE(c.gate->WaitEntered(1));
        ASSERT_EQ(presented.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(c.gate->Entered(), 1) << "the disk is still busy with the first job";
        for (const auto result : presented.get()) {
            EXPECT_EQ(result, ManualRecording::AppendResult::kWritten);
        }
        c.gate->Set(true);
        EXPECT_EQ(recording->Stop(), 0u);
        recording.reset();  // waits for the flushes handed over
        EXPECT_EQ(PictureMarks(File(0)), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(PictureMarks(File(1)), (std::vector<int>{4, 5, 6}));
        EXPECT_EQ(PictureMarks(File(2)), (std::vector<int>{7, 8}));
        // Closed for good: nothing holds a file's lock any more.
        for (unsigned n = 0; n < 3; ++n) {
            FileDescriptor fd(::open(File(n).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(fd.valid());
            EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0) << n;
        }
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(RecordFlusherThreaded, AFlushThatFailsOnTheFlusherIsShownOnce) {
    struct Case {
        int error;
        std::uint32_t message;
    } cases[] = {{EIO, 4018}, {ENOSPC, 4068}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        UseFolder("running" + std::to_string(c.error));
        g_flushGate.Fail(c.error);
        auto recording = Recording();
        ASSERT_EQ(recording->Start(), ManualRecording::StartResult::kStarted);
        std::uint32_t message = 0;
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(Append(*recording, i, message), ManualRecording::AppendResult::kWritten);
        }
        flusher.Drain();  // the first file's flush has failed by now
        // The running recording stops with the next picture, as for a
        // failing write; the window shows the stop's message.
        EXPECT_EQ(Append(*recording, 5, message), ManualRecording::AppendResult::kStopped);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(recording->Stop(), 0u);
        flusher.Drain();
        EXPECT_TRUE(Shown().empty()) << "shown twice";

        EXPECT_EQ(PictureMarks(File(0)), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(PictureMarks(File(1)), (std::vector<int>{4}));

        // A recording that is not running any more hears of it from the
        // flusher, once.
        UseFolder("stopped" + std::to_string(c.error));
        ASSERT_EQ(recording->Start(), ManualRecording::StartResult::kStarted);
        ASSERT_EQ(Append(*recording, 6, message), ManualRecording::AppendResult::kWritten);
        EXPECT_EQ(recording->Stop(), 0u);
        flusher.Drain();
        EXPECT_EQ(Shown(), std::vector<std::uint32_t>{c.message});
        g_flushGate.Fail(0);
        recording.reset();
        EXPECT_EQ(Shown(), std::vector<std::uint32_t>{c.message});
        EXPECT_EQ(PictureMarks(File(0)), (std::vector<int>{6}));
        std::lock_guard guard(shownLock);
        shown.clear();
    }
}

TEST_F(RecordFlusherThreaded, ASuspendedFileStillBeingFlushedIsContinuedNotReplaced) {
    auto recording = Recording();
    ASSERT_EQ(recording->Start(), ManualRecording::StartResult::kStarted);
    std::uint32_t message = 0;
    ASSERT_EQ(Append(*recording, 1, message), ManualRecording::AppendResult::kWritten);
    g_flushGate.Set(false);
    EXPECT_EQ(recording->Suspend(), 0u);  // the re-login's pipeline reset
    ASSERT_TRUE(g_flushGate.WaitEntered(1));
    // The next picture waits for the file rather than taking the still
    // locked file for another writer's and starting a numbered one.
    auto resumed = std::async(std::launch::async, [&] { return Append(*recording, 2, message); });
    // Not done while the disk holds the file: a picture that did not wait
    // would be in a new file by now.
    EXPECT_EQ(resumed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    g_flushGate.Set(true);
    ASSERT_EQ(resumed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(resumed.get(), ManualRecording::AppendResult::kWritten);
    EXPECT_EQ(recording->Stop(), 0u);
    recording.reset();
    EXPECT_EQ(PictureMarks(File(0)), (std::vector<int>{1, 2}));
    EXPECT_NE(::access(File(1).c_str(), F_OK), 0);
}

TEST_F(RecordFlusherThreaded, AStopRunsEveryCloseHandedOverAndLaterClosesRunInPlace) {
    g_flushGate.Set(false);
    std::vector<std::string> paths;
    for (int n = 0; n < 3; ++n) {
        paths.push_back(dir.path() + "rec/f" + std::to_string(n) + ".vsr");
        RecordFileWriter writer(paths.back(), "127.0.0.1");
        ASSERT_TRUE(writer.OpenNew(0));
        const auto jpeg = Mark(n);
        ASSERT_TRUE(writer.WriteFrame(jpeg, 2, 1, 1, 1000, now));
        EXPECT_TRUE(writer.HandOverClose(flusher, nullptr));
        EXPECT_FALSE(writer.isOpen());
    }
    ASSERT_TRUE(g_flushGate.WaitEntered(1));
    auto stopped = std::async(std::launch::async, [&] { flusher.Stop(); });
    OpenGatesOnExit openGates;
    g_flushGate.Set(true);
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(g_flushGate.Entered(), 3);
    // After the stop a close is flushed by the caller, its failure reported.
    g_flushGate.Fail(EIO);
    RecordFileWriter late(dir.path() + "rec/late.vsr", "127.0.0.1");
    ASSERT_TRUE(late.OpenNew(0));
    int failedWith = 0;
    EXPECT_TRUE(late.HandOverClose(flusher, [&](int error) { failedWith = error; }));
    EXPECT_EQ(failedWith, EIO);
    paths.push_back(late.path());
    for (const auto& path : paths) {
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0) << path;
    }
    EXPECT_EQ(PictureMarks(paths[2]), (std::vector<int>{2}));
}

}  // namespace
}  // namespace travik::capture
