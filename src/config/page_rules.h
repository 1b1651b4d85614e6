// The configuration pages' field rules, value lists and the pages each device
// type gets. Pure functions: a rule returns the message number to show (0 for
// none) and the value the field takes; the page shows both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travik::config {

enum class ConfigPage {
    Network,
    Mail,
    Ftp,
    FilePath,
    Account,
    ToolBox,
    Peripheral,
    OnlineUser,
    Alarm,
    Retr,
};

// The pages of the sheet in tab order for a device type character.
std::vector<ConfigPage> PagesFor(std::uint8_t deviceType);
// "Network", "Mail", "FTP", "File Path", "Account ", "ToolBox", "Peripheral",
// "Online User", "Alarm", "R.E.T.R.".
std::string_view PageTitle(ConfigPage page);

// ---- number fields ---------------------------------------------------------

// A number field after the user changed its text: the text reduced to its
// digits, the number it holds (nothing while empty) and the message to show.
struct NumberField {
    std::string text;
    std::optional<std::uint32_t> value;
    std::uint32_t message = 0;
    bool operator==(const NumberField&) const = default;
};

inline constexpr std::uint16_t kNetworkPortFallback = 80;
inline constexpr std::uint16_t kFtpPortFallback = 21;

// Web port (network page, fallback 80) and FTP port (fallback 21): outside
// 1..65535 shows 4054 and the field becomes the fallback.
NumberField PortFieldChanged(std::string_view text, std::uint16_t fallback);
// Leaving the network or FTP page: 4090 while the port is empty (the page stays).
std::uint32_t PortFieldLeaving(std::string_view text);

inline constexpr std::uint16_t kMaxUsersLimit = 5;
inline constexpr std::uint16_t kMaxUsersAfterZero = 3;

// "Max User :": above 5 shows 4043 and becomes 5; 0 shows 4043 and becomes 3.
NumberField MaxUsersFieldChanged(std::string_view text);
// Leaving the account page: 4042 while "Max User :" is empty.
std::uint32_t MaxUsersFieldLeaving(std::string_view text);

// ---- text fields -----------------------------------------------------------

// The longest text each field takes: its width in the configuration block
// less the zero that ends it. The pages set them as the fields' limits; a
// longer value is never applied.
inline constexpr std::size_t kMailServerMax = 63;
inline constexpr std::size_t kMailFromMax = 63;
inline constexpr std::size_t kMailAddressMax = 63;
inline constexpr std::size_t kMailUserMax = 31;
inline constexpr std::size_t kMailPasswordMax = 31;
inline constexpr std::size_t kFtpServerMax = 31;
inline constexpr std::size_t kFtpUserMax = 15;
inline constexpr std::size_t kFtpPasswordMax = 15;
inline constexpr std::size_t kFtpDirectoryMax = 31;
inline constexpr std::size_t kAccountNameMax = 15;
inline constexpr std::size_t kAccountPasswordMax = 15;

// ---- value lists -----------------------------------------------------------

// User level list: SUPERVISOR, HIGH USER, NORMAL USER, GUEST.
inline constexpr std::array<std::uint16_t, 4> kLevelList = {0, 500, 550, 600};
// Life time list in minutes: 1, 5, 10, 60, 1440, unlimited.
inline constexpr std::array<std::uint32_t, 6> kLifeTimeList = {1, 5, 10, 60, 1440, 0xFFFFFFFF};

// Position of a level or life time in its list; nothing for another value.
std::optional<int> LevelPosition(std::uint16_t level);
std::optional<int> LifeTimePosition(std::uint32_t minutes);

// The account list's texts: the level name, and the life time as "1  MIN",
// "5  MIN", "10 MIN", "1 HOUR", "1 DAY" or "INFINITY" (other values in minutes,
// "%lu MIN").
std::string LevelText(std::uint16_t level);
std::string LifeTimeText(std::uint32_t minutes);

// The tool-box page's "Turbo step :" list: repeat counts 1..10 (kept client-side).
inline constexpr int kTurboStepCount = 10;
int TurboStepAt(int position);  // 1..10; other positions give 1
int TurboStepPosition(int step);

// Alarm page: the Email/FTP check boxes as the record method (0 e-mail,
// 1 FTP, 2 both); nothing when neither is checked (the method then stays).
std::optional<std::uint8_t> RecordMethodFromChecks(bool email, bool ftp);
struct MethodChecks {
    bool email = false, ftp = false;
    bool operator==(const MethodChecks&) const = default;
};
// Neither box for a method other than 0..2.
MethodChecks ChecksFromRecordMethod(std::uint8_t method);

// Alarm page "Post image number :" list: position of a stored picture count.
int PostPicturesPosition(std::uint8_t count);

// Alarm page "Image Resolution :" radios, in order: the two smaller sizes for
// the requested picture size code and video standard (1 'N', 2 'P'), then
// "VGA". Radio i stands for picture size 3 - i (3 small, 2 medium, 1 VGA).
std::array<std::string, 3> AlarmPictureSizeLabels(std::uint32_t sizeCode,
                                                  std::uint8_t videoStandard);
std::uint8_t PictureSizeFromRadio(int radio);
int RadioFromPictureSize(std::uint8_t pictureSize);

}  // namespace travik::config
