// Free space for recordings: bytes available to the caller on the drive of
// a folder, from a source that tests replace.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace travik::capture {

// Bytes available at `folder`, or nothing when that can't be asked.
using DiskSpaceSource = std::function<std::optional<std::uint64_t>(const std::string& folder)>;

// A recording starts and goes on only with this many megabytes free.
inline constexpr std::uint64_t kRecordingMinimumMegabytes = 30;

enum class SpaceCheck { kEnough, kTooLittle, kUnknown };

// free bytes >> 20 against the minimum; kUnknown when the source can't say.
SpaceCheck CheckRecordingSpace(const DiskSpaceSource& source, const std::string& folder);

// The message for a recording stopped by a failing write with `error`:
// 4068 for a full disk, 4018 otherwise.
std::uint32_t MessageForWriteError(int error);

// The platform's statvfs source.
DiskSpaceSource SystemDiskSpace();

}  // namespace travik::capture
