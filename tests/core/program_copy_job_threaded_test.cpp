/*
 * Runs ProgramCopyJob on its worker thread, copying a temporary source of program files plus a BMP
 * folder of 20 bitmaps. Progress and completion arrive through callbacks on the worker. The tests
 * hand results back through a promise or atomics and bound each wait to ten seconds, so a stuck
 * job fails instead of hanging.
 */
#include "core/program_copy_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "support/fakes.h"

namespace travik {
namespace {

namespace fs = std::filesystem;

class ProgramCopyJobThreaded : public ::testing::Test {
  protected:
    // Each program file holds its own name as its content.
    void SetUp() override {
        for (const char* name : kProgramFiles) {
            test::WriteFile(source.File(name), name);
        }
        fs::create_directory(source.File("BMP"));
        for (int i = 0; i < 20; ++i) {
            test::WriteFile(source.File("BMP/b" + std::to_string(i) + ".bmp"), "BM");
        }
    }
    test::TempDir source, target;
};

TEST_F(ProgramCopyJobThreaded, RunsToTheEndOnItsWorker) {
    ProgramCopyJob job;
    std::promise<ProgramCopyResult> done;
    std::atomic<int> last{0};
    ASSERT_TRUE(job.Start(
        source.path(), target.path(), [&](int p) { last = p; },
        [&](const ProgramCopyResult& r) { done.set_value(r); }));
    auto finished = done.get_future();
    // A job that never finishes fails here instead of blocking.
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const ProgramCopyResult result = finished.get();
    EXPECT_EQ(result.status, ProgramCopyResult::Status::Done);
    // Every file written in SetUp is counted, and progress ends at 100.
    EXPECT_EQ(result.copied, 26u);
    EXPECT_EQ(last.load(), 100);
    job.Cancel();  // after the end: nothing to stop
    EXPECT_FALSE(job.Running());
}

TEST_F(ProgramCopyJobThreaded, CancelStopsBeforeTheNextFile) {
    ProgramCopyJob job;
    std::promise<void> firstFile;
    std::atomic<bool> signalled{false};
    ProgramCopyResult result;
    ASSERT_TRUE(job.Start(
        source.path(), target.path(),
        [&](int) {
            // Only the first progress call blocks, because exchange lets later calls pass straight
            // through.
            if (!signalled.exchange(true)) {
                firstFile.set_value();
                // Hold the worker in its first file until the cancel reaches it.
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                // Spins until the job's stop request reaches this thread, or until ten seconds
                // pass.
                while (!platform::StopRequestedForThisThread() &&
                       std::chrono::steady_clock::now() < limit) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        },
        [&](const ProgramCopyResult& r) { result = r; }));
    // The worker is now inside its first file.
    ASSERT_EQ(firstFile.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(job.Start(source.path(), target.path(), {}, {}));  // one copy at a time
    job.Cancel();  // returns once the worker has ended
    EXPECT_FALSE(job.Running());
    // Read without locking: Cancel has ended the worker, so the completion callback has already
    // written result.
    EXPECT_EQ(result.status, ProgramCopyResult::Status::Cancelled);
    // The file in progress completes, and no later file starts.
    EXPECT_EQ(result.copied, 1u);
}

}  // namespace
}  // namespace travik
