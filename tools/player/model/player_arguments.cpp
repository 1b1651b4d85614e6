/*
 * Parses the player's arguments left to right into at most one file and an optional first picture.
 * It stops at the first problem and leaves its text in `error`. After a "--", every argument
 * counts as a file name, even one that starts with "--".
 */
#include "player_arguments.h"

#include <charconv>

namespace travik::player {

PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments) {
    PlayerArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && a == "--at") {
            if (i + 1 >= arguments.size()) {
                parsed.error = "--at needs a picture number";
                break;
            }
            const std::string& value = arguments[++i];
            std::size_t at = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), at);
            // from_chars into an unsigned type takes no sign. "-3" therefore fails, and so do
            // values too large for size_t. The end check refuses trailing text: "--at 12x" is an
            // error rather than 12.
            if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
                parsed.error = "--at needs a picture number, not \"" + value + "\"";
                break;
            }
            parsed.at = at;
        } else if (!optionsEnded && a.starts_with("--")) {
            parsed.error = "unknown option " + a;
            break;
        } else if (parsed.file.empty()) {
            parsed.file = a;
        } else {
            parsed.error = "one file only";
            break;
        }
    }
    return parsed;
}

}  // namespace travik::player
