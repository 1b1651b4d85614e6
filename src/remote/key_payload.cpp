/*
 * Builds the 64-byte command-11 payloads and makes the pure decisions around them. The first byte
 * of a command record picks one of three forms. The plain form frames the record with placeholders
 * filled by Substituter. The alternative form picks one of two alternatives by the R.E.T.R state,
 * and the counted form copies a string up to a terminating zero. Fixed camera commands share one
 * six-byte frame built by CameraCommand. Hot-point clicks are first mapped to a grid cell, and
 * then a model-specific frame is built for it. Every input comes through the record, the device
 * entry and a KeyContext.
 */
#include "remote/key_payload.h"

#include <algorithm>
#include <span>

namespace travik::remote {

namespace {

constexpr std::uint8_t kAlternativeMark = 0x0A;
constexpr std::uint8_t kCountedMark = 0x03;
constexpr std::size_t kGuestLevelIndex = 2;

// The mask has 32 bits and the position is taken modulo 32, so position 33 reads bit 1.
bool IsPlaceholder(const CommandRecord& record, std::size_t position) {
    return (record.placeholderMask >> (position % 32)) & 1u;
}

// Fills placeholders at send time; `sum` is the running sum of the command
// bytes produced so far.
class Substituter {
  public:
    Substituter(const CommandRecord& record, const DeviceEntry& entry, const KeyContext& context)
        : record_(record), entry_(entry), context_(context) {}

    // Each output byte, substituted or not, is added to the running sum afterwards. A 0x02
    // placeholder therefore yields the low byte of the sum of the bytes before it within this
    // frame; for example, bytes 0x10 0x20 then 0x02 give 0x30.
    std::uint8_t Next(std::size_t position) {
        const std::uint8_t raw = record_.bytes[position];
        std::uint8_t out = raw;
        if (IsPlaceholder(record_, position)) {
            switch (raw) {
                case 0x0D:
                    out = context_.deviceId;
                    break;
                case 0x01:
                    out = context_.controlByte;
                    break;
                case 0x02:
                    out = sum_;
                    break;
                case 0x0B:
                    out = context_.ptzNumber;
                    break;
                default:
                    // Other placeholder values index the entry's reserved bytes, and a value past
                    // their end gives 0.
                    out = raw < entry_.reserved.size() ? entry_.reserved[raw] : 0;
                    break;
            }
        }
        sum_ = static_cast<std::uint8_t>(sum_ + out);
        return out;
    }

