/*
 * Decodes the online-user table entry by entry. Each 56-byte entry whose valid byte is 1 becomes
 * an OnlineUser, with its codes turned into display texts and a string-table number.
 */
#include "protocol/online_users.h"

#include <algorithm>

#include "protocol/address_text.h"

namespace travik::protocol {

namespace {

// Byte offsets within one entry; the name is a fixed 16-byte text and the level a little-endian
// 16-bit value.
constexpr std::size_t kResolution = 0;
constexpr std::size_t kQuality = 1;
constexpr std::size_t kChannel = 2;
constexpr std::size_t kValid = 3;
constexpr std::size_t kAddress = 16;
constexpr std::size_t kName = 36;
constexpr std::size_t kNameWidth = 16;
constexpr std::size_t kLevel = 52;

// Any code other than 1 or 3 shows as CIF.
const char* ResolutionText(std::uint8_t code) {
    switch (code) {
        case 1:
            return "D1";
        case 3:
            return "QCIF";
        default:
            return "CIF";
    }
}

// Returns a string-table number, not text; codes other than 2 and 3 mean high.
int QualityText(std::uint8_t code) {
    switch (code) {
        case 2:
            return kQualityMiddleText;
        case 3:
            return kQualityLowText;
        default:
            return kQualityHighText;
    }
}

}  // namespace

std::vector<OnlineUser> DecodeOnlineUsers(ConstBytes table) {
    std::vector<OnlineUser> users;
    // Integer division drops a trailing partial entry: 600 bytes give 10 entries, 100 bytes give
    // 1.
    const std::size_t entries = std::min(table.size() / kOnlineUserEntrySize, kOnlineUserEntries);
    for (std::size_t i = 0; i < entries; ++i) {
        const ConstBytes entry = table.subspan(i * kOnlineUserEntrySize, kOnlineUserEntrySize);
        if (entry[kValid] != 1) {
            continue;
        }
        OnlineUser user;
        user.resolution = ResolutionText(entry[kResolution]);
        user.qualityText = QualityText(entry[kQuality]);
        user.channel = entry[kChannel] == 2 ? "CH 2" : "CH 1";
        user.address = DottedText(
            {entry[kAddress], entry[kAddress + 1], entry[kAddress + 2], entry[kAddress + 3]});
        user.name = GetFixedText(entry, kName, kNameWidth);
        user.level = GetU16LE(entry, kLevel);
        users.push_back(std::move(user));
    }
    return users;
}

}  // namespace travik::protocol
