// The player's texts in the language of the program's string table (English
// unless a translation was loaded at start).
#pragma once

#include <QString>
#include <cstdint>

#include "resources/player_string_ids.h"
#include "resources/string_table.h"

namespace travik::player {

inline QString Text(std::uint32_t id) {
    return QString::fromStdString(resources::LoadString(id));
}

}  // namespace travik::player
