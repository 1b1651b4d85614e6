/*
 * Repairs a record file in place. It opens the file and refuses it while a writer holds the
 * exclusive flock, then indexes it. From the frames found it rebuilds the header's frame count and
 * last seconds. Unless this is a dry run or nothing differs, it truncates only the unfinished
 * tail, rewrites the header and syncs it before closing.
 */
#include "capture/record_recover.h"

#include <fcntl.h>
#include <sys/file.h>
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
    // The lock every writer holds: a file being recorded is not touched.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // EINTR counts as busy too and, like the writer's own open, is reported as EWOULDBLOCK.
        result.busy = errno == EWOULDBLOCK || errno == EINTR;
        result.writeError = result.busy ? EWOULDBLOCK : errno;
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
        // Last seconds come from the last frame's tick count in whole seconds: tickMs 125700 gives
        // 125.
        result.header.lastSeconds = index.frames.back().record.tickMs / 1000;
    }
    // Only an unfinished picture at the end goes; damage stays, since
    // pictures after it (or rebuilt inside it) are still read.
    result.cutBytes = index.cutTailBytes;
    result.changed = result.cutBytes > 0 || !index.HeaderAgrees();
    if (dryRun || !result.changed) {
        return result;
    }
    // The cut comes first, so the header written next describes only the frames that remain.
    if (result.cutBytes > 0 && ::ftruncate(fd.get(), static_cast<off_t>(index.KeptEnd())) != 0) {
        result.writeError = errno;
        return result;
    }
    std::array<std::uint8_t, kRecordHeaderSize> bytes{};
    EncodeRecordHeader(result.header, bytes);
    // The fdatasync before the close means success puts the header on disk; a write that leaves
    // errno at 0 is reported as EIO.
    if (!WriteAt(fd.get(), 0, bytes) || ::fdatasync(fd.get()) != 0) {
        result.writeError = errno != 0 ? errno : EIO;
    } else if (int error = fd.Close(); error != 0) {
        result.writeError = error;
    }
    return result;
}

}  // namespace travik::capture
