/*
 * Parses and adjusts the stream's frame records: it recognises a record by its marks and JPEG
 * start, reads the little-endian header, finds where gathered bytes can be cut to resynchronise,
 * and rewrites the JPEG's declared size. Small lookups turn header codes and clock fields into
 * window settings. The functions share no state.
 */
#include "video/frame_record.h"

#include <algorithm>
#include <cstring>

namespace travik::video {
namespace {

constexpr std::uint8_t kMark = '*';

}  // namespace

bool IsFrameRecord(ConstBytes bytes) {
    return bytes.size() >= kFrameProbeSize && bytes[0] == kMark && bytes[1] == kMark &&
           bytes[2] == kMark && bytes[3] == kMark && bytes[32] == 0xFF && bytes[33] == 0xD8;
}

FrameHeader ParseFrameHeader(ConstBytes bytes) {
    FrameHeader h;
    if (bytes.size() < kFrameHeaderSize) {
        // Too short: every field stays zero.
        return h;
    }
    h.length = GetU16LE(bytes, 4);
    h.height = GetU16LE(bytes, 8);
    h.width = GetU16LE(bytes, 10);
    // The 16 status bytes at offsets 12..27 are copied as they are, with no terminator added.
    std::memcpy(h.statusText.data(), bytes.data() + 12, h.statusText.size());
    h.flags = bytes[28];
    h.alarmDetail = bytes[29];
    h.channel = bytes[30];
    h.quality = bytes[31];
    return h;
}

std::optional<std::size_t> FindRecordStart(ConstBytes gathered) {
    const std::size_t size = gathered.size();
    if (size < kFrameProbeSize) {
        return std::nullopt;
    }
    // A "*" at or after tail cannot be checked against all 34 bytes, so it is returned as a
    // possible start. With 100 bytes, tail is 66: a "*" at 70 is returned unchecked, while one at
    // 40 must begin a whole record.
    const std::size_t tail = size - kFrameProbeSize;
    for (std::size_t i = 0; i < size; ++i) {
        if (gathered[i] != kMark) {
            continue;
        }
        if (i >= tail || IsFrameRecord(gathered.subspan(i))) {
            return i;
        }
    }
    return std::nullopt;
}

bool PatchStartOfFrame(Bytes jpeg, std::uint16_t height, std::uint16_t width) {
    const std::size_t limit = std::min(jpeg.size(), kStartOfFrameSearch);
    for (std::size_t i = 0; i < limit && i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) {
            continue;
        }
        // Segment length (2), precision (1), then height and width.
        if (i + 8 >= jpeg.size()) {
            return false;
        }
        // With the marker at 20, height goes to bytes 25 and 26 and width to 27 and 28, which is
        // why byte i + 8 must exist.
        PutU16BE(jpeg, i + 5, height);
        PutU16BE(jpeg, i + 7, width);
        return true;
    }
    return false;
}

std::optional<PictureSize> PictureSizeFor(std::uint16_t width, std::uint16_t height) {
    switch (width) {
        case 640:
            return PictureSize{1, 1};
        case 320:
            return PictureSize{2, 1};
        case 352:
            // Any 352 height other than 240 counts as PAL, while 640 and 320 are NTSC at any
            // height.
            return height == 240 ? PictureSize{3, 1} : PictureSize{5, 2};
        case 704:
            return height == 240 ? PictureSize{4, 1} : PictureSize{6, 2};
        default:
            return std::nullopt;
    }
}

std::optional<WindowSwitch> WindowSwitchFor(std::uint8_t resolutionCode) {
    switch (resolutionCode) {
        case 1:
        case 4:
            return WindowSwitch{1, 0, 0};  // N_VGA
        case 2:
        case 3:
            return WindowSwitch{2, 1, 1};  // N_QVGA
        case 5:
            return WindowSwitch{2, 3, 1};  // P_QVGA
        case 6:
            return WindowSwitch{1, 2, 0};  // P_VGA
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> QualityFromCode(std::uint8_t code) {
    switch (code) {
        case 'U':
            return 1;
        case 'K':
            return 2;
        case '2':
            return 3;
        default:
            return std::nullopt;
    }
}

bool TriggerCloseTimeMatches(std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                             const LocalTimeFields& now) {
    if (now.hour != hour || now.minute != minute) {
        return false;
    }
    if (day == 1) {
        return true;
    }
    // Day 5 matches only when dayOfWeek is 3; day 2, 0 and values from 10 up fall through to
    // false.
    if (day >= 3 && day <= 8) {
        return now.dayOfWeek == day - 2;  // 3 Monday (1) .. 8 Saturday (6)
    }
    return day == 9 && now.dayOfWeek == 0;
}

}  // namespace travik::video
