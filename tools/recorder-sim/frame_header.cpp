/*
 * Builds the 32-byte frame header from its fields. It also formats the 16-byte status text and
 * maps the quality level to the letter carried in byte 31.
 */
#include "frame_header.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"

namespace travik::sim {

FrameHeader BuildFrameHeader(const FrameHeaderFields& fields) {
    FrameHeader h{};
    std::memset(h.data(), '*', 4);
    // Lengths and sizes are stored little-endian. Height comes before width.
    PutU16LE(h, 4, fields.jpegLength);
    // Bytes 6..7 stay zero: nobody reads them.
    PutU16LE(h, 8, fields.height);
    PutU16LE(h, 10, fields.width);
    std::memcpy(h.data() + 12, fields.statusText.data(), kStatusTextSize);
    h[28] = fields.flags;
    h[29] = fields.alarmDetail;
    h[30] = fields.channel;
    h[31] = fields.qualityLetter;
    return h;
}

StatusText FrameStatusText(std::uint32_t frameNumber, std::uint8_t channel) {
    StatusText text{};
    char buffer[kStatusTextSize + 8];
    // Taking channel % 10 keeps the text to one channel digit, so channel 12 prints as CH2.
    const int n = std::snprintf(buffer, sizeof buffer, "F%010u CH%u", frameNumber,
                                static_cast<unsigned>(channel % 10));
    // "F0000000042 CH1" is 15 characters, so n is 15 and byte 15 stays zero. Longer output is cut
    // to 15 bytes, which keeps the final zero.
    std::memcpy(text.data(), buffer,
                n > 0 && static_cast<std::size_t>(n) < kStatusTextSize ? n : kStatusTextSize - 1);
    return text;
}

std::uint8_t QualityLetter(int quality) {
    switch (quality) {
        case 2:
            return 'K';
        case 3:
            return '2';
        default:
            return 'U';
    }
}

}  // namespace travik::sim
