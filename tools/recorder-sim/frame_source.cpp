/*
 * Produces the JPEG of each frame in one of two ways. Live streams draw and encode every frame.
 * Cycling streams index into a set of pictures that PictureCache renders once per combination of
 * size, quality, channel and adjustment. RenderPicture does the drawing and encoding for both
 * paths, and it lowers the quality until the result fits the 16-bit length of a frame record.
 */
#include "frame_source.h"

#include "test_scene.h"

namespace travik::sim {

bool RenderPicture(const PictureRequest& request, bool live, JpegEncoder& encoder, RgbImage& image,
                   std::vector<std::uint8_t>& out) {
    image.Resize(request.size.width, request.size.height);
    SceneInfo scene;
    scene.channel = request.channel;
    scene.frameNumber = request.frameNumber;
    scene.caption = request.caption;
    // The clock, key text, alarm and R.E.T.R. marks are drawn only on live frames. Cached pictures
    // leave them out so that the set can be shared.
    if (live) {
        scene.clock = ClockText();
        scene.keyText = request.keyText;
        scene.alarm = request.alarm;
        scene.retr = request.retr;
    }
    DrawTestScene(image, scene);
    ApplyPictureAdjust(image, request.adjust);
    const std::string comment = (live ? "travik-sim frame=" : "travik-sim picture=") +
                                std::to_string(request.frameNumber) +
                                " channel=" + std::to_string(request.channel);
    // Starting at quality 85 the attempts are 85, 75, … down to 5, which is nine at most. If the
    // picture is still too large after that, the result is false.
    for (int quality = request.jpegQuality; quality > 0; quality -= 10) {
        if (!encoder.Encode(image, quality, comment, out)) {
            return false;
        }
        if (out.size() <= kMaxJpegBytes) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<const PictureCache::Set> PictureCache::Get(const PictureRequest& request,
                                                           unsigned length, SimLog& log) {
    const Key key{request.size.width,       request.size.height,       request.jpegQuality,
                  request.channel,          request.adjust.brightness, request.adjust.contrast,
                  request.adjust.saturation};
    // Encoding happens while the lock is held, so other streams asking for any set wait until this
    // one is rendered.
    std::lock_guard lock(mutex_);
    if (const auto it = sets_.find(key); it != sets_.end()) {
        return it->second;
    }
    auto set = std::make_shared<Set>(length);
    JpegEncoder encoder;
    RgbImage image;
    PictureRequest picture = request;
    for (unsigned i = 0; i < length; ++i) {
        picture.frameNumber = i + 1;
        picture.caption =
            request.caption + " PICTURE " + std::to_string(i + 1) + "/" + std::to_string(length);
        if (!RenderPicture(picture, false, encoder, image, (*set)[i])) {
            log.Error("cannot encode a " + std::to_string(request.size.width) + "x" +
                      std::to_string(request.size.height) + " picture");
            return nullptr;
        }
    }
    // At 64 stored sets the whole map is emptied instead of evicting single entries. Streams keep
    // the sets they already hold through their shared pointers.
    if (sets_.size() >= kMaxSets) {
        sets_.clear();
    }
    sets_.emplace(key, set);
    return set;
}

ConstBytes FrameSource::Picture(const PictureRequest& request) {
    if (cycleLength_ == 0) {
        if (!RenderPicture(request, true, encoder_, image_, jpeg_)) {
            log_.Error("cannot encode a picture of frame " + std::to_string(request.frameNumber));
            return {};
        }
        return jpeg_;
    }
    // The set is held in set_, so the returned bytes stay valid until the next call even if the
    // cache is cleared meanwhile.
    set_ = cache_.Get(request, cycleLength_, log_);
    if (!set_ || set_->empty()) {
        return {};
    }
    // Frame numbers start at 1. With a set of 4 pictures, frame 1 takes picture 0 and frame 6
    // takes picture 1.
    return (*set_)[(request.frameNumber - 1) % set_->size()];
}

}  // namespace travik::sim
