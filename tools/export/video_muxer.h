// One exported video file written through libavformat. The container
// writes to a descriptor of ours through callbacks, so the library never
// opens a path (a name like "pipe:" or "http:..." stays a file name). Two
// streams: the pictures, and the local date and time of every picture as
// subtitles that common players show.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace travik::exporting {

enum class Container {
    kMatroska,  // SubRip text captions
    kMp4,       // 3GPP timed-text captions
};

class VideoMuxer {
  public:
    VideoMuxer() = default;
    ~VideoMuxer();
    VideoMuxer(const VideoMuxer&) = delete;
    VideoMuxer& operator=(const VideoMuxer&) = delete;

    // Prepares a file written to `fd` (the caller's; it must be seekable).
    bool Open(int fd, Container container, std::string& error);
    // Whether encoders must put their headers into the stream parameters.
    bool WantsGlobalHeader() const;
    // Before Start: the picture stream (its parameters copied; `sampleAspect`
    // 1:2 for pictures shown with their lines doubled), the caption stream
    // and the file's own tags.
    bool AddVideo(const AVCodecParameters& params, AVRational sampleAspect, std::string& error);
    bool AddCaptions(std::string& error);
    void SetTag(const char* key, const std::string& value);
    bool Start(std::string& error);

    // Times in milliseconds. The packet is given up (unreferenced).
    bool WriteVideo(AVPacket& packet, std::string& error);
    bool WriteCaption(const std::string& text, std::int64_t ptsMs, std::int64_t durationMs,
                      std::string& error);
    // The index and the sizes; the file is complete once this succeeds.
    bool Finish(std::string& error);

  private:
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int WriteBytes(void* opaque, const std::uint8_t* data, int size);
#else
    static int WriteBytes(void* opaque, std::uint8_t* data, int size);
#endif
    static std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence);
    bool Failed(const char* what, int code, std::string& error);

    Container container_ = Container::kMatroska;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVStream* video_ = nullptr;
    AVStream* captions_ = nullptr;
    AVPacket* caption_ = nullptr;
    int fd_ = -1;
    int ioError_ = 0;  // errno of the last failed write or seek
    bool started_ = false;
};

// Text for a libav error code.
std::string AvErrorText(int code);

}  // namespace travik::exporting
