/*
 * Decides whether a recording folder has room, using the injected source or the platform's
 * free-space query, and maps a failed write's errno to the message shown when a recording stops.
 */
#include "capture/disk_space.h"

#include <cerrno>

#include "platform/system.h"
#include "resources/string_ids.h"

namespace travik::capture {

SpaceCheck CheckRecordingSpace(const DiskSpaceSource& source, const std::string& folder) {
    const auto bytes = source ? source(folder) : platform::FreeDiskBytes(folder);
    if (!bytes) {
        return SpaceCheck::kUnknown;
    }
    // The shift truncates: 31,457,279 free bytes give 29 MB, below the 30 minimum, so the result
    // is kTooLittle.
    return (*bytes >> 20) < kRecordingMinimumMegabytes ? SpaceCheck::kTooLittle
                                                       : SpaceCheck::kEnough;
}

std::uint32_t MessageForWriteError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? msg::kDiskSpaceLow
                                                                : msg::kCreateRecordFileFailed;
}

DiskSpaceSource SystemDiskSpace() {
    return [](const std::string& folder) { return platform::FreeDiskBytes(folder); };
}

}  // namespace travik::capture
