// The fixed value lists behind the configuration pages: user levels, life
// times, baud rates, alarm durations, and the firmware rule for level 550.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace travik::protocol {

inline constexpr std::uint16_t kLevelSupervisor = 0;
inline constexpr std::uint16_t kLevelHighUser = 500;
inline constexpr std::uint16_t kLevelNormalUser = 550;
inline constexpr std::uint16_t kLevelGuest = 600;

inline constexpr std::uint32_t kLifeTimeInfinite = 0xFFFFFFFF;

// "SUPERVISOR", "HIGH USER", "NORMAL USER", "GUEST"; empty for other codes.
std::string_view LevelName(std::uint16_t level);

// "1  MIN", "5  MIN", "10 MIN", "1 HOUR", "1 DAY", "INFINITY" for 1, 5, 10,
// 60, 1440 minutes and unlimited; empty for other values.
std::string_view LifeTimeName(std::uint32_t minutes);

inline constexpr std::array<std::uint32_t, 7> kBaudRates = {2400,  4800,  9600,  19200,
                                                            38400, 57600, 115200};

// The rate at a list position; any other position gives 2400.
std::uint32_t BaudRateAt(int position);
// The list position of a rate; a rate not in the list gives position 0.
int BaudRatePosition(std::uint32_t rate);

inline constexpr std::array<std::uint16_t, 6> kAlarmDurations = {5, 3, 15, 30, 60, 1800};

// The seconds at a list position; any other position gives position 0's value.
std::uint16_t AlarmDurationAt(int position);
// The list position of a duration; a value not in the list gives position 0.
int AlarmDurationPosition(std::uint16_t seconds);

// True when both texts are seven characters and `firmware`'s characters at
// 0, 2, 4 and 6 are greater than `reference`'s, most significant first.
bool FirmwareLaterThan(std::string_view firmware, std::string_view reference);

// The level as the device takes it: 550 only from firmware later than
// "1.0.4.1", otherwise 500; other levels unchanged.
std::uint16_t LevelToStore(std::uint16_t level, std::string_view firmwareVersion);

}  // namespace travik::protocol
