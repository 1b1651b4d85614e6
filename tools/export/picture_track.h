// What goes into the picture stream of an export: the recorded JPEG
// pictures as they are (Matroska), or H.264 encoded from them (MP4).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/bytes.h"
#include "video_muxer.h"

namespace travik::exporting {

class PictureTrack {
  public:
    virtual ~PictureTrack() = default;
    virtual Container container() const = 0;
    // Adds the stream to `muxer`, sized from the first picture (or, when that
    // can't be read, from the recorded resolution code).
    virtual bool Begin(VideoMuxer& muxer, ConstBytes firstPicture, std::uint8_t resolutionCode,
                       std::string& error) = 0;
    // One picture at its time, shown until the next one (milliseconds).
    virtual bool Write(VideoMuxer& muxer, ConstBytes jpeg, std::int64_t ptsMs,
                       std::int64_t durationMs, std::string& error) = 0;
    // Sends what the encoder still holds.
    virtual bool End(VideoMuxer& muxer, std::string& error) = 0;
    // Pictures that could not be decoded and were left out (the copy leaves
    // none out: it keeps the bytes as recorded).
    virtual std::size_t LeftOut() const { return 0; }
};

std::unique_ptr<PictureTrack> MakeJpegCopyTrack();

// The H.264 encoder an MP4 export would use (libx264 where the system's
// libavcodec has it, else its default); empty when there is none.
std::string H264EncoderName();

// Nothing, with `error` saying why, when libavcodec has no H.264 encoder
// (or not the one named). An empty name takes libx264, else the default.
std::unique_ptr<PictureTrack> MakeH264Track(const std::string& encoderName, std::string& error);

// The size a JPEG's frame header gives; false when it can't be read.
bool JpegSize(ConstBytes jpeg, int& width, int& height);

}  // namespace travik::exporting
