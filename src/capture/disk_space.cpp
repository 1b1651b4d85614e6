#include "capture/disk_space.h"

#include "platform/system.h"

namespace travik::capture {

SpaceCheck CheckRecordingSpace(const DiskSpaceSource& source, const std::string& folder) {
    const auto bytes = source ? source(folder) : platform::FreeDiskBytes(folder);
    if (!bytes) {
        return SpaceCheck::kUnknown;
    }
    return (*bytes >> 20) < kRecordingMinimumMegabytes ? SpaceCheck::kTooLittle
                                                       : SpaceCheck::kEnough;
}

DiskSpaceSource SystemDiskSpace() {
    return [](const std::string& folder) { return platform::FreeDiskBytes(folder); };
}

}  // namespace travik::capture
