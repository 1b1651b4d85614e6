#include "video/picture.h"

#include <turbojpeg.h>

#include <cstdint>
#include <fstream>

namespace travik::video {
namespace {

int ChannelsOf(int colorspace) {
    switch (colorspace) {
        case TJCS_GRAY:
            return 1;
        case TJCS_CMYK:
        case TJCS_YCCK:
            return 4;
        default:
            return 3;
    }
}

// The decoder's vector colour conversion writes a row that starts on a 16- or
// 32-byte boundary with non-temporal stores, which bypass the cache: the line
// doubler, the snapshot and the drawing that read the picture right after
// would then fetch it from memory again (for a 704 x 288 picture about a
// tenth of the time of decoding and doubling it). The pixels therefore start 8 bytes past a
// cache-line boundary; every stream width has rows of a multiple of 32 bytes, so all rows share
// that offset.
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kPixelOffset = 8;
constexpr std::size_t kPixelSlack = kCacheLine + kPixelOffset;

std::uint8_t* PixelStart(std::uint8_t* storage) {
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(storage) % kCacheLine;
    return storage + (kCacheLine - misalignment) % kCacheLine + kPixelOffset;
}

struct JpegMemory {
    unsigned char* data = nullptr;
    ~JpegMemory() { tjFree(data); }
};

bool Compress(const std::uint8_t* rows, int w, int h, int quality, JpegMemory& out,
              unsigned long& size) {
    if (rows == nullptr || w <= 0 || h <= 0 || quality < 1 || quality > 100) {
        return false;
    }
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) {
        return false;
    }
    const int rc =
        tjCompress2(handle, rows, w, w * 3, h, TJPF_BGR, &out.data, &size, TJSAMP_420, quality, 0);
    tjDestroy(handle);
    return rc == 0;
}

}  // namespace

void Picture::HandleCloser::operator()(void* handle) const {
    tjDestroy(handle);
}

Picture::Picture()
    : storage_(std::make_unique<std::uint8_t[]>(kPixelBufferSize + kPixelSlack)),
      pixels_(PixelStart(storage_.get())),
      decompressor_(tjInitDecompress()) {}

Picture::~Picture() = default;

bool Picture::Decode(ConstBytes jpeg) {
    width_ = height_ = channels_ = 0;
    if (!decompressor_ || jpeg.empty()) {
        return false;
    }
    const auto size = static_cast<unsigned long>(jpeg.size());
    int w = 0;
    int h = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decompressor_.get(), jpeg.data(), size, &w, &h, &subsampling,
                            &colorspace) != 0) {
        return false;
    }
    if (w <= 0 || h <= 0 ||
        static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) * 3 >
            kPixelBufferSize) {
        return false;
    }
    // Grey pictures come out as three equal channels. A warning (for example
    // a picture cut short, whose rest the library fills) still yields every
    // row, so only a hard error drops the frame.
    if (tjDecompress2(decompressor_.get(), jpeg.data(), size, pixels_, w, w * 3, h, TJPF_BGR,
                      TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(decompressor_.get()) != TJERR_WARNING) {
        return false;
    }
    width_ = w;
    height_ = h;
    channels_ = ChannelsOf(colorspace);
    return true;
}

bool Picture::EncodeBgrToJpeg(const std::uint8_t* rows, int w, int h,
                              std::vector<std::uint8_t>& jpeg, int quality) {
    JpegMemory out;
    unsigned long size = 0;
    if (!Compress(rows, w, h, quality, out, size)) {
        return false;
    }
    jpeg.assign(out.data, out.data + size);
    return true;
}

bool Picture::EncodeBgrToJpegFile(const std::uint8_t* rows, int w, int h, const std::string& path,
                                  int quality) {
    JpegMemory out;
    unsigned long size = 0;
    if (!Compress(rows, w, h, quality, out, size)) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(reinterpret_cast<const char*>(out.data), static_cast<std::streamsize>(size));
    file.close();
    return !file.fail();
}

}  // namespace travik::video
