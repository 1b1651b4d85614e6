// The command worker of a connection: every command the viewer sends to the
// recorder runs here, in order, so that the window thread posts and returns
// at once. Jobs carry a key when a newer request makes an older one
// pointless (a held key's repeats, a wanted state posted with every frame);
// such a job can be merged or dropped before it starts, never once it runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/sync.h"

namespace travik::remote {

class CommandWorker {
  public:
    using Job = std::function<void()>;
    // A job without a key: never merged, never dropped.
    static constexpr std::uint32_t kNoKey = 0;
    // Jobs that may wait at once. Every keyed request holds at most one place
    // (it merges or replaces), so the queue fills only with single presses
    // and clicks: at a slow link's 300 ms a command, 64 of them are some 20 s
    // of work, and a press that old is no longer what the user wants.
    static constexpr std::size_t kQueueCapacity = 64;
    // What a full queue does with a job posted with kStale: the oldest
    // stale job waiting gives way (the newer press is the one that matters).
    // A full queue without a stale job refuses the new job: the poster is
    // told (false) and never waits.
    enum class Drop { kNever, kStale };

    CommandWorker();
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Starts the thread; false when it can't be created.
    bool Start();
    // Drops the queued jobs and stops the thread: `waitMs` for the running
    // job to end, then its waits are unwound.
    void Stop(std::uint32_t waitMs);

    // Any thread; never waits for a running job.
    // Appended to the queue; false when a full queue refused it.
    bool Post(Job job, std::uint32_t key = kNoKey, Drop drop = Drop::kNever);
    // A queued job of `key` is replaced in its place (the newer wanted state
    // goes out, once); else appended. False when a full queue refused it.
    bool PostLatest(std::uint32_t key, Job job);
    // Appended only when no job of `key` waits in the queue: repeats merge
    // into the one already queued. False when merged or refused.
    bool PostMerged(std::uint32_t key, Job job, Drop drop = Drop::kStale);
    // Drops the queued jobs of `key` (a running one goes on).
    void Cancel(std::uint32_t key);

    // Queued and running jobs.
    std::size_t Pending() const;
    // The key of the running job, kNoKey when none or unkeyed.
    std::uint32_t RunningKey() const;
    // Waits up to `milliseconds` until nothing is queued or running (tests,
    // shutdown); true when idle.
    bool WaitIdle(std::uint32_t milliseconds) const;
    // True on the worker's own thread.
    bool OnWorkerThread() const;

  private:
    struct Entry {
        std::uint32_t key;
        Job job;
        Drop drop = Drop::kNever;
    };
    std::uint32_t Run();
    // With lock_ held: room for one more job, by the capacity rule.
    bool MakeRoom();
    bool Append(Entry entry);

    mutable std::mutex lock_;
    std::deque<Entry> queue_;               // guarded by lock_
    bool running_ = false;                  // guarded by lock_
    std::uint32_t runningKey_ = 0;          // guarded by lock_
    mutable std::condition_variable idle_;  // signalled when queue and job are done
    platform::Handle wake_ = platform::kNoHandle;
    std::atomic<platform::Handle> thread_{platform::kNoHandle};
};

}  // namespace travik::remote
