// The player's command line: "TravikPlayer [FILE] [--at INDEX]". INDEX is the
// picture to show first, counted from 0 as the player's index counts them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace travik::player {

struct PlayerArguments {
    std::string file;               // empty: none given
    std::optional<std::size_t> at;  // none: the first picture
    std::string error;              // what was wrong, empty when nothing
};

// `arguments` without the program's name.
PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments);

}  // namespace travik::player
