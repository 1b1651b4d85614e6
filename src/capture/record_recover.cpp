#include "capture/record_recover.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace travik::capture {

RecoverResult RecoverRecordFile(const std::string& path, bool dryRun) {
    RecoverResult result;
    FileDescriptor fd(::open(path.c_str(), (dryRun ? O_RDONLY : O_RDWR) | O_CLOEXEC));
    if (!fd.valid()) {
        result.scan.error = IndexError::kCannotOpen;
        result.scan.sysError = errno;
        return result;
    }
    result.scan = IndexRecordFd(fd.get());
    if (!result.scan.ok()) {
        return result;
    }
    const RecordIndex& index = result.scan.index;
    result.header = index.header;
    result.header.frameCount = static_cast<std::uint32_t>(index.frames.size());
    if (!index.frames.empty()) {
        result.header.lastSeconds = index.frames.back().record.tickMs / 1000;
    }
    result.cutBytes = index.fileSize - index.GoodEnd();
    result.changed = result.cutBytes > 0 || !index.HeaderAgrees();
    if (dryRun || !result.changed) {
        return result;
    }
    if (result.cutBytes > 0 && ::ftruncate(fd.get(), static_cast<off_t>(index.GoodEnd())) != 0) {
        result.writeError = errno;
        return result;
    }
    std::array<std::uint8_t, kRecordHeaderSize> bytes{};
    EncodeRecordHeader(result.header, bytes);
    if (!WriteAt(fd.get(), 0, bytes) || ::fsync(fd.get()) != 0) {
        result.writeError = errno != 0 ? errno : EIO;
    } else if (int error = fd.Close(); error != 0) {
        result.writeError = error;
    }
    return result;
}

}  // namespace travik::capture
