// The picture object: decodes one JPEG at a time into 24-bit blue-green-red
// rows, reusing one pixel buffer and one decompressor for every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik {

// A picture ready for the window: top-down rows of blue-green-red pixels, or
// of 32-bit pixels 0xFFRRGGBB when `rgb32`, and the rectangle to draw them
// into. `pixels` is null when there is nothing to draw. The pixels stay valid
// until the next decode or preparation.
struct PresentedPicture {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    bool rgb32 = false;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    bool stretch = false;  // scale into (x, y, cx, cy); else draw 1:1 at (x, y)
};

}  // namespace travik

namespace travik::video {

class Picture {
  public:
    static constexpr std::size_t kPixelBufferSize = 0x300000;
    static constexpr int kDefaultQuality = 75;

    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Decodes into the pixel buffer. False for a picture that can't be read,
    // has a zero dimension or needs more than the pixel buffer; width, height
    // and channels are then 0.
    bool Decode(ConstBytes jpeg);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The JPEG's own channel count (1 grey, 3 colour, 4 CMYK); the pixels
    // always have three.
    int Channels() const { return channels_; }
    const std::uint8_t* Pixels() const { return pixels_; }
    std::uint8_t* Pixels() { return pixels_; }
    std::size_t PixelBytes() const { return static_cast<std::size_t>(width_) * height_ * 3; }

    // Encodes w x h top-down blue-green-red rows (stride w * 3) as a JPEG.
    static bool EncodeBgrToJpeg(const std::uint8_t* rows, int w, int h,
                                std::vector<std::uint8_t>& jpeg, int quality = kDefaultQuality);
    static bool EncodeBgrToJpegFile(const std::uint8_t* rows, int w, int h, const std::string& path,
                                    int quality = kDefaultQuality);

  private:
    struct HandleCloser {
        void operator()(void* handle) const;
    };

    std::unique_ptr<std::uint8_t[]> storage_;
    std::uint8_t* pixels_;  // inside storage_, see the constructor
    std::unique_ptr<void, HandleCloser> decompressor_;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
};

}  // namespace travik::video
