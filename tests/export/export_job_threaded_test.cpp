// The player's export job between its thread and the window: the doorbell
// rings at most once until the news is taken, the result arrives last, a
// cancel ends the export, and a job destroyed while it runs stops and joins.
#include "model/export_job.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>

#include "export_fixture.h"

namespace travik::player {
namespace {

using exporting::testing::At;
using exporting::testing::Steady;
using exporting::testing::WriteRecording;

// The window's side: counts the rings and wakes whoever waits for one.
class Window {
  public:
    void Ring() {
        std::lock_guard guard(lock_);
        ++rings_;
        ringing_ = true;
        wake_.notify_all();
    }
    // Waits for a ring (at most `ms`); false on time-out.
    bool WaitForRing(int ms) {
        std::unique_lock guard(lock_);
        const bool rang =
            wake_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return ringing_; });
        ringing_ = false;
        return rang;
    }
    int rings() {
        std::lock_guard guard(lock_);
        return rings_;
    }

  private:
    std::mutex lock_;
    std::condition_variable wake_;
    int rings_ = 0;
    bool ringing_ = false;
};

exporting::ExportRequest Request(const std::string& source, const std::string& output) {
    exporting::ExportRequest request;
    request.sources = {{source}};
    request.output = output;
    return request;
}

TEST(ExportJob, RingsOncePerTakeAndDeliversTheResultLast) {
    test::TempDir dir;
    const auto rec = WriteRecording(dir.File("r.vsr"), Steady(40, 0, At(5, 0, 0)));
    Window window;
    ExportJob job([&] { window.Ring(); });
    ASSERT_TRUE(job.Start(Request(rec.path, dir.File("r.mkv"))));
    EXPECT_FALSE(job.Start(Request(rec.path, dir.File("again.mkv"))));  // one at a time
    int takes = 0;
    std::optional<exporting::ExportResult> result;
    std::size_t lastPicture = 0;
    for (int i = 0; i < 10'000 && !result; ++i) {
        ASSERT_TRUE(window.WaitForRing(10'000));
        // A ring that was not answered is not repeated.
        EXPECT_LE(window.rings(), takes + 1);
        const ExportJob::News news = job.Take();
        ++takes;
        EXPECT_GE(news.progress.picture, lastPicture);
        lastPicture = news.progress.picture;
        result = news.result;
    }
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok()) << result->message;
    EXPECT_EQ(result->manifest.pictures, 40u);
    // Another export once the first has ended.
    EXPECT_TRUE(job.Start(Request(rec.path, dir.File("second.mkv"))));
}

TEST(ExportJob, CancelEndsTheExportAndDestroyingTheJobStopsIt) {
    test::TempDir dir;
    const auto rec = WriteRecording(dir.File("r.vsr"), Steady(200, 0, At(5, 0, 0)));
    {
        Window window;
        ExportJob job([&] { window.Ring(); });
        ASSERT_TRUE(job.Start(Request(rec.path, dir.File("a.mkv"))));
        job.Cancel();
        std::optional<exporting::ExportResult> result;
        for (int i = 0; i < 10'000 && !result && window.WaitForRing(10'000); ++i) {
            result = job.Take().result;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, exporting::ExportStatus::kCancelled);
    }
    {
        Window window;
        ExportJob job([&] { window.Ring(); });
        ASSERT_TRUE(job.Start(Request(rec.path, dir.File("b.mkv"))));
        ASSERT_TRUE(window.WaitForRing(10'000));
    }  // destroyed while it runs: stops, joins, leaves nothing
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.mkv")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace travik::player
