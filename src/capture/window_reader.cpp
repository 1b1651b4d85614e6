/*
 * Serves a range from the buffered window. When the range is not wholly inside the current window,
 * it rereads the window starting at the requested offset.
 */
#include "capture/window_reader.h"

#include <algorithm>

#include "capture/file_descriptor.h"

namespace travik::capture {

std::optional<ConstBytes> WindowReader::Get(std::uint64_t offset, std::size_t length) {
    // The check is written as a subtraction so that offset + length can't overflow.
    if (offset > fileSize_ || length > fileSize_ - offset) {
        return std::nullopt;
    }
    if (offset < start_ || offset + length > start_ + filled_) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max(kWindowSize, length), fileSize_ - offset));
        if (buffer_.size() < want) {
            buffer_.resize(want);
        }
        // filled_ is zeroed first, so a failed read leaves an empty window that the next call
        // refills.
        filled_ = 0;
        start_ = offset;
        if (!ReadAt(fd_, offset, Bytes(buffer_.data(), want))) {
            return std::nullopt;
        }
        filled_ = want;
    }
    return ConstBytes(buffer_.data() + (offset - start_), length);
}

}  // namespace travik::capture
