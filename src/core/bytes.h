// Little-endian and big-endian field helpers over byte spans. Every byte layout
// of the program is read and written through these, with the offset checked by
// the caller against the span's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace travik {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

inline std::uint16_t GetU16LE(ConstBytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t GetU32LE(ConstBytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t GetU16BE(ConstBytes b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline void PutU16LE(Bytes b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32LE(Bytes b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
inline void PutU16BE(Bytes b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// Text of a zero-padded fixed-width field: up to the first zero byte or the
// field's end.
inline std::string GetFixedText(ConstBytes b, std::size_t at, std::size_t width) {
    const auto* begin = reinterpret_cast<const char*>(b.data() + at);
    const void* zero = std::memchr(begin, 0, width);
    return std::string(begin, zero ? static_cast<const char*>(zero) - begin : width);
}

// Writes `text` zero-padded into a fixed-width field; the text is cut so that
// at least one zero byte remains.
inline void PutFixedText(Bytes b, std::size_t at, std::size_t width, std::string_view text) {
    std::memset(b.data() + at, 0, width);
    const std::size_t n = text.size() < width ? text.size() : width - 1;
    std::memcpy(b.data() + at, text.data(), n);
}

}  // namespace travik
