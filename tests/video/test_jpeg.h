// JPEGs made on the spot with TurboJPEG for the video tests.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace travik::video::testing {

// Compresses `pixels` (w x h, TJPF_BGR or TJPF_GRAY) at quality 95.
inline std::vector<std::uint8_t> MakeJpeg(const std::vector<std::uint8_t>& pixels, int w, int h,
                                          int pixelFormat) {
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const int subsampling = pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_444;
    const int rc =
        tjCompress2(handle, pixels.data(), w, 0, h, pixelFormat, &data, &size, subsampling, 95, 0);
    tjDestroy(handle);
    if (rc != 0) {
        tjFree(data);
        throw std::runtime_error("tjCompress2 failed");
    }
    std::vector<std::uint8_t> jpeg(data, data + size);
    tjFree(data);
    return jpeg;
}

// A colour JPEG of one flat colour given as blue, green, red.
inline std::vector<std::uint8_t> MakeFlatJpeg(int w, int h, std::uint8_t b, std::uint8_t g,
                                              std::uint8_t r) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
    }
    return MakeJpeg(pixels, w, h, TJPF_BGR);
}

}  // namespace travik::video::testing
