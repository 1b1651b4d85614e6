// The 64-byte payloads of command 11 (front-panel keys and camera control)
// and the decisions taken before a key is sent. Pure: the caller reads the
// runtime state into a KeyContext, sends the payload and shows the messages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "remote/ctrl_file.h"

namespace travik::remote {

// "It couldn't connect to device"
inline constexpr std::uint32_t kMsgConnectFailed = 4034;
// "Send command to device is failed !!"
inline constexpr std::uint32_t kMsgSendCommandFailed = 4065;
// "It couldn't find this device command protocol"
inline constexpr std::uint32_t kMsgNoDeviceProtocol = 4093;
// "PTZ number is not valid."
inline constexpr std::uint32_t kMsgPtzNumberInvalid = 4095;
// "It couldn't change to PTZ when R.E.T.R is enable"
inline constexpr std::uint32_t kMsgPtzBlockedByRetr = 4097;

inline constexpr std::size_t kKeyPayloadSize = 64;
using KeyPayload = std::array<std::uint8_t, kKeyPayloadSize>;

// Second byte after the command bytes, always.
inline constexpr std::uint8_t kRepeatInterval = 0x32;

// The state a payload is built from, read for the current channel.
struct KeyContext {
    std::uint8_t deviceId = 0;     // fills placeholder %D
    std::uint8_t controlByte = 0;  // of the user level; fills placeholder %1
    std::uint8_t ptzNumber = 0;    // 1..4; fills placeholder %B
    bool retrEnabled = false;      // selects the alternative of a %A record
};

struct UserLevel {
    std::uint16_t levelCode;
    std::string_view caption;
    std::uint8_t controlByte;
};

// Indexed by the user-level index set at login.
inline constexpr std::array<UserLevel, 4> kUserLevels = {{
    {0, "SUPERVISOR", 60},
    {500, "HIGH USER", 40},
    {600, "GUEST", 4},
    {550, "NORMAL USER", 20},
}};

// Control byte of a user-level index; an index out of range gets the guest's.
std::uint8_t ControlByteForLevelIndex(std::size_t index);

// The payload of a command record: N, the N substituted bytes, the repeat
// count and 0x32 (plain form); the chosen alternative of a record opened by
// placeholder 0x0A; or the zero-ended string of a record opened by
// placeholder 0x03 (no repeat count and interval).
// nullopt for a record of length 0 (the caller shows 4084), and also for a
// record that cannot be built safely: its bytes shorter than its length, an
// alternative or count reaching past the record, or a payload that would not
// fit in 64 bytes. Such records are refused whole, never cut.
std::optional<KeyPayload> BuildKeyPayload(const CommandRecord& record, const DeviceEntry& entry,
                                          const KeyContext& context, std::uint8_t repeatCount);

// Device type whose keys are held back while R.E.T.R is on.
inline constexpr std::uint8_t kRetrGuardedDeviceType = 0x84;

// True for the recorder type 0x84 with R.E.T.R on (PTZ mode and digital zoom
// are refused then).
bool RetrGuardActive(std::uint8_t deviceType, bool retrEnabled);
// True when a key must not be sent: the guard is active and the key is not
// [ALARM]. Nothing is shown.
bool RetrGuardBlocks(std::uint8_t deviceType, bool retrEnabled, int keyIndex);

// The buttons of these keys pass the TURBO state on: joystick LEFT, UP, DOWN,
// RIGHT and zoom/focus in/out. All other buttons pass a clear flag.
bool KeyPassesTurbo(int keyIndex);
// Repeat count for a button press: the turbo step when TURBO is on and the
// key passes it on, else 1.
std::uint8_t RepeatCountFor(int keyIndex, bool turbo, std::uint8_t turboStep);

// Built-in camera commands: 0xFF 0xC0, device ID, control byte, a command
// byte, 0x7F (N = 6).
bool ValidPtzNumber(int ptzNumber);
// Enter or re-select PTZ mode with context.ptzNumber ('0' + number), repeat 2.
// nullopt when the PTZ number is not 1..4 (the caller shows 4095).
std::optional<KeyPayload> PtzSelectPayload(const KeyContext& context);
// Leave PTZ mode (0x51), repeat 2.
KeyPayload PtzLeavePayload(const KeyContext& context);
// "Digital Zoom" button (0x5A), repeat 1.
KeyPayload DigitalZoomPayload(const KeyContext& context);
// Timed command of the time-of-day trigger (0x63), repeat 1.
KeyPayload TimedCommandPayload(const KeyContext& context);

// The camera-control model a channel's model switches to in PTZ mode.
int PtzModelFor(int model);

// Picture rectangle in window pixels; right and bottom are exclusive.
struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Cell byte of a click in a 16 x 12 grid over the picture: (row & 15) * 16 +
// (column & 15), column and row each at most 17. nullopt for clicks outside
// the picture, within 8 pixels of its edge in full screen, or for a picture
// too small to divide into cells.
std::optional<std::uint8_t> HotPointCell(int x, int y, const PictureRect& rect, bool fullScreen);

// Hot-point command for the channel's model: model 8 sends 0xD0, ID, 0x52,
// cell, 0x00; model 11 sends 0xD0, ID, PTZ number, control byte, 0x52, cell,
// 0x00 and the low byte of their sum; both with repeat 1 and 0x32. Any other
// model gets an all-zero payload.
KeyPayload HotPointPayload(int model, std::uint8_t cell, const KeyContext& context);

}  // namespace travik::remote
