#include "viewer/picture_view.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <cstddef>
#include <cstring>

#include "platform/clock.h"
#include "video/rgb32.h"
#include "viewer/x11_picture_put.h"

namespace travik::ui {
namespace {

// A stale picture stays visible but clearly not live.
constexpr int kStaleDimAlpha = 150;

constexpr std::size_t kBufferPixels =
    static_cast<std::size_t>(PictureView::kMaxWidth) * PictureView::kMaxHeight;

std::uint32_t PackedSize(int width, int height) {
    return static_cast<std::uint32_t>(width) << 16 | static_cast<std::uint32_t>(height);
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted each time: nothing behind needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        put_ = X11PicturePut::Open(static_cast<int>(buffers_.size()),
                                   kBufferPixels * sizeof(std::uint32_t));
    }
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        if (put_) {
            buffers_[i].pixels = put_->Buffer(static_cast<int>(i));
        } else {
            ownMemory_[i] = std::make_unique<std::uint32_t[]>(kBufferPixels);
            buffers_[i].pixels = ownMemory_[i].get();
        }
    }
}

PictureView::~PictureView() = default;

std::uint32_t* PictureView::WriteBuffer(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxWidth || height > kMaxHeight) {
        return nullptr;
    }
    if (put_) {
        put_->WaitIdle(writing_);  // the X server may still be reading it
    }
    return buffers_[writing_].pixels;
}

bool PictureView::Present(const PresentedPicture& picture) {
    const int pixelBytes = picture.rgb32 ? 4 : 3;
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.width > kMaxWidth || picture.height > kMaxHeight ||
        picture.stride < picture.width * pixelBytes) {
        return false;
    }
    Buffer& b = buffers_[writing_];
    std::uint32_t* const rows = b.pixels;
    const bool inPlace = picture.rgb32 &&
                         picture.pixels == reinterpret_cast<const std::uint8_t*>(rows) &&
                         picture.stride == picture.width * 4;
    if (put_ && !inPlace) {
        put_->WaitIdle(writing_);
    }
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
    b.onScreen = put_ && PutOnScreen(b);
    const bool onScreen = b.onScreen;
    const std::uint64_t number = b.number;
    {
        std::lock_guard guard(lock_);
        std::swap(writing_, newest_);
        fresh_ = true;
    }
    const std::uint32_t now = platform::GetTickCount();
    lastTick_ = now;
    lastWallClock_ = std::time(nullptr);
    ++presented_;
    if (onScreen && painted_) {
        painted_(number);
    }
    // A picture already on screen wakes the GUI thread only now and then.
    if (onScreen && now - lastArrivalTick_ < kDirectArrivalMs) {
        return true;
    }
    lastArrivalTick_ = now;
    // One queued call at a time; it takes whatever is newest when it runs.
    if (!paintAsked_.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this] { Arrived(); }, Qt::QueuedConnection);
    }
    return true;
}

void PictureView::Arrived() {
    paintAsked_ = false;
    if (!TakeNewest()) {
        return;
    }
    if (arrived_) {
        arrived_();
    }
    // A picture the message thread put on screen needs no paint.
    if (unpainted_) {
        update();
    }
}

bool PictureView::TakeNewest() {
    {
        std::lock_guard guard(lock_);
        if (!fresh_) {
            return false;
        }
        std::swap(newest_, painting_);
        fresh_ = false;
    }
    unpainted_ = !buffers_[painting_].onScreen;
    return true;
}

bool PictureView::PutOnScreen(const Buffer& b) {
    const std::uint32_t window = window_.load();
    const std::uint32_t at = at_.load();
    return window != 0 && !dimmed_.load() && size_.load() == PackedSize(b.width, b.height) &&
           put_->Put(writing_, window, static_cast<int>(at >> 16), static_cast<int>(at & 0xFFFF),
                     b.width, b.height);
}

void PictureView::NoteWindow() {
    if (!put_) {
        return;
    }
    // The top-level window's own X window, at the view's place in it: a
    // window of the view's own would cost every layout change a native
    // child's resize.
    const QWidget* top = window();
    const QPoint at = mapTo(top, QPoint(0, 0));
    const bool fits = isVisible() && top->internalWinId() != 0 && at.x() >= 0 && at.y() >= 0 &&
                      at.x() <= 0x7FFF && at.y() <= 0x7FFF;
    at_ = fits ? PackedSize(at.x(), at.y()) : 0;
    window_ = fits ? static_cast<std::uint32_t>(top->internalWinId()) : 0;
    // Pictures are put pixel for pixel; a scaled view is painted.
    size_ = devicePixelRatioF() == 1.0 ? PackedSize(width(), height()) : 0;
}

bool PictureView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::WinIdChange:
        case QEvent::ParentChange:
        case QEvent::Move:
            NoteWindow();
            break;
        default:
            break;
    }
    return handled;
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    NoteWindow();
}

void PictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    NoteWindow();
}

void PictureView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    window_ = 0;
}

QSize PictureView::PictureSize() const {
    const Buffer& b = buffers_[painting_];
    return {b.width, b.height};
}

void PictureView::SetStale(bool stale) {
    if (stale_ != stale) {
        stale_ = stale;
        dimmed_ = stale;  // a dimmed view is painted, never put over
        update();
    }
}

void PictureView::paintEvent(QPaintEvent*) {
    // The newest picture, also one put on screen that the GUI thread has not
    // been told of yet (an exposure, the dimming of a stale picture).
    TakeNewest();
    QPainter p(this);
    const Buffer& b = buffers_[painting_];
    if (b.width == 0) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Read-only wrap of the rows: no copy.
    const QImage image(reinterpret_cast<const uchar*>(b.pixels), b.width, b.height, b.width * 4,
                       QImage::Format_RGB32);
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
