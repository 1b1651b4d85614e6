// The rule of the port edits (login dialog, configuration pages): on every
// change the text is reduced to its digits and read as a decimal number; a
// number outside 1..65535 is wrong (message 4054) and the edit falls back to
// a default port. No Qt here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travik::dialogs {

// Texts this long are left as they are.
inline constexpr std::size_t kPortTextLimit = 256;

struct PortEdit {
    std::string text;    // what the edit shows afterwards
    bool wrong = false;  // show 4054
};

// The edit after a change to `text`. An edit without digits is left empty:
// an empty port is refused when the dialog is confirmed (4055), not here.
PortEdit CheckPortText(std::string_view text, std::uint16_t fallback);

// The port a confirmed edit holds: nothing when it is not 1..65535 in digits.
std::optional<std::uint16_t> ReadPort(std::string_view text);

}  // namespace travik::dialogs
