/*
 * Owns a descriptor so that it closes once, and loops pread or pwrite from a moving offset until
 * the whole span has moved, retrying EINTR.
 */
#include "capture/file_descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace travik::capture {

int FileDescriptor::Close() {
    if (fd_ < 0) {
        return 0;
    }
    // The descriptor is marked closed before the call, so a later Close or the destructor returns
    // 0 and never closes a reused number.
    const int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
}

bool ReadAt(int fd, std::uint64_t offset, Bytes out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A zero read means the file ended; clearing errno lets callers tell this from a real
            // error.
            if (n == 0) {
                errno = 0;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAt(int fd, std::uint64_t offset, ConstBytes data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A pwrite that moves nothing sets no errno, so ENOSPC is reported and
            // MessageForWriteError gives the low-space message.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t FileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

}  // namespace travik::capture
