#include "viewer/x11_picture_put.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace travik::ui {
namespace {

constexpr std::uint8_t kDepth = 24;

// Depth 24 must be stored as 32-bit pixels, least significant byte first:
// blue, green, red, unused, as the prepared rows are.
bool ServerTakesOurLayout(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup == nullptr || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == kDepth) {
            return it.data->bits_per_pixel == 32;
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<X11PicturePut> X11PicturePut::Open(int count, std::size_t bytes) {
    if (count <= 0 || bytes == 0 || std::getenv("DISPLAY") == nullptr) {
        return nullptr;
    }
    std::unique_ptr<X11PicturePut> put(new X11PicturePut);
    put->connection_ = xcb_connect(nullptr, nullptr);
    xcb_connection_t* c = put->connection_;
    if (xcb_connection_has_error(c) != 0) {
        return nullptr;  // the destructor disconnects
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm == nullptr || shm->present == 0 || !ServerTakesOurLayout(c)) {
        return nullptr;
    }
    put->segments_.resize(static_cast<std::size_t>(count));
    for (Segment& s : put->segments_) {
        s.shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (s.shmId < 0) {
            return nullptr;
        }
        void* address = shmat(s.shmId, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            return nullptr;
        }
        s.address = address;
        s.seg = xcb_generate_id(c);
        // The server only reads the pictures.
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_shm_attach_checked(c, s.seg, static_cast<std::uint32_t>(s.shmId), 1));
        if (error != nullptr) {
            // A server on another machine or in another namespace.
            std::free(error);
            s.seg = 0;
            return nullptr;
        }
        // Gone from the system once both sides have let go, also after a crash.
        shmctl(s.shmId, IPC_RMID, nullptr);
    }
    return put;
}

X11PicturePut::~X11PicturePut() {
    for (Segment& s : segments_) {
        if (s.seg != 0) {
            xcb_shm_detach(connection_, s.seg);
        }
        if (s.address != nullptr) {
            shmdt(s.address);
        }
        if (s.shmId >= 0) {
            shmctl(s.shmId, IPC_RMID, nullptr);
        }
    }
    if (connection_ != nullptr) {
        if (gc_ != 0) {
            xcb_free_gc(connection_, gc_);
        }
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }
}

std::uint32_t* X11PicturePut::Buffer(int index) const {
    return static_cast<std::uint32_t*>(segments_.at(static_cast<std::size_t>(index)).address);
}

void X11PicturePut::WaitIdle(int index) {
    Segment& s = segments_.at(static_cast<std::size_t>(index));
    if (!s.pending) {
        return;
    }
    s.pending = false;
    // The server answers requests in order: once the request sent after the
    // put is answered, the put has been carried out.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{s.syncSequence},
                                        nullptr));
    // A window closed meanwhile: nothing to do but take the error off the queue.
    std::free(xcb_request_check(connection_, xcb_void_cookie_t{s.putSequence}));
}

bool X11PicturePut::WindowTakesOurPixels(std::uint32_t window) {
    if (window == checkedWindow_) {
        return checkedWindowFits_;
    }
    checkedWindow_ = window;
    checkedWindowFits_ = false;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), &error);
    std::free(error);
    if (geometry == nullptr) {
        return false;
    }
    const bool fits = geometry->depth == kDepth;
    std::free(geometry);
    if (!fits) {
        return false;
    }
    // A graphics context works for drawables of one depth and root; one
    // made for this window serves it and its like.
    if (gc_ != 0) {
        xcb_free_gc(connection_, gc_);
    }
    gc_ = xcb_generate_id(connection_);
    error =
        xcb_request_check(connection_, xcb_create_gc_checked(connection_, gc_, window, 0, nullptr));
    if (error != nullptr) {
        std::free(error);
        gc_ = 0;
        return false;
    }
    checkedWindowFits_ = true;
    return true;
}

bool X11PicturePut::Put(int index, std::uint32_t window, int x, int y, int width, int height) {
    Segment& s = segments_.at(static_cast<std::size_t>(index));
    if (window == 0 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || x < 0 ||
        y < 0 || x > 0x7FFF || y > 0x7FFF || xcb_connection_has_error(connection_) != 0 ||
        !WindowTakesOurPixels(window)) {
        return false;
    }
    WaitIdle(index);
    const auto w = static_cast<std::uint16_t>(width);
    const auto h = static_cast<std::uint16_t>(height);
    s.putSequence =
        xcb_shm_put_image_checked(connection_, window, gc_, w, h, 0, 0, w, h,
                                  static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                  kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, s.seg, 0)
            .sequence;
    s.syncSequence = xcb_get_input_focus(connection_).sequence;
    s.pending = true;
    return xcb_flush(connection_) > 0;
}

}  // namespace travik::ui
