#include "capture/snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "capture/file_descriptor.h"
#include "capture/record_names.h"
#include "video/double_lines.h"
#include "video/draw.h"

namespace travik::capture {
namespace {

struct Size {
    int width = 0;
    int height = 0;
};

// The saved size of a full-width picture: by the stream's resolution code,
// else as the window draws it.
Size SavedSize(std::uint8_t code, const video::Picture& picture) {
    switch (code) {
        case 1:
            return {640, 480};
        case 4:
            return {704, 480};
        case 6:
            return {704, 576};
        default: {
            const auto plan = video::PlanDraw(picture.Width(), picture.Height());
            return plan ? Size{plan->width, plan->height} : Size{};
        }
    }
}

// Gives the finished file `pending` the name `path`, or the next numbered
// name when that one is taken, never replacing anything (a link left in a
// shared folder included). 0 or errno.
int PlaceFile(const std::string& pending, const std::string& path) {
    for (unsigned n = 0; n < kNameCandidates; ++n) {
        const std::string target = NumberedName(path, n);
        if (::renameat2(AT_FDCWD, pending.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            return 0;
        }
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
            // No such rename here (FAT): a hard link is as careful.
            if (::link(pending.c_str(), target.c_str()) == 0) {
                ::unlink(pending.c_str());
                return 0;
            }
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// Writes the picture under a pending name beside `path` (private, created
// new, no link followed) and gives it its name only once it is whole: a
// failure leaves no partial picture.
bool WriteWholeFile(const std::string& path, ConstBytes bytes) {
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pending;
    FileDescriptor fd;
    // A leftover of a run that was killed may hold a pending name.
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        pending = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                  std::to_string(serial++) + ".part";
        fd = FileDescriptor(
            ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST) {
            return false;
        }
    }
    if (!fd.valid()) {
        return false;
    }
    if (!WriteAt(fd.get(), 0, bytes) || fd.Close() != 0 || PlaceFile(pending, path) != 0) {
        ::unlink(pending.c_str());
        return false;
    }
    return true;
}

}  // namespace

SnapshotResult SaveSnapshot(const SnapshotInput& in, const std::string& path) {
    const int width = in.decoded->Width();
    if (width == 320 || width == 352) {
        return WriteWholeFile(path, in.jpeg) ? SnapshotResult::kSaved
                                             : SnapshotResult::kCreateFailed;
    }
    if (width != 640 && width != 704) {
        return SnapshotResult::kNotSaved;
    }
    const Size size = SavedSize(in.resolutionCode, *in.decoded);
    const std::size_t needed = static_cast<std::size_t>(size.width) * size.height * 3;
    if (size.width == 0 || in.bitmapBuffer == nullptr || in.bitmapSize < needed ||
        video::DoubleLinesAuto(in.simd, in.decoded->Pixels(), in.bitmapBuffer, width,
                               in.decoded->Height(), size.width, size.height) != 1) {
        return SnapshotResult::kDoubleFailed;
    }
    // Unlike the half-width case the system did not report a failing encoder;
    // a snapshot that was not written says so here too.
    std::vector<std::uint8_t> jpeg;
    return video::Picture::EncodeBgrToJpeg(in.bitmapBuffer, size.width, size.height, jpeg) &&
                   WriteWholeFile(path, jpeg)
               ? SnapshotResult::kSaved
               : SnapshotResult::kCreateFailed;
}

std::string FreeSnapshotName(const std::string& folder) {
    const std::string name = SnapshotName(folder, LocalTimeNow());
    for (unsigned n = 0; n < kNameCandidates; ++n) {
        const std::string candidate = NumberedName(name, n);
        if (::access(candidate.c_str(), F_OK) != 0) {
            return candidate;
        }
    }
    return name;
}

}  // namespace travik::capture
