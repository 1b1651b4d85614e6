// Numbers typed on the command line and on the control console, and the
// decimal fields of the client's texts.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace travik::sim {

// Decimal, or hexadecimal with 0x; nothing for anything else or above `max`.
inline std::optional<unsigned long> Number(const std::string& text, unsigned long max) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    unsigned long value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

// Plain decimal of at most `maxChars` characters in a field of the client's
// texts (a sign only where T takes one); nothing for anything else.
template <typename T>
std::optional<T> Decimal(std::string_view text, std::size_t maxChars = 9) {
    T value = 0;
    if (text.empty() || text.size() > maxChars) {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace travik::sim
