#include "viewer/picture_view.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace travik::ui {
namespace {

// A stale picture stays visible but clearly not live.
constexpr int kStaleDimAlpha = 150;

}  // namespace

namespace {

void ConvertPixels(const std::uint8_t* bgr, std::uint32_t* out, int from, int width) {
    bgr += static_cast<std::ptrdiff_t>(from) * 3;
    for (int x = from; x < width; ++x, bgr += 3) {
        out[x] = 0xFF000000u | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) |
                 std::uint32_t{bgr[0]};
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step with one byte shuffle: the row conversion was the
// largest part of the live view's CPU. A 16-byte load holds 4 pixels and
// 4 bytes more, so the vector steps stop where those would pass the row.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const std::uint8_t* bgr, std::uint32_t* out,
                                                      int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
    }
    ConvertPixels(bgr, out, x, width);
}
#endif

}  // namespace

void ConvertRowToRgb32(const std::uint8_t* bgr, std::uint32_t* out, int width) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        ConvertRowSsse3(bgr, out, width);
        return;
    }
#endif
    ConvertPixels(bgr, out, 0, width);
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted each time: nothing behind needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (Buffer& b : buffers_) {
        b.pixels =
            std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(kMaxWidth) * kMaxHeight);
    }
}

PictureView::~PictureView() = default;

bool PictureView::Present(const PresentedPicture& picture) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.width > kMaxWidth || picture.height > kMaxHeight ||
        picture.stride < picture.width * 3) {
        return false;
    }
    Buffer& b = buffers_[writing_];
    for (int y = 0; y < picture.height; ++y) {
        ConvertRowToRgb32(picture.pixels + static_cast<std::size_t>(y) * picture.stride,
                          b.pixels.get() + static_cast<std::size_t>(y) * picture.width,
                          picture.width);
    }
    b.width = picture.width;
    b.height = picture.height;
    b.number = presented_.load() + 1;
    {
        std::lock_guard guard(lock_);
        std::swap(writing_, newest_);
        fresh_ = true;
    }
    ++presented_;
    // One queued call at a time; it takes whatever is newest when it runs.
    if (!paintAsked_.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this] { Arrived(); }, Qt::QueuedConnection);
    }
    return true;
}

void PictureView::Arrived() {
    paintAsked_ = false;
    {
        std::lock_guard guard(lock_);
        if (!fresh_) {
            return;
        }
        std::swap(newest_, painting_);
        fresh_ = false;
    }
    unpainted_ = true;
    if (arrived_) {
        arrived_();
    }
    update();
}

QSize PictureView::PictureSize() const {
    const Buffer& b = buffers_[painting_];
    return {b.width, b.height};
}

void PictureView::SetStale(bool stale) {
    if (stale_ != stale) {
        stale_ = stale;
        update();
    }
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Buffer& b = buffers_[painting_];
    if (b.width == 0) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Read-only wrap of the rows: no copy.
    const QImage image(reinterpret_cast<const uchar*>(b.pixels.get()), b.width, b.height,
                       b.width * 4, QImage::Format_RGB32);
    const QRect target = rect();
    if (target.size() * devicePixelRatioF() != image.size()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    p.drawImage(target, image);
    if (stale_) {
        p.fillRect(target, QColor(0, 0, 0, kStaleDimAlpha));
    }
    if (unpainted_) {
        unpainted_ = false;
        if (painted_) {
            painted_(b.number);
        }
    }
}

}  // namespace travik::ui
