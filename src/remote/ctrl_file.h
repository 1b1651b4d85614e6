// The control command file "CtrlFile.ini": per device type, the byte strings
// sent for the recorder's front-panel keys. Loaded once at start-up, then
// every built-in device model is bound to the entry of the same name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace travik::remote {

// Shows a numbered message (a message box in the program).
using ShowMessageFn = std::function<void(std::uint32_t)>;

// "Can't read or create a CtrlFile.ini!!"
inline constexpr std::uint32_t kMsgCtrlFileCreateFailed = 4009;
// "Please input server command!"
inline constexpr std::uint32_t kMsgServerCommandMissing = 4051;
// "Web Server don't support this command!"
inline constexpr std::uint32_t kMsgCommandNotSupported = 4084;
// "Open device control file is failed"
inline constexpr std::uint32_t kMsgCtrlFileOpenFailed = 4094;

inline constexpr char kCtrlFileName[] = "CtrlFile.ini";

// Section names in file order; the order fixes the key index (position - 2).
inline constexpr std::size_t kSectionCount = 71;
inline constexpr std::array<std::string_view, kSectionCount> kSectionNames = {
    "[DEVICE NUMBER]",
    "[DEVICE NAME]",
    "[CH1]",
    "[CH2]",
    "[CH3]",
    "[CH4]",
    "[CH5]",
    "[CH6]",
    "[CH7]",
    "[CH8]",
    "[CH9]",
    "[CH10]",
    "[CH11]",
    "[CH12]",
    "[CH13]",
    "[CH14]",
    "[CH15]",
    "[CH16]",
    "[UP_PIP]",
    "[UP_QUAD]",
    "[4CUT]",
    "[9CUT]",
    "[16CUT]",
    "[PIP]",
    "[POP]",
    "[71013]",
    "[AUTO]",
    "[ESC]",
    "[VCR]",
    "[LIVE]",
    "[QUAD]",
    "[FREEZE]",
    "[ZOOM_IN]",
    "[ZOOM_OUT]",
    "[FOCUS_IN]",
    "[FOCUS_OUT]",
    "[PLUSE]",
    "[MINUS]",
    "[REMOTE_RECORD]",
    "[REBOOT]",
    "[ESCAPE]",
    "[SEC_ENTER]",
    "[STOP_RECORD]",
    "[RECORDING]",
    "[ZOOM]",
    "[SELECT]",
    "[LOCK]",
    "[SEARCH]",
    "[ENTER]",
    "[STOP]",
    "[RECORD]",
    "[REW]",
    "[FAST]",
    "[PAUSE]",
    "[SLOW]",
    "[PLAY]",
    "[JOYSTICK_LEFT]",
    "[JOYSTICK_UP]",
    "[JOYSTICK_MENU]",
    "[JOYSTICK_DOWN]",
    "[JOYSTICK_RIGHT]",
    "[TURBO]",
    "[PTZ]",
    "[ALARM]",
    "[ZOOM_IN_MAX]",
    "[ZOOM_OUT_MAX]",
    "[DIGITAL_ZOOM]",
    "[PARAMETER]",
    "[POWER]",
    "[EOF]",
    "[DISPLAY]",
};

