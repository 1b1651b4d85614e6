// An export running on a thread of its own, for the player's export dialog.
// The worker keeps its latest progress here and rings a doorbell (a call
// that must not block, e.g. a queued call into the GUI thread) when there
// is news and no earlier ring is still unanswered; the window then takes
// the news. Destroying the job stops the export and waits for its thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "exporter.h"

namespace travik::player {

class ExportJob {
  public:
    using Doorbell = std::function<void()>;

    // `doorbell` is called on the export's thread.
    explicit ExportJob(Doorbell doorbell);
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Starts an export; false while one runs.
    bool Start(exporting::ExportRequest request);
    // Asks the running export to stop; it ends with kCancelled soon after.
    void Cancel();

    struct News {
        exporting::ExportProgress progress;
        std::optional<exporting::ExportResult> result;  // once it ended
    };
    // The latest progress and, at the end, the result. GUI thread.
    News Take();

  private:
    void Ring();

    Doorbell doorbell_;
    std::mutex lock_;
    // Guarded by lock_:
    exporting::ExportProgress progress_;
    std::optional<exporting::ExportResult> result_;
    bool rung_ = false;  // a ring is waiting for Take
    bool running_ = false;

    std::jthread thread_;  // last: joined before the fields above go
};

}  // namespace travik::player
