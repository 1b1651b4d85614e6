// The picture path of the presentation: the size the frame header announces
// patched into the JPEG (as the assembler does), the decode of whatever bytes
// arrived, then the preparation for the window (line doubling, the hot-point
// marker) with the portable doubler and with the SIMD one, which may differ
// by one upward at most.
//
// Input: height and width of the frame header (16 bits each, little-endian),
// one byte placing the hot point (odd: marking on), then the JPEG.
#include <memory>

#include "core/app_kernel_object.h"
#include "fuzz_support.h"
#include "video/double_lines.h"
#include "video/draw.h"
#include "video/frame_record.h"
#include "video/picture.h"

using namespace travik;
using namespace travik::video;

namespace {

constexpr std::size_t kPrefix = 5;

struct Buffers {
    Picture picture;
    std::unique_ptr<std::uint8_t[]> portable = std::make_unique<std::uint8_t[]>(kBitmapBufferSize);
    std::unique_ptr<std::uint8_t[]> simd = std::make_unique<std::uint8_t[]>(kBitmapBufferSize);
};

Buffers& TheBuffers() {
    static Buffers buffers;
    return buffers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kPrefix) {
        return 0;
    }
    const auto height = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const auto width = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    std::vector<std::uint8_t> jpeg(data + kPrefix, data + size);
    PatchStartOfFrame(jpeg, height, width);

    Buffers& b = TheBuffers();
    if (!b.picture.Decode(jpeg)) {
        FUZZ_CHECK(b.picture.Width() == 0 && b.picture.Height() == 0);
        return 0;
    }
    FUZZ_CHECK(b.picture.Width() > 0 && b.picture.Height() > 0);
    FUZZ_CHECK(b.picture.PixelBytes() <= Picture::kPixelBufferSize);
    const int channels = b.picture.Channels();
    FUZZ_CHECK(channels == 1 || channels == 3 || channels == 4);

    HotPoint hot{static_cast<std::uint8_t>(data[4] & 1 ? 2 : 1),
                 static_cast<std::uint16_t>(data[4] * 3), static_cast<std::uint16_t>(data[4] * 2),
                 2};
    HotPoint hotSimd = hot;
    PresentedPicture portable{};
    PresentedPicture simd{};
    const Rect target{8, 84, 704, 480};
    const bool portableOk = PreparePicture(b.picture, b.portable.get(), kBitmapBufferSize, false,
                                           hot, target, true, portable);
    const bool simdOk = PreparePicture(b.picture, b.simd.get(), kBitmapBufferSize, true, hotSimd,
                                       target, true, simd);
    FUZZ_CHECK(portableOk == simdOk);
    const auto plan = PlanDraw(b.picture.Width(), b.picture.Height());
    if (!portableOk || !plan) {
        FUZZ_CHECK(portable.pixels == nullptr);
        return 0;
    }
    FUZZ_CHECK(portable.width == plan->width && portable.height == plan->height);
    FUZZ_CHECK(portable.stride == plan->width * 3);
    if (plan->doubleLines) {
        FUZZ_CHECK(portable.pixels == b.portable.get() && simd.pixels == b.simd.get());
        const std::size_t bytes = static_cast<std::size_t>(plan->width) * plan->height * 3;
        for (std::size_t i = 0; i < bytes; ++i) {
            const int difference = simd.pixels[i] - portable.pixels[i];
            FUZZ_CHECK(difference == 0 || difference == 1);
        }
    }
    return 0;
}
