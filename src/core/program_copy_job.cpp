/*
 * Runs CopyProgram on one worker thread whose handle is kept in worker_. Start refuses while that
 * worker runs. Cancel issues the thread's stop request, which the copy polls before each file, and
 * the worker reports progress and its result through the caller's callbacks.
 */
#include "core/program_copy_job.h"

namespace travik {

ProgramCopyJob::~ProgramCopyJob() {
    Cancel();
}

bool ProgramCopyJob::Start(std::string sourceDirectory, std::string destination, Progress progress,
                           Finished finished) {
    if (Running()) {
        return false;
    }
    // A worker that ended on its own still holds its handle.
    platform::CloseAndClear(worker_);
    // Everything the worker needs is moved into the lambda, so it does not depend on the caller's
    // arguments after Start returns.
    auto body = [source = std::move(sourceDirectory), target = std::move(destination),
                 progress = std::move(progress), finished = std::move(finished)] {
        ProgramCopyCallbacks callbacks;
        callbacks.progress = progress;
        // The copy is cancelled through the worker's own stop request.
        callbacks.cancelled = [] { return platform::StopRequestedForThisThread(); };
        const ProgramCopyResult result = CopyProgram(source, target, callbacks);
        if (finished) {
            finished(result);
        }
        // The thread's exit code is the copy's status as a number.
        return static_cast<std::uint32_t>(result.status);
    };
    return platform::CreateThreadInto(worker_, std::move(body), 0, "ProgramCopy");
}

void ProgramCopyJob::Cancel() {
    platform::StopThread(worker_, 0);
}

bool ProgramCopyJob::Running() const {
    const platform::Handle worker = worker_.load();
    // A handle that is still set but whose thread has ended counts as not running; Start closes
    // such a handle before it starts again.
    return worker != platform::kNoHandle && platform::ThreadRunning(worker);
}

}  // namespace travik
