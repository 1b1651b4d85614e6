/*
 * Parses and cleans port edit text: ReadPort accepts only a non-empty, all-digit 1..65535, and
 * CheckPortText strips non-digits and falls back to the given port when the digits fail ReadPort.
 */
#include "dialogs/port_text.h"

namespace travik::dialogs {

std::optional<std::uint16_t> ReadPort(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // The check runs after each digit, so a long digit string stops before the 32-bit value
        // can overflow; leading zeros pass, and "080" reads as 80.
        if (value > 65535) {
            return std::nullopt;
        }
    }
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

PortEdit CheckPortText(std::string_view text, std::uint16_t fallback) {
    if (text.size() >= kPortTextLimit) {
        return {std::string(text), false};
    }
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    if (digits.empty()) {
        return {digits, false};
    }
    if (!ReadPort(digits)) {
        return {std::to_string(fallback), true};
    }
    return {digits, false};
}

}  // namespace travik::dialogs
