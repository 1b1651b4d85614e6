#include "core/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace travik {

FileBytes ReadFileBytes(const std::string& path, unsigned createMode) {
    FileBytes file;
    const int flags = createMode != 0 ? O_RDWR | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(createMode));
    if (fd < 0) {
        return file;
    }
    std::array<std::uint8_t, 64 * 1024> chunk;
    file.status = FileBytes::Status::Read;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            file.status = FileBytes::Status::ReadError;
            file.bytes.clear();
            break;
        }
        if (n == 0) {
            break;
        }
        file.bytes.insert(file.bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    ::close(fd);
    return file;
}

}  // namespace travik
