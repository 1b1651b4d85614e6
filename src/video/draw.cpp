/*
 * Chooses, for a decoded picture size, whether to line-double it and at what size it is drawn,
 * then builds a PresentedPicture either in 24-bit rows (doubled into a caller buffer or left in
 * the picture) or in a caller's 32-bit buffer. Both preparers call PlanDraw first, paint the
 * hot-point marker into whichever pixels will be drawn, and copy the target rectangle and stretch
 * flag into the result.
 */
#include "video/draw.h"

#include "video/double_lines.h"
#include "video/rgb32.h"

namespace travik::video {

// Width 640 is doubled to 640x480 whatever its height, 704 is doubled only for heights 240 and
// 288, and 320 at any height or 352 at 240 or 288 is drawn as decoded. Any other size, such as
// 704x480, yields nothing.
std::optional<DrawPlan> PlanDraw(int width, int height) {
    if (width == 640) {
        return DrawPlan{true, 640, 480};
    }
    if (width == 704 && height == 240) {
        return DrawPlan{true, 704, 480};
    }
    if (width == 704 && height == 288) {
        return DrawPlan{true, 704, 576};
    }
    if (width == 320 || (width == 352 && (height == 240 || height == 288))) {
        return DrawPlan{false, width, height};
    }
    return std::nullopt;
}

bool PreparePicture(Picture& picture, std::uint8_t* bitmapBuffer, std::size_t bitmapSize, bool simd,
                    HotPoint& hotPoint, Rect target, bool stretch, PresentedPicture& out) {
    // Reset first so that the undrawn-size return below leaves out.pixels null.
    out = PresentedPicture{};
    const std::optional<DrawPlan> plan = PlanDraw(picture.Width(), picture.Height());
    if (!plan) {
        return true;
    }
    std::uint8_t* pixels = picture.Pixels();
    if (plan->doubleLines) {
        // Three bytes per pixel: 704x576 needs 1,216,512 bytes.
        const std::size_t needed = static_cast<std::size_t>(plan->width) * plan->height * 3;
        if (bitmapBuffer == nullptr || bitmapSize < needed ||
            DoubleLinesAuto(simd, picture.Pixels(), bitmapBuffer, picture.Width(), picture.Height(),
                            plan->width, plan->height) != 1) {
            return false;
        }
        // Undoubled sizes point straight at the picture's own pixels, so the marker is then
        // painted into the picture itself.
        pixels = bitmapBuffer;
    }
    MarkHotPoint(hotPoint, pixels, plan->width, plan->height);
    out.pixels = pixels;
    out.width = plan->width;
    out.height = plan->height;
    out.stride = plan->width * 3;
    out.x = target.x;
    out.y = target.y;
    out.cx = target.cx;
    out.cy = target.cy;
    out.stretch = stretch;
    return true;
}

bool PreparePictureRgb32(Picture& picture, std::uint32_t* rows, std::size_t capacity, bool simd,
                         HotPoint& hotPoint, Rect target, bool stretch, PresentedPicture& out) {
    out = PresentedPicture{};
    const std::optional<DrawPlan> plan = PlanDraw(picture.Width(), picture.Height());
    if (!plan) {
        return true;
    }
    // Capacity counts pixels, not bytes: 704x576 needs 405,504.
    if (rows == nullptr || capacity < static_cast<std::size_t>(plan->width) * plan->height) {
        return false;
    }
    if (plan->doubleLines) {
        if (DoubleLinesRgb32Auto(simd, picture.Pixels(), rows, picture.Width(), picture.Height(),
                                 plan->width, plan->height) != 1) {
            return false;
        }
    } else {
        // Undoubled sizes are drawn at their decoded size.
        const std::size_t stride = static_cast<std::size_t>(picture.Width()) * 3;
        for (int y = 0; y < plan->height; ++y) {
            ConvertRowToRgb32(picture.Pixels() + y * stride,
                              rows + static_cast<std::size_t>(y) * plan->width, plan->width);
        }
    }
    // Painted after conversion, so the cross lands in the 32-bit rows and the picture's own pixels
    // stay unmarked.
    MarkHotPoint(hotPoint, rows, plan->width, plan->height);
    out.pixels = reinterpret_cast<const std::uint8_t*>(rows);
    out.width = plan->width;
    out.height = plan->height;
    out.stride = plan->width * 4;
    out.rgb32 = true;
    out.x = target.x;
    out.y = target.y;
    out.cx = target.cx;
    out.cy = target.cy;
    out.stretch = stretch;
    return true;
}

}  // namespace travik::video
