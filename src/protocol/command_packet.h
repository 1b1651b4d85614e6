// The 96-byte command packet and the 14-byte status reply of every command
// transaction, and the payloads built from plain values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/bytes.h"
#include "core/wire_sizes.h"

namespace travik::protocol {

inline constexpr std::size_t kCommandPacketSize = 96;
inline constexpr std::size_t kCommandHeaderSize = 32;  // keyword, code, token
inline constexpr std::size_t kPayloadOffset = 32;
inline constexpr std::size_t kPayloadSize = 64;
using ::travik::kSessionTokenSize;
inline constexpr std::size_t kStatusReplySize = 14;

inline constexpr std::string_view kCommandKeyword = "pelvordanux";
inline constexpr std::string_view kReplyKeyword = "QXC519S";

// Statuses from here up are refusals.
inline constexpr std::uint16_t kFirstRefusalStatus = 0x8000;

using CommandPacket = std::array<std::uint8_t, kCommandPacketSize>;
using PacketSpan = std::span<std::uint8_t, kCommandPacketSize>;
using SessionTokenSpan = std::span<const std::uint8_t, kSessionTokenSize>;

enum class CommandCode : std::uint32_t {
    kLogin = 0,
    kStartStream = 1,
    kSelectChannel = 2,
    kSetResolution = 3,
    kSetQuality = 4,
    kSetPictureAdjust = 5,
    kReadConfig = 6,
    kWriteConfigSection = 7,
    kReboot = 8,
    kUploadChunk = 9,
    kReadOnlineUsers = 10,
    kSendKeyString = 11,
    kReadPictureAdjust = 12,
};

// Writes bytes 0..31: keyword with its terminator, the code (32-bit LE) and
// the session token. The payload (32..95) is left as the caller built it.
void CompleteHeader(PacketSpan packet, std::uint32_t code, SessionTokenSpan token);
inline void CompleteHeader(PacketSpan packet, CommandCode code, SessionTokenSpan token) {
    CompleteHeader(packet, static_cast<std::uint32_t>(code), token);
}

// Zeroes the payload and writes `text` into it without a terminator. A text
// longer than the 64-byte payload is refused (false) and the packet is left
// unchanged.
bool PutTextPayload(PacketSpan packet, std::string_view text);

// The "%d" payload of commands 2, 3 and 4.
void PutNumberPayload(PacketSpan packet, int value);

// Payload bytes 0..3 of command 5 from slider positions (0..100 each):
// brightness as a signed byte, contrast, saturation, saturation * 90 / 127.
std::array<std::uint8_t, 4> PictureAdjustPayload(int brightness, int contrast, int saturation);

struct StatusReply {
    bool keywordOk = false;
    std::uint16_t status = 0;
    // Read little-endian, so that it equals ComputeCheckSum of matching data.
    std::uint16_t checksum = 0;
    std::uint16_t length = 0;  // reply data bytes that follow

    bool Refused() const { return status >= kFirstRefusalStatus; }
};

// Parses a status reply; anything but exactly 14 bytes gives nothing.
std::optional<StatusReply> ParseStatusReply(ConstBytes reply);

// Whether the reply data of `code` carries a checksum that must be tested
// (commands 6, 10 and 12).
bool ReplyChecksumChecked(std::uint32_t code);

// `w_LoginResult` after a refusal of command `code` with `status`.
std::uint16_t LoginResultForRefusal(std::uint32_t code, std::uint16_t status);

}  // namespace travik::protocol
