// Whole files as bytes, telling a file that can't be opened from one that
// can't be read to its end (a half-read file is never passed on as whole).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace travik {

struct FileBytes {
    enum class Status { Read, CannotOpen, ReadError };
    Status status = Status::CannotOpen;
    std::vector<std::uint8_t> bytes;  // the whole file when Read
};

// `createMode` other than 0 creates a missing file with that mode (opened for
// reading and writing, as a file that is rewritten later).
FileBytes ReadFileBytes(const std::string& path, unsigned createMode = 0);

}  // namespace travik
