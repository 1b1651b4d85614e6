/*
 * Compresses RGB images with libjpeg-turbo at 4:2:0 subsampling. It reuses one output buffer,
 * which grows to the worst-case size and is kept for later calls. A comment segment is inserted
 * right after the start-of-image marker of each result.
 */
#include "jpeg_encoder.h"

#include <turbojpeg.h>

#include <algorithm>

namespace travik::sim {

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {}

JpegEncoder::~JpegEncoder() {
    if (buffer_) {
        tjFree(buffer_);
    }
    if (handle_) {
        tjDestroy(handle_);
    }
}

bool JpegEncoder::Encode(const RgbImage& image, int quality, std::string_view comment,
                         std::vector<std::uint8_t>& out) {
    if (!handle_ || image.width() <= 0 || image.height() <= 0) {
        return false;
    }
    const unsigned long needed = tjBufSize(image.width(), image.height(), TJSAMP_420);
    if (needed == static_cast<unsigned long>(-1)) {
        return false;
    }
    // The buffer is only ever grown. TJFLAG_NOREALLOC below relies on it already holding the
    // worst-case size that tjBufSize reports.
    if (needed > capacity_) {
        if (buffer_) {
            tjFree(buffer_);
        }
        buffer_ = tjAlloc(static_cast<int>(needed));
        capacity_ = buffer_ ? needed : 0;
        if (!buffer_) {
            return false;
        }
    }
    unsigned long size = capacity_;
    if (tjCompress2(handle_, image.data(), image.width(), 0, image.height(), TJPF_RGB, &buffer_,
                    &size, TJSAMP_420, std::clamp(quality, 1, 100),
                    TJFLAG_NOREALLOC | TJFLAG_FASTDCT) != 0 ||
        size < 2) {
        return false;
    }
    // Start-of-image, then the comment segment, then the rest.
    const std::size_t text = std::min<std::size_t>(comment.size(), 0xFFFF - 2);
    out.clear();
    out.insert(out.end(), buffer_, buffer_ + 2);
    if (text > 0) {
        const std::size_t segment = text + 2;
        out.push_back(0xFF);
        out.push_back(0xFE);
        out.push_back(static_cast<std::uint8_t>(segment >> 8));
        out.push_back(static_cast<std::uint8_t>(segment));
        out.insert(out.end(), comment.begin(), comment.begin() + static_cast<std::ptrdiff_t>(text));
    }
    out.insert(out.end(), buffer_ + 2, buffer_ + size);
    return true;
}

}  // namespace travik::sim
