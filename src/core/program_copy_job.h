// The program copy on a worker of its own, for the "Copy Program" dialog:
// started once, cancellable, its progress and its end reported from the
// worker (the callbacks must not wait for the window thread).
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "core/program_copy.h"
#include "platform/sync.h"

namespace travik {

class ProgramCopyJob {
  public:
    using Progress = std::function<void(int percent)>;
    using Finished = std::function<void(const ProgramCopyResult& result)>;

    ProgramCopyJob() = default;
    // Cancels a copy still running and waits for it.
    ~ProgramCopyJob();
    ProgramCopyJob(const ProgramCopyJob&) = delete;
    ProgramCopyJob& operator=(const ProgramCopyJob&) = delete;

    // Starts copying; false when a copy already runs or no worker can be made.
    bool Start(std::string sourceDirectory, std::string destination, Progress progress,
               Finished finished);
    // Stops the copy before its next file and waits for the worker; `finished`
    // has then been called with Cancelled (or the result, if it was done).
    void Cancel();
    // True while the worker runs.
    bool Running() const;

  private:
    std::atomic<platform::Handle> worker_{platform::kNoHandle};
};

}  // namespace travik
