/*
 * Builds the fixed 96-byte command packet and reads the 14-byte status reply. Callers first fill
 * the payload at bytes 32..95, then CompleteHeader stamps keyword, code and token over bytes
 * 0..31. The two regions never overlap, so the header step leaves the payload intact.
 * ParseStatusReply splits a reply, and the last two functions tell the transaction how to treat
 * its data and a refusal.
 */
#include "protocol/command_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace travik::protocol {

// Zeroing bytes 0..11 before the keyword copy leaves the bytes after the keyword zero, so it ends
// with its terminator. The code then fills 12..15 and the token starts at 16.
void CompleteHeader(PacketSpan packet, std::uint32_t code, SessionTokenSpan token) {
    std::fill_n(packet.begin(), 12, std::uint8_t{0});
    std::copy(token.begin(), token.end(), packet.begin() + 16);
    std::memcpy(packet.data(), kCommandKeyword.data(), kCommandKeyword.size());
    PutU32LE(packet, 12, code);
}

bool PutTextPayload(PacketSpan packet, std::string_view text) {
    if (text.size() > kPayloadSize) {
        return false;
    }
    auto payload = packet.subspan<kPayloadOffset, kPayloadSize>();
    std::fill(payload.begin(), payload.end(), std::uint8_t{0});
    std::memcpy(payload.data(), text.data(), text.size());
    return true;
}

// Any int prints in at most 11 characters, so the text always fits both the 16-byte buffer and the
// payload; -42 gives the three bytes "-42".
void PutNumberPayload(PacketSpan packet, int value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    PutTextPayload(packet, std::string_view(text, static_cast<std::size_t>(n)));
}

// Each slider maps linearly and is then clamped. Brightness 0, 50 and 100 give -90, 0 and 90
// (stored as 166, 0 and 90), and contrast 50 gives 96. Saturation 50 gives 127, with fourth byte
// 127 * 90 / 127 = 90; saturation 100 gives 227 and 160.
std::array<std::uint8_t, 4> PictureAdjustPayload(int brightness, int contrast, int saturation) {
    // 64-bit products: slider values are not trusted to stay in 0..100.
    const auto b = std::clamp<std::int64_t>(std::int64_t{brightness} * 180 / 100 - 90, -90, 90);
    const auto c = std::clamp<std::int64_t>(std::int64_t{contrast} * 192 / 100, 0, 192);
    const auto s = std::clamp<std::int64_t>(std::int64_t{saturation} * 200 / 100 + 27, 27, 227);
    return {static_cast<std::uint8_t>(static_cast<std::int8_t>(b)), static_cast<std::uint8_t>(c),
            static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s * 90 / 127)};
}

std::optional<StatusReply> ParseStatusReply(ConstBytes reply) {
    if (reply.size() != kStatusReplySize) {
        return std::nullopt;
    }
    StatusReply parsed;
    // The 8-byte field must hold the keyword and its terminator.
    parsed.keywordOk = std::memcmp(reply.data(), kReplyKeyword.data(), kReplyKeyword.size()) == 0 &&
                       reply[kReplyKeyword.size()] == 0;
    parsed.status = GetU16LE(reply, 8);
    parsed.checksum = GetU16LE(reply, 10);
    parsed.length = GetU16LE(reply, 12);
    return parsed;
}

bool ReplyChecksumChecked(std::uint32_t code) {
    return code == static_cast<std::uint32_t>(CommandCode::kReadConfig) ||
           code == static_cast<std::uint32_t>(CommandCode::kReadOnlineUsers) ||
           code == static_cast<std::uint32_t>(CommandCode::kReadPictureAdjust);
}

// Only a refused login (code 0) with 0xFFFE, 0xFFFD or 0xFFFC maps to 101, 102 or 103; any other
// status, or a refusal of any other command, gives 100.
std::uint16_t LoginResultForRefusal(std::uint32_t code, std::uint16_t status) {
    if (code == static_cast<std::uint32_t>(CommandCode::kLogin)) {
        switch (status) {
            case 0xFFFE:
                return 101;
            case 0xFFFD:
                return 102;
            case 0xFFFC:
                return 103;
            default:
                break;
        }
    }
    return 100;
}

}  // namespace travik::protocol
