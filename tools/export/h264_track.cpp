// H.264 from the recorded pictures: each JPEG decoded, field pictures
// line-doubled as the viewer shows them, turned into 4:2:0 planes by
// TurboJPEG and handed to libavcodec's encoder.
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "capture/record_format.h"
#include "picture_track.h"
#include "video/double_lines.h"
#include "video/draw.h"
#include "video/picture.h"

namespace travik::exporting {
namespace {

// One tick is a millisecond for the encoder's time base and for packets alike, so the recorded
// ptsMs go straight into frame pts and the rescale in Send leaves packet times in milliseconds.
constexpr AVRational kMilliseconds{1, 1000};

// Nearest-neighbour resampling of blue-green-red rows, for a picture whose
// size differs from the stream's (the recording changed resolution).
void Resample(const std::uint8_t* src, int sw, int sh, int sstride, std::uint8_t* dst, int dw,
              int dh) {
    // Each output pixel takes the source pixel at the integer-scaled position; e.g. sw=352,
    // dw=704: x=5 gives 5*352/704=2, so each source pixel is repeated twice, and rows are picked
    // the same way.
    for (int y = 0; y < dh; ++y) {
        const std::uint8_t* row = src + static_cast<std::ptrdiff_t>(y * sh / dh) * sstride;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dw * 3;
        for (int x = 0; x < dw; ++x) {
            std::copy_n(row + (x * sw / dw) * 3, 3, out + x * 3);
        }
    }
}

// Begin fixes the stream size from the first picture and opens the encoder, Write turns each JPEG
// into a YUV frame and sends it, and End flushes. Packets go to the muxer as soon as the encoder
// hands them out.
class H264Track : public PictureTrack {
  public:
    // Allocation failures are not reported here but by Begin, which checks all three handles
    // before anything else.
    explicit H264Track(const AVCodec* codec)
        : codec_(codec),
          packet_(av_packet_alloc()),
          frame_(av_frame_alloc()),
          planes_(tjInitCompress()) {}
    // avcodec_free_context accepts a null context, so this also works when Begin never allocated
    // one.
    ~H264Track() override {
        avcodec_free_context(&context_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        if (planes_ != nullptr) {
            tjDestroy(planes_);
        }
    }
    Container container() const override { return Container::kMp4; }
    std::size_t LeftOut() const override { return leftOut_; }

    bool Begin(VideoMuxer& muxer, ConstBytes first, std::uint8_t resolutionCode,
               std::string& error) override {
        if (packet_ == nullptr || frame_ == nullptr || planes_ == nullptr) {
            error = "no memory";
            return false;
        }
        // The size comes from the first JPEG, else from the size recorded for the resolution code,
        // else from fixed values; PlanDraw's displayed size then replaces it, so a field picture
        // yields the line-doubled height.
        int width = 0, height = 0;
        if (!JpegSize(first, width, height)) {
            const auto recorded = capture::RecordedSizeFor(resolutionCode);
            width = recorded ? recorded->width : 704;
            height = recorded ? recorded->height : 288;
        }
        if (const auto plan = video::PlanDraw(width, height)) {
            width = plan->width;
            height = plan->height;
        }
        // 4:2:0 wants even sizes.
        width = std::max(2, width & ~1);
        height = std::max(2, height & ~1);
        context_ = avcodec_alloc_context3(codec_);
        if (context_ == nullptr) {
            error = "no memory";
            return false;
        }
        context_->width = width;
        context_->height = height;
        context_->pix_fmt = AV_PIX_FMT_YUV420P;
        context_->time_base = kMilliseconds;
        // Square pixels, matching the {1,1} aspect given to the muxer below.
        context_->sample_aspect_ratio = {1, 1};
        // The flag must be set before avcodec_open2 so that the headers land in extradata for
        // containers that want them there.
        if (muxer.WantsGlobalHeader()) {
            context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        // A fast preset: the file is already a fraction of the recording's size.
        av_opt_set(context_->priv_data, "preset", "veryfast", 0);
        // On failure context_ stays allocated and the destructor frees it.
        int rc = avcodec_open2(context_, codec_, nullptr);
        if (rc < 0) {
            error = std::string("the H.264 encoder ") + codec_->name +
                    " can't be used here: " + AvErrorText(rc);
            return false;
        }
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = width;
        frame_->height = height;
        rc = av_frame_get_buffer(frame_, 0);
        if (rc < 0) {
            error = "no memory for a frame";
            return false;
        }
        // The stream is described from the opened context, so it carries any extradata written
        // because of the global-header flag.
        AVCodecParameters* params = avcodec_parameters_alloc();
        if (params == nullptr || avcodec_parameters_from_context(params, context_) < 0) {
            avcodec_parameters_free(&params);
            error = "no memory";
            return false;
        }
        const bool added = muxer.AddVideo(*params, {1, 1}, error);
        avcodec_parameters_free(&params);
        // Room for line doubling up to a fixed largest size; Shown skips doubling for any plan
        // bigger than this.
        doubled_.resize(static_cast<std::size_t>(704) * 576 * 3);
        return added;
    }

    // The unnamed argument is not used; timing comes from ptsMs alone.
    bool Write(VideoMuxer& muxer, ConstBytes jpeg, std::int64_t ptsMs, std::int64_t,
               std::string& error) override {
        const std::uint8_t* rows = Shown(jpeg);
        if (rows == nullptr) {
            // No frame is sent, so the previous frame lasts until the next pts.
            ++leftOut_;  // the one before stays on screen
            return true;
        }
        // The encoder may still hold a reference to the last buffer; a fresh one is made if so.
        if (av_frame_make_writable(frame_) < 0) {
            error = "no memory for a frame";
            return false;
        }
        unsigned char* planes[3] = {frame_->data[0], frame_->data[1], frame_->data[2]};
        int strides[3] = {frame_->linesize[0], frame_->linesize[1], frame_->linesize[2]};
        // The source stride is width*3 because Shown returns rows at exactly the context's size,
        // either directly or through resampled_.
        if (tjEncodeYUVPlanes(planes_, rows, context_->width, context_->width * 3, context_->height,
                              TJPF_BGR, planes, strides, TJSAMP_420, 0) != 0) {
            error = std::string("colour conversion: ") + tjGetErrorStr2(planes_);
            return false;
        }
        frame_->pts = ptsMs;
        return Send(muxer, frame_, error);
    }

    // A null frame puts the encoder into drain mode; Send then collects every held-back packet
    // until AVERROR_EOF.
    bool End(VideoMuxer& muxer, std::string& error) override { return Send(muxer, nullptr, error); }

  private:
    // The picture as the viewer shows it, at the stream's size; nullptr when
    // it can't be decoded.
    const std::uint8_t* Shown(ConstBytes jpeg) {
        if (!picture_.Decode(jpeg)) {
            return nullptr;
        }
        const std::uint8_t* rows = picture_.Pixels();
        int w = picture_.Width(), h = picture_.Height();
        const auto plan = video::PlanDraw(w, h);
        // Doubling is used only when the plan asks for it, the result fits doubled_ and the SIMD
        // routine returns 1; otherwise the undoubled rows go on to the size check.
        if (plan && plan->doubleLines &&
            static_cast<std::size_t>(plan->width) * plan->height * 3 <= doubled_.size() &&
            video::DoubleLinesSimd(rows, doubled_.data(), w, h, plan->width, plan->height) == 1) {
            rows = doubled_.data();
            w = plan->width;
            h = plan->height;
        }
        // A picture from a resolution change is stretched to the stream size, so every frame has
        // the size the encoder was opened with.
        if (w == context_->width && h == context_->height) {
            return rows;
        }
        resampled_.resize(static_cast<std::size_t>(context_->width) * context_->height * 3);
        Resample(rows, w, h, w * 3, resampled_.data(), context_->width, context_->height);
        return resampled_.data();
    }

    bool Send(VideoMuxer& muxer, AVFrame* frame, std::string& error) {
        int rc = avcodec_send_frame(context_, frame);
        if (rc < 0) {
            error = "H.264 encoder: " + AvErrorText(rc);
            return false;
        }
        // One frame may give zero or several packets; EAGAIN means the encoder wants more input,
        // and EOF means the drain is complete.
        for (;;) {
            rc = avcodec_receive_packet(context_, packet_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                error = "H.264 encoder: " + AvErrorText(rc);
                return false;
            }
            // Both bases are milliseconds, so this leaves the times as they are while the two stay
            // equal.
            av_packet_rescale_ts(packet_, context_->time_base, kMilliseconds);
            if (!muxer.WriteVideo(*packet_, error)) {
                return false;
            }
        }
    }

    const AVCodec* codec_;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_;
    AVFrame* frame_;
    tjhandle planes_;
    video::Picture picture_;
    std::vector<std::uint8_t> doubled_;
    std::vector<std::uint8_t> resampled_;
    std::size_t leftOut_ = 0;
};

// libx264 is taken by name if present, else whichever encoder libavcodec finds for the H.264 codec
// id.
const AVCodec* DefaultH264Encoder() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    return codec != nullptr ? codec : avcodec_find_encoder(AV_CODEC_ID_H264);
}

}  // namespace

// Empty when no H.264 encoder exists.
std::string H264EncoderName() {
    const AVCodec* codec = DefaultH264Encoder();
    return codec != nullptr ? codec->name : "";
}

// A named encoder must exist and produce H.264; an empty name takes the default. On failure, error
// holds a sentence for the user and nullptr is returned.
std::unique_ptr<PictureTrack> MakeH264Track(const std::string& encoderName, std::string& error) {
    const AVCodec* codec = nullptr;
    if (!encoderName.empty()) {
        codec = avcodec_find_encoder_by_name(encoderName.c_str());
        if (codec == nullptr || codec->id != AV_CODEC_ID_H264) {
            error = "This system's libavcodec has no H.264 encoder named " + encoderName + ".";
            return nullptr;
        }
    } else {
        codec = DefaultH264Encoder();
    }
    if (codec == nullptr) {
        error =
            "This system's libavcodec has no H.264 encoder, so no MP4 can be made. Export to "
            "Matroska (.mkv) instead: it keeps the pictures exactly as recorded.";
        return nullptr;
    }
    return std::make_unique<H264Track>(codec);
}

}  // namespace travik::exporting
