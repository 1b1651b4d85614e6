// Live pictures put straight from shared memory into the viewer's X11
// window by the thread that prepares them: no paint on the GUI thread, no
// copy into the window's backing store, no wake-up of the toolkit's event
// threads. Used only under X11 with the MIT-SHM extension and 24-bit pixels
// stored in 32 bits, least significant byte first (the layout of
// QImage::Format_RGB32); elsewhere Open gives nothing and the widget paints
// as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace travik::ui {

class X11PicturePut {
  public:
    // A connection of its own to $DISPLAY and `count` shared buffers of
    // `bytes` each, attached to the X server. Null when the display, the
    // extension, the pixel layout or the shared memory is missing.
    static std::unique_ptr<X11PicturePut> Open(int count, std::size_t bytes);
    ~X11PicturePut();
    X11PicturePut(const X11PicturePut&) = delete;
    X11PicturePut& operator=(const X11PicturePut&) = delete;

    // Start of shared buffer `index`; valid as long as this object.
    std::uint32_t* Buffer(int index) const;

    // The rest is for one thread at a time (the message thread).

    // Waits until the X server has read buffer `index` for the last put of
    // it, so that it may be written again. Returns at once when no put of it
    // is outstanding (at live rates the answer has long arrived).
    void WaitIdle(int index);

    // Puts the first `width` x `height` pixels (rows of `width`) of buffer
    // `index` at (x, y) of `window` and sends the request. False when the
    // window does not take 24-bit pixels or the connection is broken;
    // nothing was shown then.
    bool Put(int index, std::uint32_t window, int x, int y, int width, int height);

  private:
    struct Segment {
        int shmId = -1;
        std::uint32_t seg = 0;  // the server's name for it
        void* address = nullptr;
        bool pending = false;  // a put of it not yet known to be done
        unsigned putSequence = 0;
        unsigned syncSequence = 0;
    };

    X11PicturePut() = default;
    bool WindowTakesOurPixels(std::uint32_t window);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t gc_ = 0;
    std::uint32_t checkedWindow_ = 0;  // the last window whose depth was checked
    bool checkedWindowFits_ = false;
    std::vector<Segment> segments_;
};

}  // namespace travik::ui
