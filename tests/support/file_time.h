// Setting a file's modification (and access) time, for tests of what is
// ordered or dated by a file's last write.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

namespace travik::test {

// Both times to `seconds` since the epoch (UTC); false when the file can't be
// touched.
inline bool SetFileTime(const std::string& path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace travik::test
