// Which of the viewer window's guarded buttons each user level may use. No
// Qt here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace travik::ui {

inline constexpr int kGuardedCount = 10;
inline constexpr std::array<std::uint16_t, kGuardedCount> kGuardedControls = {
    1001, 1122, 1123, 1124, 1049, 1047, 1048, 8192, 8193, 8311};

struct UserLevelRight {
    int number;
    int rank;
    std::uint16_t levelCode;
    std::string_view name;
    std::array<bool, kGuardedCount> available;  // in the order of kGuardedControls
};

inline constexpr std::array<UserLevelRight, 4> kUserLevelRights = {{
    {0, 60, 0, "SUPERVISOR", {true, true, true, true, true, true, true, true, true, true}},
    {1, 40, 500, "HIGH USER", {true, true, true, false, true, true, false, true, true, false}},
    {2, 4, 600, "GUEST", {true, false, false, false, false, false, false, false, false, false}},
    {3, 20, 550, "NORMAL USER", {true, true, true, false, true, true, false, true, true, false}},
}};

// The level number of a level code from the login; other codes leave it as
// it was.
constexpr int LevelNumberForCode(std::uint16_t code, int previous) {
    for (const auto& right : kUserLevelRights) {
        if (right.levelCode == code) {
            return right.number;
        }
    }
    return previous;
}

// Whether level `number` may use control `id`; controls that are not
// guarded are everybody's, guarded ones nobody's at an unknown level.
constexpr bool MayUse(int number, std::uint16_t id) {
    const bool known = number >= 0 && number < static_cast<int>(kUserLevelRights.size());
    for (int i = 0; i < kGuardedCount; ++i) {
        if (kGuardedControls[i] == id) {
            return known && kUserLevelRights[number].available[i];
        }
    }
    return true;
}

constexpr int RankOf(int number) {
    return number >= 0 && number < static_cast<int>(kUserLevelRights.size())
               ? kUserLevelRights[number].rank
               : 0;
}

}  // namespace travik::ui
