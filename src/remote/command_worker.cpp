/*
 * Runs posted jobs one at a time, in posting order, on one thread of its own. Posters append an
 * Entry to queue_ under lock_ and set the auto-reset wake_ event. Run pops the front entry,
 * records it in running_ and runningKey_, and runs it outside the lock; when the queue is empty it
 * signals idle_ and sleeps on wake_. Keyed posts can replace or merge with a waiting entry, and a
 * full queue evicts the oldest kStale entry first.
 */
#include "remote/command_worker.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/messages.h"
#include "platform/trace.h"

namespace travik::remote {
namespace {

constexpr std::size_t kWorkerStack = 256 * 1024;
// The worker whose thread this is (OnWorkerThread).
thread_local const CommandWorker* t_current = nullptr;

}  // namespace

CommandWorker::CommandWorker() : wake_(platform::CreateAutoEvent()) {}

CommandWorker::~CommandWorker() {
    // Passing 0 means the destructor does not wait for a running job before its waits are unwound.
    Stop(0);
    platform::CloseHandle(wake_);
}

bool CommandWorker::Start() {
    // A second Start while the thread exists creates no second thread and reports success.
    if (thread_.load() != platform::kNoHandle) {
        return true;
    }
    thread_ = platform::CreateThread([this] { return Run(); }, kWorkerStack, "Command");
    return thread_.load() != platform::kNoHandle;
}

void CommandWorker::Stop(std::uint32_t waitMs) {
    {
        std::lock_guard guard(lock_);
        // Clearing first means the body finds the queue empty on its next pass and goes back to
        // the wait that the stop request unwinds.
        queue_.clear();
    }
    platform::SetEvent(wake_);
    // The body ends once the queue is empty and it is asked to stop; the
    // stop request also unwinds a running job's socket waits.
    platform::StopThread(thread_, waitMs);
    std::lock_guard guard(lock_);
    // Reset here as well because the body may be stopped mid-job without reaching its own idle
    // branch; the notify releases WaitIdle callers.
    running_ = false;
    runningKey_ = kNoKey;
    idle_.notify_all();
}

bool CommandWorker::MakeRoom() {
    if (queue_.size() < kQueueCapacity) {
        return true;
    }
    // The deque keeps posting order, so the first kStale match is the oldest stale job.
    const auto stale = std::ranges::find(queue_, Drop::kStale, &Entry::drop);
    if (stale == queue_.end()) {
        return false;
    }
    queue_.erase(stale);
    return true;
}

bool CommandWorker::Append(Entry entry) {
    {
        std::lock_guard guard(lock_);
        if (!MakeRoom()) {
            TRACE("CommandWorker : queue full, a command was refused\n");
            return false;
        }
        queue_.push_back(std::move(entry));
    }
    // Set after the lock is released; the auto-reset event stays set until the worker waits, so a
    // post made while it runs a job is not missed.
    platform::SetEvent(wake_);
    return true;
}

bool CommandWorker::Post(Job job, std::uint32_t key, Drop drop) {
    return Append({key, std::move(job), drop});
}

bool CommandWorker::PostLatest(std::uint32_t key, Job job) {
    if (key != kNoKey) {
        std::lock_guard guard(lock_);
        if (auto it = std::ranges::find(queue_, key, &Entry::key); it != queue_.end()) {
            // Only the job is swapped: the entry keeps its place and its drop mode. A running job
            // of the same key is not in the queue, so the new one is appended behind it.
            it->job = std::move(job);
            return true;
        }
    }
    return Append({key, std::move(job), Drop::kNever});
}

bool CommandWorker::PostMerged(std::uint32_t key, Job job, Drop drop) {
    if (key != kNoKey) {
        std::lock_guard guard(lock_);
        if (std::ranges::find(queue_, key, &Entry::key) != queue_.end()) {
            return false;
        }
    }
    return Append({key, std::move(job), drop});
}

void CommandWorker::Cancel(std::uint32_t key) {
    std::lock_guard guard(lock_);
    std::erase_if(queue_, [key](const Entry& e) { return e.key == key; });
    // Removing the last waiting jobs can make the worker idle without Run passing its idle branch,
    // so waiters are woken here.
    if (queue_.empty() && !running_) {
        idle_.notify_all();
    }
}

std::size_t CommandWorker::Pending() const {
    std::lock_guard guard(lock_);
    return queue_.size() + (running_ ? 1 : 0);
}

std::uint32_t CommandWorker::RunningKey() const {
    std::lock_guard guard(lock_);
    return running_ ? runningKey_ : kNoKey;
}

bool CommandWorker::WaitIdle(std::uint32_t milliseconds) const {
    std::unique_lock guard(lock_);
    return idle_.wait_for(guard, std::chrono::milliseconds(milliseconds),
                          [this] { return queue_.empty() && !running_; });
}

bool CommandWorker::OnWorkerThread() const {
    return t_current == this;
}

std::uint32_t CommandWorker::Run() {
    t_current = this;
    // A failed command's box must not hold the commands behind it.
    ScopedNoticeBoxes notices;
    for (;;) {
        // A default Entry has an empty job, which is how the loop tells "queue was empty" from
        // "got work".
        Entry entry;
        {
            std::lock_guard guard(lock_);
            if (queue_.empty()) {
                running_ = false;
                runningKey_ = kNoKey;
                idle_.notify_all();
            } else {
                entry = std::move(queue_.front());
                queue_.pop_front();
                running_ = true;
                runningKey_ = entry.key;
            }
        }
        if (!entry.job) {
            // Woken by a post, or by the stop request, which unwinds here.
            platform::WaitOne(wake_, platform::kInfinite);
            platform::ThrowIfStopRequested();
            continue;
        }
        // Only std::exception is caught; anything else thrown by a job or the stop check leaves
        // Run, the loop's only way out.
        try {
            entry.job();
        } catch (const std::exception& e) {
            // A failed command ends its job, not the connection's worker.
            TRACE("CommandWorker : a job failed: %s\n", e.what());
        }
    }
}

}  // namespace travik::remote
