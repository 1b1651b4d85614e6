// The record file (".vsr") layout: an 80-byte file header, then per picture a
// 40-byte frame record, the JPEG bytes as received and the same 40-byte
// record again, so that the file can be walked backwards as well. Pure
// functions over byte spans; all integers little-endian.
//
// File header:                      Frame record:
//   0  4  frame count                 0  4  frame index in the file, from 0
//   4  4  start time, tick s          4  4  tick count, ms
//   8  4  last frame's time, tick s   8  4  JPEG length
//  12  4  server IPv4 (a.b.c.d as    12  4  0xADFBCE23
//         a<<24|b<<16|c<<8|d)        16  1  resolution code 1..6
//  16 32  model text "QX519"         17  1  quality 1 high, 2 middle, 3 low
//  48  4  1001                       18  1  channel 1 or 2
//  52  4  0x4F223E1F                 19  5  zero
//  56 24  zero                       24 16  local time (year, month, day of
//                                           week, day, hour, minute, second, ms)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "capture/system_time.h"
#include "core/bytes.h"

namespace travik::capture {

inline constexpr std::size_t kRecordHeaderSize = 80;
inline constexpr std::size_t kFrameRecordSize = 40;
inline constexpr std::uint32_t kRecordVersion = 1001;
inline constexpr std::uint32_t kRecordMagic = 0x4F223E1F;
inline constexpr std::uint32_t kFrameMarker = 0xADFBCE23;
inline constexpr char kRecordModel[] = "QX519";
inline constexpr std::size_t kRecordModelSize = 32;

// A file takes this many pictures; the next one opens a new file.
inline constexpr std::uint32_t kFramesPerRecordFile = 6000;
// The header on disk is brought up to date after every this many pictures.
inline constexpr std::uint32_t kHeaderRewriteInterval = 10;
// The largest picture a record may hold: the show buffer's size.
inline constexpr std::uint32_t kMaxRecordedPicture = 1'572'864;

struct RecordHeader {
    std::uint32_t frameCount = 0;
    std::uint32_t startSeconds = 0;
    std::uint32_t lastSeconds = 0;
    std::uint32_t serverAddress = 0;
    std::string model = kRecordModel;
    std::uint32_t version = kRecordVersion;
    std::uint32_t magic = kRecordMagic;

    bool IsRecordFile() const { return version == kRecordVersion && magic == kRecordMagic; }
};

struct FrameRecord {
    std::uint32_t index = 0;
    std::uint32_t tickMs = 0;
    std::uint32_t length = 0;
    std::uint8_t resolution = 0;
    std::uint8_t quality = 0;
    std::uint8_t channel = 0;
    SystemTime time;
    bool operator==(const FrameRecord&) const = default;
};

// `out` must hold kRecordHeaderSize bytes.
void EncodeRecordHeader(const RecordHeader& header, Bytes out);
// Nothing when `in` is shorter than the header.
std::optional<RecordHeader> DecodeRecordHeader(ConstBytes in);

// `out` must hold kFrameRecordSize bytes.
void EncodeFrameRecord(const FrameRecord& record, Bytes out);
// Nothing when `in` is shorter than a record or lacks the marker.
std::optional<FrameRecord> DecodeFrameRecord(ConstBytes in);

// Width and height of the pictures a resolution code stands for, as they
// are recorded (full-width pictures are shown with their lines doubled);
// nothing for an unknown code.
struct RecordedSize {
    int width = 0;
    int height = 0;
};
std::optional<RecordedSize> RecordedSizeFor(std::uint8_t resolutionCode);

// "high", "middle" or "low" for a quality code; "unknown" for another.
const char* RecordedQualityName(std::uint8_t quality);

// The dotted server address packed with the first number in the most
// significant byte; 0 when the text is not an address.
std::uint32_t PackServerAddress(const std::string& dotted);

}  // namespace travik::capture
