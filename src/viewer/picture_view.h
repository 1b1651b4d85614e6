// The live picture of the viewer window. The message thread hands each
// prepared picture over (Present); the widget keeps the newest one and paints
// it stretched over its whole area. The message thread never waits for a
// paint: it prepares the picture in a buffer of its own (WriteBuffer) and
// swaps buffer indexes under a lock held for a few instructions, and the GUI
// thread takes the newest buffer the same way before it paints.
#pragma once

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "video/picture.h"

namespace travik::ui {

class PictureView : public QWidget {
  public:
    // The largest picture the presentation prepares (PAL, lines doubled).
    static constexpr int kMaxWidth = 704;
    static constexpr int kMaxHeight = 576;

    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // Message thread: the buffer it fills next, for a picture of width x
    // height 32-bit pixels (rows of `width`); null for a size larger than the
    // buffers. A picture prepared in it is presented without a copy.
    std::uint32_t* WriteBuffer(int width, int height);

    // Message thread: converts (or, for 32-bit rows, copies) the picture into
    // a free buffer unless it is already there, makes it the newest and asks
    // the GUI thread for a paint. False (and nothing shown) for a picture
    // larger than the buffers or without pixels.
    bool Present(const PresentedPicture& picture);

    // GUI thread: called once per batch of new pictures, before the paint.
    void SetPictureArrived(std::function<void()> arrived) { arrived_ = std::move(arrived); }
    // GUI thread: called when a new picture has been painted, with its
    // number among the pictures presented (1 for the first); the delay
    // benchmark stamps it.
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

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Buffer {
        std::unique_ptr<std::uint32_t[]> pixels;
        int width = 0;
        int height = 0;
        std::uint64_t number = 0;  // among the pictures presented
    };

    void Arrived();  // GUI thread

    std::array<Buffer, 3> buffers_;
    int writing_ = 0;  // message thread only: the buffer it fills

    mutable std::mutex lock_;
    // Guarded by lock_: the newest complete picture, whether the GUI thread
    // has taken it, and the buffer being painted.
    int newest_ = 1;
    bool fresh_ = false;
    int painting_ = 2;

    std::atomic<bool> paintAsked_{false};
    std::atomic<std::uint64_t> presented_{0};
    std::function<void()> arrived_;
    std::function<void(std::uint64_t)> painted_;
    bool unpainted_ = false;  // GUI thread: the buffer taken last is not painted yet
    bool stale_ = false;
};

}  // namespace travik::ui
