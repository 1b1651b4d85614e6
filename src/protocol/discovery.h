// The 76-byte datagram of device discovery and IP set-up, and the
// found-device entry made from a search answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "protocol/address_text.h"

namespace travik::protocol {

inline constexpr std::size_t kDiscoveryDatagramSize = 76;
inline constexpr std::size_t kDiscoveryKeywordWidth = 14;
inline constexpr std::size_t kDiscoveryLoginWidth = 16;  // user name, password

inline constexpr std::uint16_t kDiscoveryRequestPort = 3333;  // local port of requests
inline constexpr std::uint16_t kDiscoveryTargetPort = 7777;
inline constexpr std::uint16_t kDiscoveryAnswerPort = 3332;

inline constexpr std::string_view kSearchKeyword = "korvex_search";
inline constexpr std::string_view kSetupKeyword = "set_ip";
inline constexpr std::string_view kResetKeyword = "reset";

inline constexpr std::uint8_t kDeviceTypeVideoServer = 0x32;

// Result byte of set-up and reset answers.
inline constexpr std::uint8_t kSetupDone = 1;
inline constexpr std::uint8_t kSetupWrongLogin = 0;

using DiscoveryBytes = std::array<std::uint8_t, kDiscoveryDatagramSize>;

struct DiscoveryDatagram {
    std::string keyword;
    MacAddress mac{};
    Ipv4Address address{};
    std::uint32_t port = 0;
    std::string userName;
    std::string password;
    // Bytes 28..31 as a LE number: answers carry a value there where requests
    // carry the user name. Filled by decoding, ignored by encoding.
    std::uint32_t valueAt28 = 0;
    Ipv4Address mask{};
    Ipv4Address gateway{};
    Ipv4Address dns{};
    std::uint8_t typeOrResult = 0;  // device type (search) or result (set-up, reset)
};

// Nothing when the keyword is 14 or more characters, the user name or the
// password 16 or more, or a text holds a zero byte.
std::optional<DiscoveryBytes> EncodeDatagram(const DiscoveryDatagram& datagram);

// Nothing unless `bytes` is exactly one 76-byte datagram; a longer datagram
// is not cut down to its first 76 bytes but refused.
std::optional<DiscoveryDatagram> DecodeDatagram(ConstBytes bytes);

// The network settings a set-up or reset request carries.
struct DeviceNetwork {
    Ipv4Address address{};
    Ipv4Address mask{};
    Ipv4Address gateway{};
    Ipv4Address dns{};
    std::uint32_t port = 0;
};

DiscoveryBytes BuildSearchRequest(const Ipv4Address& ownAddress);
std::optional<DiscoveryBytes> BuildSetupRequest(const MacAddress& mac, const DeviceNetwork& network,
                                                std::string_view userName,
                                                std::string_view password);
std::optional<DiscoveryBytes> BuildResetRequest(const MacAddress& mac, const DeviceNetwork& network,
                                                std::string_view userName,
                                                std::string_view password);

// The text shown for a device type code; unknown codes show as "Video Server".
std::string_view DeviceTypeName(std::uint8_t code);
// Unknown codes are kept as 0x32.
std::uint8_t NormalizeDeviceType(std::uint8_t code);

struct FoundDevice {
    std::string address;
    std::string mac;  // MacText of macBytes
    MacAddress macBytes{};
    std::uint32_t port = 0;
    std::uint32_t valueAt28 = 0;
    std::string mask;
    std::string gateway;
    std::string dns;
    std::uint8_t typeCode = kDeviceTypeVideoServer;  // normalised
};

FoundDevice FoundDeviceFromAnswer(const DiscoveryDatagram& answer);

// "PREVIOUS": the entry's last two MAC bytes are the last connection's MAC1
// and MAC2.
bool IsPreviousDevice(const FoundDevice& device, std::uint16_t lastMac1, std::uint16_t lastMac2);

}  // namespace travik::protocol
