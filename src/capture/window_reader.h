// Reads a file front to back through one large buffer: the ranges asked for
// come out of the buffer, which is refilled with the next few megabytes when
// a range leaves it. The disk sees large sequential reads even when the
// caller takes the file in small pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes.h"

namespace travik::capture {

class WindowReader {
  public:
    static constexpr std::size_t kWindowSize = 4u << 20;

    WindowReader(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

    // Bytes [offset, offset + length); valid until the next call. Nothing when
    // the range passes the end of the file or the read fails.
    std::optional<ConstBytes> Get(std::uint64_t offset, std::size_t length);

  private:
    int fd_;
    std::uint64_t fileSize_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;  // file offset of buffer_[0]
    std::size_t filled_ = 0;
};

}  // namespace travik::capture
