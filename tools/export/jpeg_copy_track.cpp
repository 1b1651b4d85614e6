/*
 * Wraps recorded JPEG pictures unchanged as an MJPEG stream for a Matroska export. JpegSize reads
 * only a JPEG's header through libjpeg-turbo. Begin uses it on the first picture to size the
 * stream and to choose a pixel aspect. Write then copies each picture's bytes into one reused
 * packet and hands it to the muxer. Begin must succeed before Write is called; End has nothing to
 * flush.
 */
#include <turbojpeg.h>

#include <cstring>

#include "capture/record_format.h"
#include "picture_track.h"
#include "video/draw.h"

namespace travik::exporting {

// Returns false for an empty buffer, an unreadable header or a zero size. Once the handle exists,
// it is destroyed on every path.
bool JpegSize(ConstBytes jpeg, int& width, int& height) {
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) {
        return false;
    }
    int subsampling = 0, colorspace = 0;
    const bool ok = !jpeg.empty() && tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width,
                                                         &height, &subsampling, &colorspace) == 0;
    tjDestroy(handle);
    return ok && width > 0 && height > 0;
}

namespace {

class JpegCopyTrack : public PictureTrack {
  public:
    // packet_ is null if allocation fails; Begin reports that before anything writes through it.
    JpegCopyTrack() : packet_(av_packet_alloc()) {}
    ~JpegCopyTrack() override { av_packet_free(&packet_); }
    Container container() const override { return Container::kMatroska; }

    bool Begin(VideoMuxer& muxer, ConstBytes first, std::uint8_t resolutionCode,
               std::string& error) override {
        if (packet_ == nullptr) {
            error = "no memory";
            return false;
        }
        int width = 0, height = 0;
        if (!JpegSize(first, width, height)) {
            const auto recorded = capture::RecordedSizeFor(resolutionCode);
            // When neither the picture nor the resolution code yields a size, 704 by 288 is
            // assumed.
            width = recorded ? recorded->width : 704;
            height = recorded ? recorded->height : 288;
        }
        AVCodecParameters* params = avcodec_parameters_alloc();
        if (params == nullptr) {
            error = "no memory";
            return false;
        }
        params->codec_type = AVMEDIA_TYPE_VIDEO;
        params->codec_id = AV_CODEC_ID_MJPEG;
        params->width = width;
        params->height = height;
        params->format = AV_PIX_FMT_YUVJ420P;
        // Field pictures are shown with their lines doubled: tall pixels.
        const auto plan = video::PlanDraw(width, height);
        AVRational aspect{1, 1};
        // The sample aspect is plan width times picture height over plan height times picture
        // width. For example, a 704x288 picture planned as 704x576 gives 704·288 : 576·704, which
        // reduces to 1:2. Without doubled lines the aspect stays 1:1.
        if (plan && plan->doubleLines) {
            av_reduce(&aspect.num, &aspect.den, std::int64_t{plan->width} * height,
                      std::int64_t{plan->height} * width, 1 << 16);
        }
        const bool added = muxer.AddVideo(*params, aspect, error);
        // params is freed whether or not AddVideo succeeded; the muxer gets it only by reference
        // during the call.
        avcodec_parameters_free(&params);
        return added;
    }

    bool Write(VideoMuxer& muxer, ConstBytes jpeg, std::int64_t ptsMs, std::int64_t durationMs,
               std::string& error) override {
        const int rc = av_new_packet(packet_, static_cast<int>(jpeg.size()));
        if (rc < 0) {
            error = "no memory for a picture";
            return false;
        }
        std::memcpy(packet_->data, jpeg.data(), jpeg.size());
        packet_->pts = packet_->dts = ptsMs;
        packet_->duration = durationMs;
        // Every JPEG decodes on its own, so each packet is marked a key frame. pts and dts are
        // equal because pictures are never reordered.
        packet_->flags = AV_PKT_FLAG_KEY;
        return muxer.WriteVideo(*packet_, error);
    }

    bool End(VideoMuxer&, std::string&) override { return true; }

  private:
    AVPacket* packet_;
};

}  // namespace

std::unique_ptr<PictureTrack> MakeJpegCopyTrack() {
    return std::make_unique<JpegCopyTrack>();
}

}  // namespace travik::exporting
