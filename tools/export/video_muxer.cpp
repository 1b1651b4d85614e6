#include "video_muxer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

namespace travik::exporting {
namespace {

// The container's own buffer between the muxer and our writes.
constexpr int kIoBufferSize = 256 * 1024;
constexpr AVRational kMilliseconds{1, 1000};

// The 3GPP text sample entry after its common header: centred at the bottom,
// white 18-point sans-serif on a transparent box.
std::vector<std::uint8_t> TimedTextSampleEntry() {
    const std::string font = "Sans-Serif";
    std::vector<std::uint8_t> e = {
        0,    0,    0,    0,                 // display flags
        0x01,                                // horizontal justification: centre
        0xFF,                                // vertical justification: bottom
        0,    0,    0,    0,                 // background colour
        0,    0,    0,    0,    0, 0, 0, 0,  // default text box
        0,    0,    0,    0,                 // style record: first and last character
        0,    1,                             // font id
        0,                                   // face style
        18,                                  // font size
        0xFF, 0xFF, 0xFF, 0xFF,              // text colour
    };
    const std::uint32_t tableSize = 8 + 2 + 2 + 1 + static_cast<std::uint32_t>(font.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        e.push_back(static_cast<std::uint8_t>(tableSize >> shift));
    }
    for (const char c : std::string("ftab")) {
        e.push_back(static_cast<std::uint8_t>(c));
    }
    e.insert(e.end(), {0, 1, 0, 1, static_cast<std::uint8_t>(font.size())});
    e.insert(e.end(), font.begin(), font.end());
    return e;
}

}  // namespace

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

VideoMuxer::~VideoMuxer() {
    av_packet_free(&caption_);
    if (format_ != nullptr) {
        avformat_free_context(format_);
    }
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

bool VideoMuxer::Failed(const char* what, int code, std::string& error) {
    error = std::string(what) + ": " +
            (ioError_ != 0 ? std::strerror(ioError_) : AvErrorText(code).c_str());
    return false;
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int VideoMuxer::WriteBytes(void* opaque, const std::uint8_t* data, int size) {
#else
int VideoMuxer::WriteBytes(void* opaque, std::uint8_t* data, int size) {
#endif
    auto* self = static_cast<VideoMuxer*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->fd_, data + done, static_cast<std::size_t>(size - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            self->ioError_ = n < 0 ? errno : EIO;
            return AVERROR(self->ioError_);
        }
        done += static_cast<int>(n);
    }
    return size;
}

std::int64_t VideoMuxer::SeekTo(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<VideoMuxer*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat info {};
        return ::fstat(self->fd_, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(self->fd_, offset, whence & ~AVSEEK_FORCE);
    if (at < 0) {
        self->ioError_ = errno;
        return AVERROR(errno);
    }
    return at;
}

bool VideoMuxer::Open(int fd, Container container, std::string& error) {
    fd_ = fd;
    container_ = container;
    const char* name = container == Container::kMatroska ? "matroska" : "mp4";
    int rc = avformat_alloc_output_context2(&format_, nullptr, name, nullptr);
    if (rc < 0 || format_ == nullptr) {
        return Failed("no container", rc, error);
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    io_ = buffer != nullptr ? avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr,
                                                 &VideoMuxer::WriteBytes, &VideoMuxer::SeekTo)
                            : nullptr;
    if (io_ == nullptr) {
        av_free(buffer);
        return Failed("no memory", AVERROR(ENOMEM), error);
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    caption_ = av_packet_alloc();
    return caption_ != nullptr || Failed("no memory", AVERROR(ENOMEM), error);
}

bool VideoMuxer::WantsGlobalHeader() const {
    return format_ != nullptr && (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

bool VideoMuxer::AddVideo(const AVCodecParameters& params, AVRational sampleAspect,
                          std::string& error) {
    video_ = avformat_new_stream(format_, nullptr);
    if (video_ == nullptr) {
        return Failed("no video stream", AVERROR(ENOMEM), error);
    }
    const int rc = avcodec_parameters_copy(video_->codecpar, &params);
    if (rc < 0) {
        return Failed("video stream", rc, error);
    }
    video_->codecpar->codec_tag = 0;
    video_->codecpar->sample_aspect_ratio = sampleAspect;
    video_->sample_aspect_ratio = sampleAspect;
    video_->time_base = kMilliseconds;
    video_->disposition = AV_DISPOSITION_DEFAULT;
    return true;
}

bool VideoMuxer::AddCaptions(std::string& error) {
    captions_ = avformat_new_stream(format_, nullptr);
    if (captions_ == nullptr) {
        return Failed("no caption stream", AVERROR(ENOMEM), error);
    }
    AVCodecParameters* par = captions_->codecpar;
    par->codec_type = AVMEDIA_TYPE_SUBTITLE;
    if (container_ == Container::kMatroska) {
        par->codec_id = AV_CODEC_ID_SUBRIP;
    } else {
        par->codec_id = AV_CODEC_ID_MOV_TEXT;
        const std::vector<std::uint8_t> entry = TimedTextSampleEntry();
        par->extradata =
            static_cast<std::uint8_t*>(av_mallocz(entry.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (par->extradata == nullptr) {
            return Failed("no memory", AVERROR(ENOMEM), error);
        }
        std::memcpy(par->extradata, entry.data(), entry.size());
        par->extradata_size = static_cast<int>(entry.size());
    }
    captions_->time_base = kMilliseconds;
    // Players show a default subtitle track without being asked.
    captions_->disposition = AV_DISPOSITION_DEFAULT;
    av_dict_set(&captions_->metadata, "title", "Recorded date and time", 0);
    return true;
}

void VideoMuxer::SetTag(const char* key, const std::string& value) {
    av_dict_set(&format_->metadata, key, value.c_str(), 0);
}

bool VideoMuxer::Start(std::string& error) {
    AVDictionary* options = nullptr;
    if (container_ == Container::kMatroska) {
        // The manifest's SHA-256 covers the whole file; CRC-32 elements
        // would cost a fifth of the export for nothing more.
        av_dict_set(&options, "write_crc32", "0", 0);
    }
    const int rc = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (rc < 0) {
        return Failed("can't begin the file", rc, error);
    }
    started_ = true;
    return true;
}

bool VideoMuxer::WriteVideo(AVPacket& packet, std::string& error) {
    packet.stream_index = video_->index;
    av_packet_rescale_ts(&packet, kMilliseconds, video_->time_base);
    const int rc = av_interleaved_write_frame(format_, &packet);
    return rc >= 0 || Failed("can't write a picture", rc, error);
}

bool VideoMuxer::WriteCaption(const std::string& text, std::int64_t ptsMs, std::int64_t durationMs,
                              std::string& error) {
    if (captions_ == nullptr) {
        return true;
    }
    // A timed-text sample begins with its length; SubRip is the bare text.
    const std::size_t prefix = container_ == Container::kMp4 ? 2 : 0;
    int rc = av_new_packet(caption_, static_cast<int>(prefix + text.size()));
    if (rc < 0) {
        return Failed("no memory", rc, error);
    }
    if (prefix == 2) {
        caption_->data[0] = static_cast<std::uint8_t>(text.size() >> 8);
        caption_->data[1] = static_cast<std::uint8_t>(text.size());
    }
    std::memcpy(caption_->data + prefix, text.data(), text.size());
    caption_->pts = caption_->dts = ptsMs;
    caption_->duration = durationMs;
    caption_->flags = AV_PKT_FLAG_KEY;
    caption_->stream_index = captions_->index;
    av_packet_rescale_ts(caption_, kMilliseconds, captions_->time_base);
    rc = av_interleaved_write_frame(format_, caption_);
    return rc >= 0 || Failed("can't write a caption", rc, error);
}

bool VideoMuxer::Finish(std::string& error) {
    if (!started_) {
        error = "the file was not begun";
        return false;
    }
    started_ = false;
    int rc = av_write_trailer(format_);
    if (rc < 0) {
        return Failed("can't end the file", rc, error);
    }
    avio_flush(io_);
    rc = io_->error;
    return rc >= 0 || Failed("can't end the file", rc, error);
}

}  // namespace travik::exporting
