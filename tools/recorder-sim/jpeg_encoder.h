// Baseline JPEG encoding of test pictures with TurboJPEG.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "rgb_image.h"

namespace travik::sim {

class JpegEncoder {
  public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Encodes `image` (4:2:0, baseline) into `out`, with a comment segment
    // holding `comment` right after the start-of-image marker. The buffers
    // are kept between calls. False when TurboJPEG fails.
    bool Encode(const RgbImage& image, int quality, std::string_view comment,
                std::vector<std::uint8_t>& out);

  private:
    void* handle_ = nullptr;
    unsigned char* buffer_ = nullptr;  // tjAlloc'ed, sized for the largest picture so far
    unsigned long capacity_ = 0;
};

}  // namespace travik::sim