// Position of an exact (upper-case) section name, -1 when unknown.
constexpr int SectionIndex(std::string_view name) {
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        if (kSectionNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

inline constexpr int kSectionDeviceNumber = SectionIndex("[DEVICE NUMBER]");
inline constexpr int kSectionDeviceName = SectionIndex("[DEVICE NAME]");
inline constexpr int kSectionParameter = SectionIndex("[PARAMETER]");
inline constexpr int kSectionPower = SectionIndex("[POWER]");
inline constexpr int kSectionEof = SectionIndex("[EOF]");
inline constexpr int kSectionDisplay = SectionIndex("[DISPLAY]");

inline constexpr int kFirstKeySection = 2;
inline constexpr std::size_t kKeyCount = 65;

// Key index of a key section name, -1 for structural or unknown names.
constexpr int KeyIndexOf(std::string_view sectionName) {
    const int s = SectionIndex(sectionName);
    return (s >= kFirstKeySection && s < kFirstKeySection + static_cast<int>(kKeyCount))
               ? s - kFirstKeySection
               : -1;
}

// Key indexes used by the engine; the panel maps its buttons with KeyIndexOf.
inline constexpr int kKeyCh1 = KeyIndexOf("[CH1]");
inline constexpr int kKeyCh16 = KeyIndexOf("[CH16]");
inline constexpr int kKeyZoomIn = KeyIndexOf("[ZOOM_IN]");
inline constexpr int kKeyZoomOut = KeyIndexOf("[ZOOM_OUT]");
inline constexpr int kKeyFocusIn = KeyIndexOf("[FOCUS_IN]");
inline constexpr int kKeyFocusOut = KeyIndexOf("[FOCUS_OUT]");
inline constexpr int kKeyPlay = KeyIndexOf("[PLAY]");
inline constexpr int kKeyJoystickLeft = KeyIndexOf("[JOYSTICK_LEFT]");
inline constexpr int kKeyJoystickUp = KeyIndexOf("[JOYSTICK_UP]");
inline constexpr int kKeyJoystickMenu = KeyIndexOf("[JOYSTICK_MENU]");
inline constexpr int kKeyJoystickDown = KeyIndexOf("[JOYSTICK_DOWN]");
inline constexpr int kKeyJoystickRight = KeyIndexOf("[JOYSTICK_RIGHT]");
inline constexpr int kKeyAlarm = KeyIndexOf("[ALARM]");
inline constexpr int kKeyDigitalZoom = KeyIndexOf("[DIGITAL_ZOOM]");
static_assert(kKeyCh1 == 0 && kKeyAlarm == 61 && kKeyDigitalZoom == 64);

// Filtered characters a line keeps; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxLineChars = 79;
// Reserved values "%0".."%9" live in bytes 0..9 of 16.
inline constexpr std::size_t kReservedCount = 16;
inline constexpr std::size_t kParameterCount = 10;
// [DEVICE NUMBER] values above this are cut to it; no file needs more.
inline constexpr std::size_t kMaxDeviceEntries = 256;
// Larger files are refused unread (a command file is a few ten kilobytes).
inline constexpr std::size_t kMaxCtrlFileBytes = 1024 * 1024;

// One command line. Bit i (mod 32) of the mask marks byte i as a placeholder
// ("0x%c"), whose byte holds the hexadecimal value of the character after "%".
struct CommandRecord {
    std::uint32_t placeholderMask = 0;
    std::uint8_t length = 0;  // 0: the key has no command
    std::vector<std::uint8_t> bytes;
};

struct DeviceEntry {
    std::array<std::uint8_t, kReservedCount> reserved{};
    CommandRecord power;
    std::string name;  // upper case, at most kMaxLineChars characters
    std::array<CommandRecord, kKeyCount> keys;
    std::uint8_t display = 0;
};

struct CtrlFile {
    std::vector<DeviceEntry> entries;
};

// Parses a whole command file. TRUE only when the "[EOF]" section's "END"
// line was reached. Messages: 4084 per data line in no section, 4051 per
// command line with fewer bytes than announced.
//
// Where the file leaves a choice:
// - [PARAMETER] lines before the first [DEVICE NAME] set defaults for every
//   entry (the template puts its [Parameter] block there); other device
//   lines there are ignored.
// - [DEVICE NAME] lines before [DEVICE NUMBER] or beyond the announced
//   number, and every line of such a device, are ignored.
// - Only the first [DEVICE NUMBER] value counts; it is cut to
//   kMaxDeviceEntries (negative values give no entries).
// - A command line without any "X" leaves the key without a command (4051).
// - A [PARAMETER] line whose "%" is not followed by a digit 0..9, or that has
//   no "X" after it, is ignored.
// - A last line without a line feed is still read.
bool LoadCtrlFile(std::span<const char> fileBytes, CtrlFile& out, const ShowMessageFn& showMessage);

// Reads the file at `path` (read-only) and loads it; 4094 and FALSE when it
// cannot be opened or read, or is larger than kMaxCtrlFileBytes.
bool LoadCtrlFileFromPath(const std::string& path, CtrlFile& out, const ShowMessageFn& showMessage);

// Built-in device models, in model-number order.
inline constexpr std::size_t kDeviceModelCount = 18;
inline constexpr std::array<std::string_view, kDeviceModelCount> kDeviceModelNames = {
    "CAMERA",
    "1CH DVR",
    "4CH DVR (FULL)",
    "4CH DVR (BASIC)",
    "4CH DMR",
    "9CH DMR",
    "16CH DMR",
    "4CH DQR",
    "PTZ",
    "4CH MEPG2 DVR",
    "4CH NETWORK DVR",
    "PTZ SLAVE",
    "4CH NETWORK DVR (BASIC)",
    "9CH NETWORK DMR",
    "16CH NETWORK DMR",
    "4CH NETWORK MEPG2 DVR",
    "615R",
    "PTZ SLAVE BASIC",
};

// Model number of an exact model name, -1 when none.
int ModelNumberByName(std::string_view name);

// Entry index per model, -1 when the file has no entry of that name; the
// first entry of an equal name wins.
using ModelBinding = std::array<int, kDeviceModelCount>;
ModelBinding BindDeviceModels(const CtrlFile& file);

// The example command file the program can write out, with line feeds only.
std::string CtrlFileTemplateText();
// Writes the template to `path`; 4009 and FALSE when it cannot be written.
bool WriteCtrlFileTemplate(const std::string& path, const ShowMessageFn& showMessage);

}  // namespace travik::remote
