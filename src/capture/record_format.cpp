/*
 * Turns record file headers and frame records into their little-endian byte layout and back, and
 * maps a record's resolution and quality codes and a dotted server address to the values stored or
 * shown. Encoding writes into a span the caller has sized, and decoding reads from a span it
 * checks for length first. Decoding a header does not check its constants, so callers test the
 * result with IsRecordFile.
 */
#include "capture/record_format.h"

#include <algorithm>

#include "protocol/address_text.h"

namespace travik::capture {

void EncodeRecordHeader(const RecordHeader& h, Bytes out) {
    // Zeroing first leaves the reserved bytes zero: 56..79 here, and 19..23 and 20..23 in a frame
    // record. Only kRecordHeaderSize bytes are touched.
    std::fill(out.begin(), out.begin() + kRecordHeaderSize, std::uint8_t{0});
    PutU32LE(out, 0, h.frameCount);
    PutU32LE(out, 4, h.startSeconds);
    PutU32LE(out, 8, h.lastSeconds);
    PutU32LE(out, 12, h.serverAddress);
    PutFixedText(out, 16, kRecordModelSize, h.model);
    PutU32LE(out, 48, h.version);
    PutU32LE(out, 52, h.magic);
}

std::optional<RecordHeader> DecodeRecordHeader(ConstBytes in) {
    if (in.size() < kRecordHeaderSize) {
        return std::nullopt;
    }
    // Any 80 bytes decode, even ones from a file that is not a record file.
    RecordHeader h;
    h.frameCount = GetU32LE(in, 0);
    h.startSeconds = GetU32LE(in, 4);
    h.lastSeconds = GetU32LE(in, 8);
    h.serverAddress = GetU32LE(in, 12);
    h.model = GetFixedText(in, 16, kRecordModelSize);
    h.version = GetU32LE(in, 48);
    h.magic = GetU32LE(in, 52);
    return h;
}

void EncodeFrameRecord(const FrameRecord& r, Bytes out) {
    std::fill(out.begin(), out.begin() + kFrameRecordSize, std::uint8_t{0});
    PutU32LE(out, 0, r.index);
    PutU32LE(out, 4, r.tickMs);
    PutU32LE(out, 8, r.length);
    PutU32LE(out, 12, kFrameMarker);
    out[16] = r.resolution;
    out[17] = r.quality;
    out[18] = r.channel;
    // Each field takes two bytes from offset 24 in this order, so the last one, milliseconds (i =
    // 7), lands at 24 + 14 = 38.
    const std::uint16_t fields[8] = {r.time.year,   r.time.month,       r.time.dayOfWeek,
                                     r.time.day,    r.time.hour,        r.time.minute,
                                     r.time.second, r.time.milliseconds};
    for (std::size_t i = 0; i < 8; ++i) {
        PutU16LE(out, 24 + 2 * i, fields[i]);
    }
}

std::optional<FrameRecord> DecodeFrameRecord(ConstBytes in) {
    // Without the marker at offset 12, arbitrary bytes would pass as a record, which the index's
    // resynchronising search relies on to reject.
    if (in.size() < kFrameRecordSize || GetU32LE(in, 12) != kFrameMarker) {
        return std::nullopt;
    }
    FrameRecord r;
    r.index = GetU32LE(in, 0);
    r.tickMs = GetU32LE(in, 4);
    r.length = GetU32LE(in, 8);
    r.resolution = in[16];
    r.quality = in[17];
    r.channel = in[18];
    r.time.year = GetU16LE(in, 24);
    r.time.month = GetU16LE(in, 26);
    r.time.dayOfWeek = GetU16LE(in, 28);
    r.time.day = GetU16LE(in, 30);
    r.time.hour = GetU16LE(in, 32);
    r.time.minute = GetU16LE(in, 34);
    r.time.second = GetU16LE(in, 36);
    r.time.milliseconds = GetU16LE(in, 38);
    return r;
}

const char* RecordedQualityName(std::uint8_t quality) {
    switch (quality) {
        case 1:
            return "high";
        case 2:
            return "middle";
        case 3:
            return "low";
        default:
            return "unknown";
    }
}

// Code 0 and codes above 6 give nothing.
std::optional<RecordedSize> RecordedSizeFor(std::uint8_t code) {
    switch (code) {
        case 1:
            return RecordedSize{640, 240};
        case 2:
            return RecordedSize{320, 240};
        case 3:
            return RecordedSize{352, 240};
        case 4:
            return RecordedSize{704, 240};
        case 5:
            return RecordedSize{352, 288};
        case 6:
            return RecordedSize{704, 288};
        default:
            return std::nullopt;
    }
}

std::uint32_t PackServerAddress(const std::string& dotted) {
    const auto address = protocol::ParseDottedAddress(dotted);
    if (!address) {
        return 0;
    }
    return (std::uint32_t{(*address)[0]} << 24) | (std::uint32_t{(*address)[1]} << 16) |
           (std::uint32_t{(*address)[2]} << 8) | (*address)[3];
}

}  // namespace travik::capture
