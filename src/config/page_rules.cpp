/*
 * Implements the configuration pages' field rules as functions without side effects. Number fields
 * are reduced to their digits and checked against their ranges, value lists are mapped to and from
 * list positions, and check boxes and radios are translated to and from the stored alarm codes.
 * Each rule returns the text, value or position the page shows and, where a limit is passed, the
 * message number to show with it.
 */
#include "config/page_rules.h"

#include <algorithm>

#include "core/app_kernel_object.h"
#include "protocol/config_lists.h"
#include "resources/string_ids.h"

namespace travik::config {
namespace {

// The text without anything but its digits, and its value capped just above
// `cap` (enough to know it is too large without overflowing).
struct Digits {
    std::string text;
    std::optional<std::uint32_t> value;
};
// Non-digits are dropped, so 12a3 gives the text 123 and the value 123. The value saturates at cap
// + 1: with cap 65535, 70000 runs 7, 70, 700, 7000 and is then cut to 65536. That is enough for
// callers to see it is too large, and because the value never exceeds cap + 1, value * 10 cannot
// overflow.
Digits ReduceToDigits(std::string_view text, std::uint32_t cap) {
    Digits d;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            d.text += c;
        }
    }
    // With no digits, value stays empty, which callers treat as a field that is still empty rather
    // than wrong.
    if (!d.text.empty()) {
        std::uint32_t value = 0;
        for (const char c : d.text) {
            value = std::min(value * 10 + static_cast<std::uint32_t>(c - '0'), cap + 1);
        }
        d.value = value;
    }
    return d;
}

}  // namespace

std::vector<ConfigPage> PagesFor(std::uint8_t deviceType) {
    using P = ConfigPage;
    // Only the generic type gets the Network and Peripheral pages. The MPEG2 recorder gets
    // R.E.T.R. as its first tab instead, and every other type gets neither.
    if (deviceType == kDeviceTypeGeneric) {
        return {P::Network, P::Mail,       P::Ftp,        P::FilePath, P::Account,
                P::ToolBox, P::Peripheral, P::OnlineUser, P::Alarm};
    }
    if (deviceType == kDeviceTypeMpeg2Dvr) {
        return {P::Retr,    P::Mail,    P::Ftp,        P::FilePath,
                P::Account, P::ToolBox, P::OnlineUser, P::Alarm};
    }
    return {P::Mail, P::Ftp, P::FilePath, P::Account, P::ToolBox, P::OnlineUser, P::Alarm};
}

std::string_view PageTitle(ConfigPage page) {
    switch (page) {
        case ConfigPage::Network:
            return "Network";
        case ConfigPage::Mail:
            return "Mail";
        case ConfigPage::Ftp:
            return "FTP";
        case ConfigPage::FilePath:
            return "File Path";
        case ConfigPage::Account:
            return "Account ";
        case ConfigPage::ToolBox:
            return "ToolBox";
        case ConfigPage::Peripheral:
            return "Peripheral";
        case ConfigPage::OnlineUser:
            return "Online User";
        case ConfigPage::Alarm:
            return "Alarm";
        case ConfigPage::Retr:
            return "R.E.T.R.";
    }
    return "";
}

NumberField PortFieldChanged(std::string_view text, std::uint16_t fallback) {
    const Digits d = ReduceToDigits(text, 65535);
    // An empty field shows no message here; PortFieldLeaving reports it when the page is left.
    if (!d.value) {
        return {d.text, std::nullopt, 0};  // empty: caught when the page is left
    }
    // Zero, and any value saturated at 65536, is refused: 0 with fallback 21 turns the field into
    // 21 with kPortWrong.
    if (*d.value < 1 || *d.value > 65535) {
        return {std::to_string(fallback), fallback, msg::kPortWrong};
    }
    // A value in range keeps the digit-only text, so 8,080 becomes 8080.
    return {d.text, d.value, 0};
}

std::uint32_t PortFieldLeaving(std::string_view text) {
    return ReduceToDigits(text, 65535).value ? 0 : msg::kPortNumberMissing;
}

