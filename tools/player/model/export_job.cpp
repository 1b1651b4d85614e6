/*
 * Runs one export at a time on a jthread and shares its progress and result with the GUI thread
 * under lock_. Ring and Take keep at most one doorbell call unanswered.
 */
#include "export_job.h"

namespace travik::player {

ExportJob::ExportJob(Doorbell doorbell) : doorbell_(std::move(doorbell)) {}

ExportJob::~ExportJob() {
    Cancel();
}

bool ExportJob::Start(exporting::ExportRequest request) {
    {
        std::lock_guard guard(lock_);
        if (running_) {
            return false;
        }
        running_ = true;
        rung_ = false;
        progress_ = {};
        result_.reset();
    }
    // The previous worker has already cleared running_ and at most still rings; it is joined
    // before its jthread is replaced.
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::jthread([this, request = std::move(request)](std::stop_token stop) {
        exporting::ExportResult result = exporting::RunExport(
            request,
            [this](const exporting::ExportProgress& p) {
                {
                    std::lock_guard guard(lock_);
                    progress_ = p;
                }
                Ring();
            },
            stop);
        {
            std::lock_guard guard(lock_);
            result_ = std::move(result);
            running_ = false;
        }
        Ring();
    });
    return true;
}

void ExportJob::Cancel() {
    thread_.request_stop();
}

void ExportJob::Ring() {
    {
        std::lock_guard guard(lock_);
        // News that comes while a ring is unanswered only updates the fields; Take clears rung_,
        // so the next news rings again.
        if (rung_) {
            return;
        }
        rung_ = true;
    }
    doorbell_();
}

ExportJob::News ExportJob::Take() {
    std::lock_guard guard(lock_);
    rung_ = false;
    return {progress_, result_};
}

}  // namespace travik::player
