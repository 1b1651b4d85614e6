/*
 * Decodes a length-prefixed key payload into a KeyString, and formats a KeyString as spaced hex
 * bytes followed by its repeat count and interval in decimal.
 */
#include "key_string.h"

#include <cstdio>

namespace travik::sim {

std::optional<KeyString> DecodeKeyPayload(ConstBytes payload) {
    if (payload.empty()) {
        return std::nullopt;
    }
    const std::size_t n = payload[0];
    // n + 3 counts the length byte, the n string bytes and the two trailing bytes; e.g. n = 5
    // needs at least 8 payload bytes, with repeat at index 6 and interval at index 7.
    if (n == 0 || n + 3 > payload.size()) {
        return std::nullopt;
    }
    KeyString key;
    key.bytes.assign(payload.begin() + 1, payload.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    key.repeat = payload[n + 1];
    key.interval = payload[n + 2];
    return key;
}

std::string KeyText(const KeyString& key) {
    std::string text;
    char part[16];
    for (const std::uint8_t b : key.bytes) {
        // The space goes in only once text is non-empty, so the first byte has no leading
        // separator; each part needs at most 4 of the 16 bytes.
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", b);
        text += part;
    }
    // Both bytes are promoted and printed in decimal, so repeat 1 and interval 50 give " x1/50".
    std::snprintf(part, sizeof part, " x%u/%u", key.repeat, key.interval);
    return text + part;
}

}  // namespace travik::sim
