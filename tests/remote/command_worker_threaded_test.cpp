// The connection's command worker: order, merged repeats, replaced wanted
// states, dropped released keys, and a stop that drops what waits.
#include "remote/command_worker.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/sync.h"

namespace travik::remote {
namespace {

class CommandWorkerThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        release = platform::CreateAutoEvent();
        ASSERT_TRUE(worker.Start());
    }
    void TearDown() override {
        worker.Stop(1000);
        platform::CloseHandle(release);
    }
    // Holds the worker until release is set, as a command on a slow link.
    void Hold() {
        worker.Post([this] { platform::WaitOne(release, 10000); });
    }
    CommandWorker::Job Record(int value) {
        return [this, value] {
            std::lock_guard guard(lock);
            ran.push_back(value);
        };
    }
    std::vector<int> Ran() {
        std::lock_guard guard(lock);
        return ran;
    }
    CommandWorker worker;
    platform::Handle release = platform::kNoHandle;
    std::mutex lock;
    std::vector<int> ran;
};

TEST_F(CommandWorkerThreaded, JobsRunInOrderAndKeyedOnesMergeOrGiveWay) {
    Hold();
    worker.Post(Record(1));
    EXPECT_TRUE(worker.PostMerged(7, Record(2)));   // a held key
    EXPECT_FALSE(worker.PostMerged(7, Record(3)));  // its repeat merges
    worker.PostLatest(9, Record(4));                // a wanted state
    worker.PostLatest(9, Record(5));                // replaces it in its place
    worker.Post(Record(6));
    EXPECT_EQ(worker.Pending(), 5u);
    platform::SetEvent(release);
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2, 5, 6}));
}

TEST_F(CommandWorkerThreaded, AReleasedKeySendsNothingMoreButItsRunningSendEnds) {
    platform::Handle started = platform::CreateAutoEvent();
    worker.Post(
        [&] {
            platform::SetEvent(started);
            platform::WaitOne(release, 10000);
            std::lock_guard guard(lock);
            ran.push_back(1);
        },
        7);
    ASSERT_EQ(platform::WaitOne(started, 5000), 0u);
    EXPECT_EQ(worker.RunningKey(), 7u);
    EXPECT_TRUE(worker.PostMerged(7, Record(2)));  // a repeat while one is in flight
    worker.Post(Record(3));
    worker.Cancel(7);  // the key is let go
    platform::SetEvent(release);
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(Ran(), (std::vector<int>{1, 3}));
    platform::CloseHandle(started);
}

TEST_F(CommandWorkerThreaded, StopDropsTheQueueAndUnwindsTheRunningJob) {
    platform::Handle started = platform::CreateAutoEvent();
    worker.Post([&] {
        platform::SetEvent(started);
        platform::WaitOne(release, platform::kInfinite);  // never set
    });
    worker.Post(Record(1));
    ASSERT_EQ(platform::WaitOne(started, 5000), 0u);
    worker.Stop(10);
    EXPECT_EQ(worker.Pending(), 0u);
    EXPECT_TRUE(Ran().empty());
    // Posts after the stop wait for a new start.
    worker.Post(Record(2));
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(Ran(), std::vector<int>{2});
    platform::CloseHandle(started);
}

TEST_F(CommandWorkerThreaded, AFullQueueGivesUpItsOldestStalePressOrRefusesTheNewJob) {
    using Drop = CommandWorker::Drop;
    constexpr int kCap = static_cast<int>(CommandWorker::kQueueCapacity);
    platform::Handle started = platform::CreateAutoEvent();
    worker.Post([&] {
        platform::SetEvent(started);
        platform::WaitOne(release, 10000);
    });
    ASSERT_EQ(platform::WaitOne(started, 5000), 0u);  // running: the queue is empty
    // Two stale presses first, then jobs that must not be lost.
    ASSERT_TRUE(worker.Post(Record(-1), CommandWorker::kNoKey, Drop::kStale));
    ASSERT_TRUE(worker.Post(Record(-2), CommandWorker::kNoKey, Drop::kStale));
    for (int i = 2; i < kCap; ++i) {
        ASSERT_TRUE(worker.Post(Record(i)));
    }
    ASSERT_TRUE(worker.PostLatest(9, Record(1000)));  // full: the oldest press gives way
    EXPECT_TRUE(worker.PostLatest(9, Record(1001)));  // replaces in place, no room needed
    EXPECT_TRUE(worker.Post(Record(2000)));           // -2 gives way
    // Nothing stale is left: a new job of any kind is refused, the poster told.
    EXPECT_FALSE(worker.Post(Record(3000)));
    EXPECT_FALSE(worker.Post(Record(3001), CommandWorker::kNoKey, Drop::kStale));
    EXPECT_FALSE(worker.PostMerged(11, Record(3002)));
    EXPECT_EQ(worker.Pending(), CommandWorker::kQueueCapacity + 1);
    platform::SetEvent(release);
    ASSERT_TRUE(worker.WaitIdle(5000));
    std::vector<int> expected;
    for (int i = 2; i < kCap; ++i) {
        expected.push_back(i);
    }
    expected.push_back(1001);
    expected.push_back(2000);
    EXPECT_EQ(Ran(), expected);
    platform::CloseHandle(started);
}

}  // namespace
}  // namespace travik::remote
