// Record file bytes built by hand for the capture tests, field by field,
// independent of the program's own encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace travik::capture::testing {

using ByteVector = std::vector<std::uint8_t>;

// Low byte first, as in every multi-byte field of the file.
inline void Le16(ByteVector& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Little-endian: 0xC0A8010A becomes 0A 01 A8 C0.
inline void Le32(ByteVector& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// The 80-byte file header.
inline ByteVector HeaderBytes(std::uint32_t frames, std::uint32_t start, std::uint32_t last,
                              std::uint32_t address) {
    ByteVector out;
    // Frame count, start time, last time and address fill bytes 0 to 15; the model name is then
    // zero-padded to 32 bytes, ending at 48.
    Le32(out, frames);
    Le32(out, start);
    Le32(out, last);
    Le32(out, address);
    const std::string model = "QX519";
    out.insert(out.end(), model.begin(), model.end());
    out.resize(out.size() + 32 - model.size(), 0);
    Le32(out, 1001);
    // These four bytes follow the number 1001 at 52 to 55; the index refuses a file where they
    // differ.
    out.insert(out.end(), {0x1F, 0x3E, 0x22, 0x4F});
    out.resize(80, 0);
    return out;
}

struct HandTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, ms;
};

// The 40-byte frame record.
inline ByteVector RecordBytes(std::uint32_t index, std::uint32_t tick, std::uint32_t length,
                              std::uint8_t resolution, std::uint8_t quality, std::uint8_t channel,
                              const HandTime& t) {
    ByteVector out;
    // Index at 0, tick at 4, length at 8, a fixed marker at 12, then resolution, quality and
    // channel at 16 and zeros up to 24.
    Le32(out, index);
    Le32(out, tick);
    Le32(out, length);
    out.insert(out.end(), {0x23, 0xCE, 0xFB, 0xAD});
    out.insert(out.end(), {resolution, quality, channel, 0, 0, 0, 0, 0});
    // Eight 16-bit time fields fill bytes 24 to 39.
    for (std::uint16_t v :
         {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.ms}) {
        Le16(out, v);
    }
    return out;
}

// Record, picture, record.
inline ByteVector FrameBytes(const ByteVector& record, const ByteVector& picture) {
    ByteVector out = record;
    out.insert(out.end(), picture.begin(), picture.end());
    // The record is repeated after the picture, so a reader can rebuild either copy from the
    // other.
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

// A small stand-in picture: start-of-image, `fill` bytes, end-of-image.
inline ByteVector FakeJpeg(std::size_t fill, std::uint8_t value) {
    ByteVector out = {0xFF, 0xD8};
    // The result is fill plus 4 bytes long.
    out.resize(2 + fill, value);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace travik::capture::testing
