/*
 * Runs write-back and the final flush and close of record files on one worker thread, fed by a
 * bounded queue. Write-back is dropped when the queue is full, but a close blocks its caller until
 * there is room. After Stop, closes run on the caller's thread. WaitUntilClosed and Drain wait on
 * the same mutex and condition variable.
 */
#include "capture/record_flusher.h"

#include <cerrno>

#include "capture/record_writer.h"

namespace travik::capture {

RecordFlusher::RecordFlusher(std::size_t capacity)
    : capacity_(capacity > 0 ? capacity : 1), thread_([this] { Run(); }) {}

RecordFlusher::~RecordFlusher() {
    Stop();
}

bool RecordFlusher::StartWriteBack(FileDescriptor fd, off_t head, off_t from, off_t length) {
    std::unique_lock guard(lock_);
    if (stopping_ || queue_.size() >= capacity_) {
        return false;  // fd closes here; the close's flush covers the range
    }
    Job job;
    job.fd = std::move(fd);
    job.head = head;
    job.from = from;
    job.length = length;
    queue_.push_back(std::move(job));
    changed_.notify_all();
    return true;
}

void RecordFlusher::Close(FileDescriptor fd, std::string path, CloseFailed failed) {
    Job job;
    job.fd = std::move(fd);
    job.close = true;
    job.path = std::move(path);
    job.failed = std::move(failed);
    {
        std::unique_lock guard(lock_);
        // A close waits instead of being dropped, because the file's final flush and the release
        // of its lock must still happen.
        changed_.wait(guard, [this] { return stopping_ || queue_.size() < capacity_; });
        if (!stopping_) {
            queue_.push_back(std::move(job));
            changed_.notify_all();
            return;
        }
    }
    // Once stopping, the worker may already have left, so the job runs here.
    Execute(job);
}

bool RecordFlusher::ClosePendingLocked(const std::string& path) const {
    // A close already executing counts as pending, so a reopen waits until its descriptor is
    // closed.
    if (!running_.empty() && running_ == path) {
        return true;
    }
    for (const Job& job : queue_) {
        if (job.close && job.path == path) {
            return true;
        }
    }
    return false;
}

void RecordFlusher::WaitUntilClosed(const std::string& path) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !ClosePendingLocked(path); });
}

void RecordFlusher::Drain() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void RecordFlusher::Stop() {
    {
        std::lock_guard guard(lock_);
        // A second Stop after the join returns at once; the destructor calls Stop again.
        if (stopping_ && !thread_.joinable()) {
            return;
        }
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void RecordFlusher::Run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        // Queued jobs still run after stopping_ is set; the thread leaves only when the queue is
        // empty.
        if (queue_.empty()) {
            return;  // stopping, and everything handed over is done
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        running_ = job.close ? job.path : std::string();
        changed_.notify_all();  // room in the queue
        guard.unlock();
        Execute(job);
        job = Job{};  // the descriptor closes before anyone sees the job done
        guard.lock();
        busy_ = false;
        running_.clear();
        changed_.notify_all();
    }
}

void RecordFlusher::Execute(Job& job) {
    if (!job.close) {
        if (job.head > 0) {
            StartRecordWriteBack(job.fd.get(), 0, job.head);
        }
        if (job.length > 0) {
            StartRecordWriteBack(job.fd.get(), job.from, job.length);
        }
        return;
    }
    int error = 0;
    if (FlushRecordFile(job.fd.get()) != 0) {
        // A flush failing without errno is reported as EIO, so the callback never receives 0.
        error = errno != 0 ? errno : EIO;
    }
    const int closeError = job.fd.Close();  // releases the writer's lock
    if (error == 0) {
        error = closeError;
    }
    // A flush error takes precedence over a close error. The callback runs on the worker thread,
    // or on the caller's thread after Stop.
    if (error != 0 && job.failed) {
        job.failed(error);
    }
}

}  // namespace travik::capture
