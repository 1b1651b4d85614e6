// The frame records of the picture stream: a 32-byte header followed by the
// JPEG picture. Pure functions over byte spans, so that the assembler's
// parsing, resynchronisation and size correction can be tested alone.
//
// Header layout (little-endian):
//   0  4  "****"
//   4  2  JPEG length
//   6  2  unused
//   8  2  height in lines
//  10  2  width in pixels
//  12 16  status text
//  28  1  status flags: bit 0 R.E.T.R. on; bits 1 and 4 both set = alarm
//  29  1  alarm detail
//  30  1  channel (1, 2; 0 = do not show)
//  31  1  quality code ('U', 'K', '2')
//  32     JPEG, beginning with FF D8
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/bytes.h"

namespace travik::video {

inline constexpr std::size_t kFrameHeaderSize = 32;
// Header plus the start-of-image marker: what it takes to recognise a record.
inline constexpr std::size_t kFrameProbeSize = 34;
// The baseline start-of-frame marker is looked for in this many leading bytes.
inline constexpr std::size_t kStartOfFrameSearch = 100;

struct FrameHeader {
    std::uint16_t length = 0;  // JPEG bytes after the header
    std::uint16_t height = 0;
    std::uint16_t width = 0;
    std::array<char, 16> statusText{};
    std::uint8_t flags = 0;
    std::uint8_t alarmDetail = 0;
    std::uint8_t channel = 0;
    std::uint8_t quality = 0;

    bool RetrOn() const { return (flags & 0x01) != 0; }
    bool Alarm() const { return (flags & 0x12) == 0x12; }
};

// True when `bytes` holds at least 34 bytes that begin with "****" and carry
// FF D8 at offset 32.
bool IsFrameRecord(ConstBytes bytes);

// The header fields of the first 32 bytes; `bytes` must hold at least 32.
FrameHeader ParseFrameHeader(ConstBytes bytes);

// Where gathered bytes that do not begin with a record should be cut: the
// first "*" that starts a complete record, or that lies in the last 34 bytes
// (a record may begin there and go on in the next buffer). Nothing when no
// record can begin anywhere in `gathered`. Only meaningful for 34 bytes or
// more.
std::optional<std::size_t> FindRecordStart(ConstBytes gathered);

// Writes height and width (big-endian) into the baseline start-of-frame
// segment when its marker FF C0 begins within the first 100 bytes and the
// four size bytes lie inside `jpeg`. Returns whether it patched.
bool PatchStartOfFrame(Bytes jpeg, std::uint16_t height, std::uint16_t width);

// Picture size as the window knows it.
struct PictureSize {
    std::uint8_t resolutionCode;  // 1..6
    std::uint8_t videoStandard;   // 1 NTSC, 2 PAL
};
// Nothing for a width other than 640, 320, 352 and 704.
std::optional<PictureSize> PictureSizeFor(std::uint16_t width, std::uint16_t height);

// What a new resolution code does to the window.
struct WindowSwitch {
    std::uint8_t windowResolution;  // also the "Image Resolution" setting
    std::uint16_t windowMode;       // layout index
    int resolutionButton;           // button position
};
std::optional<WindowSwitch> WindowSwitchFor(std::uint8_t resolutionCode);

// 'U' 1, 'K' 2, '2' 3; nothing for any other byte.
std::optional<std::uint8_t> QualityFromCode(std::uint8_t code);

// Local time as the trigger close time rule needs it.
struct LocalTimeFields {
    int hour = 0;
    int minute = 0;
    int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};

// Day values: 1 every day, 3..8 Monday..Saturday, 9 Sunday; 2 (and any other
// value) never.
bool TriggerCloseTimeMatches(std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                             const LocalTimeFields& now);

}  // namespace travik::video
