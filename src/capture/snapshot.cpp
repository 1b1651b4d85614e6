#include "capture/snapshot.h"

#include <fcntl.h>
#include <unistd.h>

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

bool WriteWholeFile(const std::string& path, ConstBytes bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        return false;
    }
    if (!WriteAt(fd.get(), 0, bytes) || fd.Close() != 0) {
        ::unlink(path.c_str());  // no half picture left behind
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
    return video::Picture::EncodeBgrToJpegFile(in.bitmapBuffer, size.width, size.height, path)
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