NumberField MaxUsersFieldChanged(std::string_view text) {
    const Digits d = ReduceToDigits(text, kMaxUsersLimit);
    if (!d.value) {
        return {d.text, std::nullopt, 0};
    }
    // With cap 5, the text 12 saturates at 6 and is replaced by 5, while 0 is replaced by 3; both
    // show kMaxUserOutOfRange.
    if (*d.value > kMaxUsersLimit) {
        return {std::to_string(kMaxUsersLimit), kMaxUsersLimit, msg::kMaxUserOutOfRange};
    }
    if (*d.value == 0) {
        return {std::to_string(kMaxUsersAfterZero), kMaxUsersAfterZero, msg::kMaxUserOutOfRange};
    }
    return {d.text, d.value, 0};
}

std::uint32_t MaxUsersFieldLeaving(std::string_view text) {
    // Only emptiness is checked here, since an out-of-range value was already replaced while
    // typing.
    return ReduceToDigits(text, kMaxUsersLimit).value ? 0 : msg::kMaxUserEmpty;
}

std::optional<int> LevelPosition(std::uint16_t level) {
    // Returns the index in kLevelList, so 550 gives 2; a level outside the list gives nothing.
    const auto it = std::find(kLevelList.begin(), kLevelList.end(), level);
    if (it == kLevelList.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - kLevelList.begin());
}

std::optional<int> LifeTimePosition(std::uint32_t minutes) {
    const auto it = std::find(kLifeTimeList.begin(), kLifeTimeList.end(), minutes);
    if (it == kLifeTimeList.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - kLifeTimeList.begin());
}

std::string LevelText(std::uint16_t level) {
    return std::string(protocol::LevelName(level));
}

std::string LifeTimeText(std::uint32_t minutes) {
    // When LifeTimeName gives no name, the minutes are shown as a number, so 30 gives 30 MIN.
    const std::string_view listed = protocol::LifeTimeName(minutes);
    if (!listed.empty()) {
        return std::string(listed);
    }
    return std::to_string(minutes) + " MIN";
}

// Positions 0..9 give steps 1..10; any other position, such as -1, gives 1.
int TurboStepAt(int position) {
    return position >= 0 && position < kTurboStepCount ? position + 1 : 1;
}

// This is the inverse mapping, with steps outside 1..10 mapped to position 0.
int TurboStepPosition(int step) {
    return step >= 1 && step <= kTurboStepCount ? step - 1 : 0;
}

// Both boxes give 2, FTP alone gives 1, and e-mail alone gives 0.
std::optional<std::uint8_t> RecordMethodFromChecks(bool email, bool ftp) {
    if (email && ftp) {
        return 2;
    }
    if (ftp) {
        return 1;
    }
    if (email) {
        return 0;
    }
    return std::nullopt;
}

MethodChecks ChecksFromRecordMethod(std::uint8_t method) {
    switch (method) {
        case 1:
            return {false, true};
        case 2:
            return {true, true};
        case 0:
            return {true, false};
        default:
            return {};  // neither: the method the recorder has stays
    }
}

int PostPicturesPosition(std::uint8_t count) {
    // Count n sits at position n - 1, clamped to the list's ten entries: 1 gives 0, 0 gives 0, and
    // 15 gives 9.
    return std::clamp(static_cast<int>(count) - 1, 0, 9);
}

std::array<std::string, 3> AlarmPictureSizeLabels(std::uint32_t sizeCode,
                                                  std::uint8_t videoStandard) {
    // Size codes up to 2 use the 160*120 family whatever the standard; above that, standard 2
    // picks the 288-line sizes and any other standard the 240-line ones.
    if (sizeCode <= 2) {
        return {"160*120", "320*240", "VGA"};
    }
    if (videoStandard == 2) {
        return {"176*144", "352*288", "VGA"};
    }
    return {"176*120", "352*240", "VGA"};
}

std::uint8_t PictureSizeFromRadio(int radio) {
    // Radio 0 gives size 3 and radio 2 gives size 1; radios outside 0..2 are clamped first, so 5
    // gives 1.
    return static_cast<std::uint8_t>(3 - std::clamp(radio, 0, 2));
}

int RadioFromPictureSize(std::uint8_t pictureSize) {
    // Sizes are clamped to 1..3 first: 1 gives radio 2, 3 gives radio 0, and 0 is treated as 1.
    return 3 - std::clamp(static_cast<int>(pictureSize), 1, 3);
}

}  // namespace travik::config
