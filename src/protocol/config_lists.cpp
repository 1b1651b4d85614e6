/*
 * Turns the numeric codes of the configuration pages into the texts they show, maps list positions
 * to baud rates and alarm durations and back, and decides from the firmware version which user
 * level is stored. The functions keep no state. A lookup that finds nothing gives an empty text or
 * list position 0 instead of failing.
 */
#include "protocol/config_lists.h"

#include <algorithm>

namespace travik::protocol {

std::string_view LevelName(std::uint16_t level) {
    switch (level) {
        case kLevelSupervisor:
            return "SUPERVISOR";
        case kLevelHighUser:
            return "HIGH USER";
        case kLevelNormalUser:
            return "NORMAL USER";
        case kLevelGuest:
            return "GUEST";
        default:
            return "";
    }
}

std::string_view LifeTimeName(std::uint32_t minutes) {
    switch (minutes) {
        case 1:
            return "1  MIN";
        case 5:
            return "5  MIN";
        case 10:
            return "10 MIN";
        case 60:
            return "1 HOUR";
        case 1440:
            return "1 DAY";
        case kLifeTimeInfinite:
            return "INFINITY";
        default:
            return "";
    }
}

// Position 7 and position -1 both give kBaudRates[0], 2400, so a bad selection is stored as the
// slowest rate.
std::uint32_t BaudRateAt(int position) {
    if (position < 0 || position >= static_cast<int>(kBaudRates.size())) {
        return kBaudRates[0];
    }
    return kBaudRates[static_cast<std::size_t>(position)];
}

// Only an exact match counts: 9600 gives 2, while 9601 gives 0, the same as 2400.
int BaudRatePosition(std::uint32_t rate) {
    const auto it = std::find(kBaudRates.begin(), kBaudRates.end(), rate);
    return it == kBaudRates.end() ? 0 : static_cast<int>(it - kBaudRates.begin());
}

// kAlarmDurations is not sorted: position 0 is 5 seconds and position 1 is 3.
std::uint16_t AlarmDurationAt(int position) {
    if (position < 0 || position >= static_cast<int>(kAlarmDurations.size())) {
        return kAlarmDurations[0];
    }
    return kAlarmDurations[static_cast<std::size_t>(position)];
}

int AlarmDurationPosition(std::uint16_t seconds) {
    const auto it = std::find(kAlarmDurations.begin(), kAlarmDurations.end(), seconds);
    return it == kAlarmDurations.end() ? 0 : static_cast<int>(it - kAlarmDurations.begin());
}

bool FirmwareLaterThan(std::string_view firmware, std::string_view reference) {
    constexpr std::size_t kVersionLength = 7;  // "1.0.4.1"
    if (firmware.size() != kVersionLength || reference.size() != kVersionLength) {
        return false;
    }
    for (std::size_t at = 0; at < kVersionLength; at += 2) {
        const auto mine = static_cast<unsigned char>(firmware[at]);
        const auto theirs = static_cast<unsigned char>(reference[at]);
        if (mine != theirs) {
            return mine > theirs;
        }
    }
    return false;
}

std::uint16_t LevelToStore(std::uint16_t level, std::string_view firmwareVersion) {
    if (level == kLevelNormalUser && !FirmwareLaterThan(firmwareVersion, "1.0.4.1")) {
        return kLevelHighUser;
    }
    return level;
}

}  // namespace travik::protocol
