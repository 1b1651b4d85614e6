// A worker that brings record files to the disk for the threads that write
// them: started write-back and the flush of a closing file can block for
// seconds on a slow or failing disk, and the threads that record pictures
// must hand the next picture on meanwhile.
//
// Jobs run one at a time in the order they were handed over, so a file's
// write-back always comes before its close. A closing file stays open, and
// locked, until its flush is done; whoever opens that file again waits for it
// (WaitUntilClosed) rather than finding it held by "another writer".
//
// The queue is bounded: a write-back is only a head start for the closing
// flush, so one that finds the queue full is dropped; a close is never
// dropped (its result must be shown) and waits for room instead, which only
// happens when the disk has not finished that many files' flushes.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "capture/file_descriptor.h"

namespace travik::capture {

class RecordFlusher {
  public:
    static constexpr std::size_t kDefaultCapacity = 16;

    explicit RecordFlusher(std::size_t capacity = kDefaultCapacity);
    // Stop().
    ~RecordFlusher();
    RecordFlusher(const RecordFlusher&) = delete;
    RecordFlusher& operator=(const RecordFlusher&) = delete;

    // Starts write-back of the first `head` bytes of `fd` (a header rewritten
    // in place) and of [from, from + length); `fd` is a descriptor of its
    // own, closed after. False, with `fd` closed, when the queue is full or
    // the flusher has stopped.
    bool StartWriteBack(FileDescriptor fd, off_t head, off_t from, off_t length);

    // Called on the flusher thread with the errno of a close that failed.
    using CloseFailed = std::function<void(int error)>;
    // Flushes `fd` (fdatasync), closes it and reports a failure of either to
    // `failed` (may be empty). `path` names the file for WaitUntilClosed.
    // After Stop the close runs on the caller's thread.
    void Close(FileDescriptor fd, std::string path, CloseFailed failed);

    // Returns once no close of `path` handed over so far is outstanding.
    void WaitUntilClosed(const std::string& path);
    // Returns once every job handed over so far is done.
    void Drain();
    // Runs what is queued, then ends the thread. Idempotent.
    void Stop();

  private:
    struct Job {
        FileDescriptor fd;
        off_t head = 0;
        off_t from = 0;
        off_t length = 0;
        bool close = false;
        std::string path;
        CloseFailed failed;
    };

    void Run();
    static void Execute(Job& job);
    bool ClosePendingLocked(const std::string& path) const;

    const std::size_t capacity_;
    std::mutex lock_;
    std::condition_variable changed_;
    // Guarded by lock_.
    std::deque<Job> queue_;
    std::string running_;  // the path of the close being run, empty when none
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace travik::capture
