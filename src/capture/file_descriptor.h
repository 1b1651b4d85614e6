// An owned POSIX file descriptor, and whole reads and writes at an offset
// that carry on after short transfers and interrupted calls.
#pragma once

#include <cstdint>
#include <utility>

#include "core/bytes.h"

namespace travik::capture {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // 0, or the errno of a failing close (a write-back error shows here).
    int Close();

  private:
    int fd_ = -1;
};

// Reads exactly out.size() bytes at `offset`; false on an error or when the
// file ends first (errno is then 0).
bool ReadAt(int fd, std::uint64_t offset, Bytes out);
// Writes all of `data` at `offset`; false with errno set on a failure.
bool WriteAt(int fd, std::uint64_t offset, ConstBytes data);
// The file's size, or -1.
std::int64_t FileSize(int fd);

}  // namespace travik::capture
