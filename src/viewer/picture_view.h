// The live picture of the viewer window. The message thread hands each
// prepared picture over (Present); the widget keeps the newest one and paints
// it stretched over its whole area. The message thread never waits for a
// paint: it prepares the picture in a buffer of its own (WriteBuffer) and
// swaps buffer indexes under a lock held for a few instructions, and the GUI
// thread takes the newest buffer the same way before it paints. Under X11
// the buffers are shared with the X server and a picture that fits the
// widget pixel for pixel is put on screen by the message thread itself; the
// GUI thread then only keeps its books and paints on exposure.
#pragma once

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

#include "video/picture.h"

namespace travik::ui {

class X11PicturePut;

class PictureView : public QWidget {
  public:
    // The largest picture the presentation prepares (PAL, lines doubled).
    static constexpr int kMaxWidth = 704;
    static constexpr int kMaxHeight = 576;
    static constexpr std::uint32_t kDirectArrivalMs = 200;

    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // Message thread: the buffer it fills next (once the X server has read
    // it), for a picture of width x height 32-bit pixels (rows of `width`);
    // null for a size larger than the buffers. A picture prepared in it is
    // presented without a copy.
    std::uint32_t* WriteBuffer(int width, int height);

    // Message thread: converts (or, for 32-bit rows, copies) the picture into
    // a free buffer unless it is already there, makes it the newest, and
    // puts it on screen itself or asks the GUI thread for a paint. False (and
    // nothing shown) for a picture larger than the buffers or without pixels.
    // Also waits for the X server's read of a buffer before writing it.
    bool Present(const PresentedPicture& picture);

    // GUI thread: called once per batch of new pictures, before the paint;
    // for pictures put on screen directly at most about every
    // kDirectArrivalMs (the window's books need no more).
    void SetPictureArrived(std::function<void()> arrived) { arrived_ = std::move(arrived); }
    // Called when a new picture has been painted, with its number among the
    // pictures presented (1 for the first); the delay benchmark stamps it.
    // On the GUI thread, or on the message thread for a picture it put on
    // screen itself.
    void SetPicturePainted(std::function<void(std::uint64_t)> painted) {
        painted_ = std::move(painted);
    }

    // GUI thread.
    void SetStale(bool stale);
    bool stale() const { return stale_; }
    // Size of the newest picture; empty before the first.
    QSize PictureSize() const;
    // Pictures presented so far (any thread).
    std::uint64_t presentedCount() const { return presented_.load(); }
    // When the newest picture was presented: tick (milliseconds) and local
    // time (any thread).
    std::uint32_t lastPresentedTick() const { return lastTick_.load(); }
    std::time_t lastPresentedTime() const { return lastWallClock_.load(); }
    // Whether pictures go on screen without a paint (X11 with shared memory).
    bool putsDirectly() const { return put_ != nullptr; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Buffer {
        std::uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t number = 0;  // among the pictures presented
        bool onScreen = false;     // put on screen by the message thread
    };

    void Arrived();                     // GUI thread
    bool TakeNewest();                  // GUI thread: true when it took a new picture
    void NoteWindow();                  // GUI thread: where the message thread may put pictures
    bool PutOnScreen(const Buffer& b);  // message thread

    std::unique_ptr<X11PicturePut> put_;
    std::array<std::unique_ptr<std::uint32_t[]>, 3> ownMemory_;  // without put_
    std::array<Buffer, 3> buffers_;
    int writing_ = 0;  // message thread only: the buffer it fills

    mutable std::mutex lock_;
    // Guarded by lock_: the newest complete picture, whether the GUI thread
    // has taken it, and the buffer being painted.
    int newest_ = 1;
    bool fresh_ = false;
    int painting_ = 2;

    // Written by the GUI thread, read by the message thread before a put:
    // the top-level X window while shown (0 otherwise), the view's size in pixels as
    // width << 16 | height (0 when scaled), and whether it shows dimmed.
    std::atomic<std::uint32_t> window_{0};
    std::atomic<std::uint32_t> at_{0};  // the view's place in it, x << 16 | y
    std::atomic<std::uint32_t> size_{0};
    std::atomic<bool> dimmed_{false};

    std::atomic<bool> paintAsked_{false};
    std::atomic<std::uint32_t> lastTick_{0};
    std::atomic<std::time_t> lastWallClock_{0};
    std::uint32_t lastArrivalTick_ = 0;  // message thread only
    std::atomic<std::uint64_t> presented_{0};
    std::function<void()> arrived_;
    std::function<void(std::uint64_t)> painted_;
    bool unpainted_ = false;  // GUI thread: the buffer taken last is not painted yet
    bool stale_ = false;
};

}  // namespace travik::ui
