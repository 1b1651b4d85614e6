#include "viewer/picture_view.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <cstddef>
#include <cstring>

#include "video/rgb32.h"

namespace travik::ui {
namespace {

// A stale picture stays visible but clearly not live.
constexpr int kStaleDimAlpha = 150;

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted each time: nothing behind needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (Buffer& b : buffers_) {
        b.pixels =
            std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(kMaxWidth) * kMaxHeight);
    }
}

PictureView::~PictureView() = default;

std::uint32_t* PictureView::WriteBuffer(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxWidth || height > kMaxHeight) {
        return nullptr;
    }
    return buffers_[writing_].pixels.get();
}

bool PictureView::Present(const PresentedPicture& picture) {
    const int pixelBytes = picture.rgb32 ? 4 : 3;
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.width > kMaxWidth || picture.height > kMaxHeight ||
        picture.stride < picture.width * pixelBytes) {
        return false;
    }
    Buffer& b = buffers_[writing_];
    std::uint32_t* const rows = b.pixels.get();
    const bool inPlace = picture.rgb32 &&
                         picture.pixels == reinterpret_cast<const std::uint8_t*>(rows) &&
                         picture.stride == picture.width * 4;
    for (int y = 0; !inPlace && y < picture.height; ++y) {
        const std::uint8_t* from = picture.pixels + static_cast<std::size_t>(y) * picture.stride;
        std::uint32_t* to = rows + static_cast<std::size_t>(y) * picture.width;
        if (picture.rgb32) {
            std::memmove(to, from, static_cast<std::size_t>(picture.width) * 4);
        } else {
            video::ConvertRowToRgb32(from, to, picture.width);
        }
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