  private:
    const CommandRecord& record_;
    const DeviceEntry& entry_;
    const KeyContext& context_;
    std::uint8_t sum_ = 0;
};

// N, bytes [first, first + count) of the record substituted, repeat, 0x32.
std::optional<KeyPayload> Framed(const CommandRecord& record, const DeviceEntry& entry,
                                 const KeyContext& context, std::size_t first, std::size_t count,
                                 std::uint8_t repeatCount) {
    // Three bytes are needed beyond the data: N, the repeat count and the interval, so at most 61
    // data bytes fit. The record range is checked before any byte is read.
    if (first + count > record.length || count + 3 > kKeyPayloadSize) {
        return std::nullopt;
    }
    KeyPayload payload{};
    payload[0] = static_cast<std::uint8_t>(count);
    // A fresh substituter per frame makes the running sum cover only the chosen range, not the
    // bytes before `first`.
    Substituter substituter(record, entry, context);
    for (std::size_t i = 0; i < count; ++i) {
        payload[1 + i] = substituter.Next(first + i);
    }
    payload[count + 1] = repeatCount;
    payload[count + 2] = kRepeatInterval;
    return payload;
}

// Two alternatives, each a 0x0A mark, a count and that many bytes; the first
// is for R.E.T.R on. The second is the next 0x0A after the first one's bytes.
std::optional<KeyPayload> Alternative(const CommandRecord& record, const DeviceEntry& entry,
                                      const KeyContext& context, std::uint8_t repeatCount) {
    const std::size_t n = record.length;
    if (n < 2) {
        return std::nullopt;
    }
    // Example record 0A 02 x y 0A 01 z (length 7). With R.E.T.R on, the payload is 02 x y, repeat,
    // 0x32. With it off, the scan finds the mark at position 4 and gives 01 z, repeat, 0x32.
    const std::size_t firstCount = record.bytes[1];
    if (context.retrEnabled) {
        return Framed(record, entry, context, 2, firstCount, repeatCount);
    }
    std::size_t mark = 2 + firstCount;
    // The second mark is found by raw byte value; the placeholder mask is not consulted.
    while (mark < n && record.bytes[mark] != kAlternativeMark) {
        ++mark;
    }
    // The count byte after the mark must lie inside the record; Framed then checks that its bytes
    // do as well.
    if (mark + 1 >= n) {
        return std::nullopt;
    }
    return Framed(record, entry, context, mark + 2, record.bytes[mark + 1], repeatCount);
}

// Count byte, then the bytes up to a zero met beyond the announced count or
// the record's end. Placeholder 0x04/0x05 puts the next record byte and ends;
// other placeholders give 0.
std::optional<KeyPayload> Counted(const CommandRecord& record) {
    const std::size_t n = record.length;
    if (n < 2 || record.bytes[1] >= kKeyPayloadSize) {
        return std::nullopt;
    }
    KeyPayload payload{};
    const std::size_t announced = record.bytes[1];
    payload[0] = static_cast<std::uint8_t>(announced);
    std::size_t out = 1;
    for (std::size_t position = 2; position < n; ++position, ++out) {
        const std::uint8_t raw = record.bytes[position];
        // A zero ends the copy only after the announced count has been filled; zeros within the
        // count are copied as data. With an announced count of 3, the first zero that would land
        // at payload[4] or later stops the copy.
        if (out > announced && raw == 0) {
            break;
        }
        if (out >= kKeyPayloadSize) {
            return std::nullopt;
        }
        if (!IsPlaceholder(record, position)) {
            payload[out] = raw;
        } else if (raw == 0x04 || raw == 0x05) {
            // The byte after the placeholder is copied and the copy ends there; at the record's
            // end, 0 is written instead.
            payload[out] = position + 1 < n ? record.bytes[position + 1] : 0;
            break;
        } else {
            payload[out] = 0;
        }
    }
    // Unlike the other forms, no repeat count or interval is appended; the bytes after the copied
    // string stay zero.
    return payload;
}

KeyPayload CameraCommand(const KeyContext& context, std::uint8_t command,
                         std::uint8_t repeatCount) {
    // N is 6 because six command bytes follow it; the rest of the 64 bytes stay zero.
    return KeyPayload{6,       0xFF, 0xC0,        context.deviceId, context.controlByte,
                      command, 0x7F, repeatCount, kRepeatInterval};
}

}  // namespace

std::uint8_t ControlByteForLevelIndex(std::size_t index) {
    // An index out of range falls back to index 2, whose control byte is 4.
    return kUserLevels[index < kUserLevels.size() ? index : kGuestLevelIndex].controlByte;
}

std::optional<KeyPayload> BuildKeyPayload(const CommandRecord& record, const DeviceEntry& entry,
                                          const KeyContext& context, std::uint8_t repeatCount) {
    if (record.length == 0 || record.bytes.size() < record.length) {
        return std::nullopt;
    }
    // Both special forms require the placeholder bit on byte 0; the same byte value without the
    // bit is sent as plain data.
    if (IsPlaceholder(record, 0) && record.bytes[0] == kAlternativeMark) {
        return Alternative(record, entry, context, repeatCount);
    }
    if (IsPlaceholder(record, 0) && record.bytes[0] == kCountedMark) {
        return Counted(record);
    }
    return Framed(record, entry, context, 0, record.length, repeatCount);
}

bool RetrGuardActive(std::uint8_t deviceType, bool retrEnabled) {
    return deviceType == kRetrGuardedDeviceType && retrEnabled;
}

bool RetrGuardBlocks(std::uint8_t deviceType, bool retrEnabled, int keyIndex) {
    // [ALARM] is the only key that still passes while the guard is active.
    return RetrGuardActive(deviceType, retrEnabled) && keyIndex != kKeyAlarm;
}

bool KeyPassesTurbo(int keyIndex) {
    switch (keyIndex) {
        case kKeyJoystickLeft:
        case kKeyJoystickUp:
        case kKeyJoystickDown:
        case kKeyJoystickRight:
        case kKeyZoomIn:
        case kKeyZoomOut:
        case kKeyFocusIn:
        case kKeyFocusOut:
            return true;
        default:
            return false;
    }
}

std::uint8_t RepeatCountFor(int keyIndex, bool turbo, std::uint8_t turboStep) {
    return turbo && KeyPassesTurbo(keyIndex) ? turboStep : 1;
}

bool ValidPtzNumber(int ptzNumber) {
    return ptzNumber >= 1 && ptzNumber <= 4;
}

std::optional<KeyPayload> PtzSelectPayload(const KeyContext& context) {
    if (!ValidPtzNumber(context.ptzNumber)) {
        return std::nullopt;
    }
    // The command byte is the ASCII digit of the number: PTZ 3 gives 0x33.
    return CameraCommand(context, static_cast<std::uint8_t>('0' + context.ptzNumber), 2);
}

KeyPayload PtzLeavePayload(const KeyContext& context) {
    return CameraCommand(context, 0x51, 2);
}

KeyPayload DigitalZoomPayload(const KeyContext& context) {
    return CameraCommand(context, 0x5A, 1);
}

KeyPayload TimedCommandPayload(const KeyContext& context) {
    return CameraCommand(context, 0x63, 1);
}

int PtzModelFor(int model) {
    switch (model) {
        case 10:
        case 12:
        case 13:
        case 14:
        case 16:
            return 17;
        case 15:
            return 11;
        default:
            return 8;
    }
}

std::optional<std::uint8_t> HotPointCell(int x, int y, const PictureRect& rect, bool fullScreen) {
    constexpr int kColumns = 16;
    constexpr int kRows = 12;
    constexpr int kMaxIndex = 17;
    constexpr int kFullScreenMargin = 8;
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
        return std::nullopt;
    }
    if (fullScreen && (x < rect.left + kFullScreenMargin || x >= rect.right - kFullScreenMargin ||
                       y < rect.top + kFullScreenMargin || y >= rect.bottom - kFullScreenMargin)) {
        return std::nullopt;
    }
    // Example: a 640 x 480 picture gives 40-pixel cells, so a click at offset (100, 90) lands in
    // column 2, row 2, giving cell 0x22.
    const int columnWidth = (rect.right - rect.left) / kColumns;
    const int rowHeight = (rect.bottom - rect.top) / kRows;
    // Zero means the picture is narrower than 16 or shorter than 12 pixels.
    if (columnWidth == 0 || rowHeight == 0) {
        return std::nullopt;
    }
    // When the width is not a multiple of 16, the last pixels can produce a column above 15. The
    // column is capped at 17 and then keeps only its low four bits in the cell byte.
    const int column = std::min((x - rect.left) / columnWidth, kMaxIndex);
    const int row = std::min((y - rect.top) / rowHeight, kMaxIndex);
    return static_cast<std::uint8_t>((row & 15) * 16 + (column & 15));
}

KeyPayload HotPointPayload(int model, std::uint8_t cell, const KeyContext& context) {
    KeyPayload payload{};
    std::span<const std::uint8_t> bytes;
    std::array<std::uint8_t, 8> command{};
    if (model == 8) {
        // Model 8 sends five command bytes and no checksum.
        command = {0xD0, context.deviceId, 0x52, cell, 0x00};
        bytes = std::span(command).first(5);
    } else if (model == 11) {
        command = {0xD0, context.deviceId, context.ptzNumber, context.controlByte, 0x52, cell,
                   0x00};
        // Model 11 appends the low byte of the sum of its seven command bytes as an eighth byte.
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < 7; ++i) {
            sum = static_cast<std::uint8_t>(sum + command[i]);
        }
        command[7] = sum;
        bytes = std::span(command);
    } else {
        // For any other model the payload stays all zero, with N = 0.
        return payload;
    }
    payload[0] = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), payload.begin() + 1);
    payload[bytes.size() + 1] = 1;
    payload[bytes.size() + 2] = kRepeatInterval;
    return payload;
}

}  // namespace travik::remote
