/*
 * Builds and parses the fixed 76-byte datagrams used for device discovery and IP set-up, and turns
 * a search answer into a found-device entry. The build functions fill a DiscoveryDatagram, and
 * EncodeDatagram lays it out at the offsets below; it fails when a text does not fit.
 * DecodeDatagram reads the same offsets back. Device type codes are normalised, so an unknown code
 * is kept as the video-server code.
 */
#include "protocol/discovery.h"

#include <algorithm>

namespace travik::protocol {

namespace {

// Field offsets of the datagram.
constexpr std::size_t kKeyword = 0;
// Layout: keyword at 0..13, MAC at 14..19, address at 20..23, port at 24..27, user name at 28..43,
// password at 44..59, then mask, gateway and DNS at 60..71, and the type or result byte at 72.
// Bytes 73..75 are never written.
constexpr std::size_t kMac = 14;
constexpr std::size_t kAddress = 20;
constexpr std::size_t kPort = 24;
constexpr std::size_t kUserName = 28;
constexpr std::size_t kPassword = 44;
constexpr std::size_t kMask = 60;
constexpr std::size_t kGateway = 64;
constexpr std::size_t kDns = 68;
constexpr std::size_t kTypeOrResult = 72;

// The text must be strictly shorter than its width, so its padded field keeps at least one zero
// byte. A 14-character keyword is refused, while 13 characters fit. A text with a zero byte inside
// is refused too.
bool Fits(std::string_view text, std::size_t width) {
    return text.size() < width && text.find('\0') == std::string_view::npos;
}

// Nothing here checks the offset; the offsets above keep every field inside 76 bytes, with the
// last four-byte field, DNS, ending at 72.
template <std::size_t N>
void PutBytes(Bytes out, std::size_t at, const std::array<std::uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

template <std::size_t N>
std::array<std::uint8_t, N> GetBytes(ConstBytes in, std::size_t at) {
    std::array<std::uint8_t, N> bytes;
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), N, bytes.begin());
    return bytes;
}

// Set-up and reset requests differ only in their keyword, and the type byte stays 0. Gives nothing
// when the user name or password has 16 or more characters or holds a zero byte.
std::optional<DiscoveryBytes> BuildChangeRequest(std::string_view keyword, const MacAddress& mac,
                                                 const DeviceNetwork& network,
                                                 std::string_view userName,
                                                 std::string_view password) {
    DiscoveryDatagram request;
    request.keyword = keyword;
    request.mac = mac;
    request.address = network.address;
    request.port = network.port;
    request.userName = userName;
    request.password = password;
    request.mask = network.mask;
    request.gateway = network.gateway;
    request.dns = network.dns;
    return EncodeDatagram(request);
}

}  // namespace

std::optional<DiscoveryBytes> EncodeDatagram(const DiscoveryDatagram& datagram) {
    if (!Fits(datagram.keyword, kDiscoveryKeywordWidth) ||
        !Fits(datagram.userName, kDiscoveryLoginWidth) ||
        !Fits(datagram.password, kDiscoveryLoginWidth)) {
        return std::nullopt;
    }
    // Starts all zero, so padding and unwritten bytes go out as zeros.
    DiscoveryBytes bytes{};
    PutFixedText(bytes, kKeyword, kDiscoveryKeywordWidth, datagram.keyword);
    PutBytes(bytes, kMac, datagram.mac);
    PutBytes(bytes, kAddress, datagram.address);
    PutU32LE(bytes, kPort, datagram.port);
    PutFixedText(bytes, kUserName, kDiscoveryLoginWidth, datagram.userName);
    PutFixedText(bytes, kPassword, kDiscoveryLoginWidth, datagram.password);
    PutBytes(bytes, kMask, datagram.mask);
    PutBytes(bytes, kGateway, datagram.gateway);
    PutBytes(bytes, kDns, datagram.dns);
    bytes[kTypeOrResult] = datagram.typeOrResult;
    return bytes;
}

std::optional<DiscoveryDatagram> DecodeDatagram(ConstBytes bytes) {
    if (bytes.size() != kDiscoveryDatagramSize) {
        return std::nullopt;
    }
    DiscoveryDatagram datagram;
    datagram.keyword = GetFixedText(bytes, kKeyword, kDiscoveryKeywordWidth);
    datagram.mac = GetBytes<6>(bytes, kMac);
    datagram.address = GetBytes<4>(bytes, kAddress);
    datagram.port = GetU32LE(bytes, kPort);
    datagram.userName = GetFixedText(bytes, kUserName, kDiscoveryLoginWidth);
    datagram.password = GetFixedText(bytes, kPassword, kDiscoveryLoginWidth);
    // Bytes 28..31 are read twice, once as the start of the user-name text and once as a
    // little-endian number. The decoder does not know which kind of datagram it holds.
    datagram.valueAt28 = GetU32LE(bytes, kUserName);
    datagram.mask = GetBytes<4>(bytes, kMask);
    datagram.gateway = GetBytes<4>(bytes, kGateway);
    datagram.dns = GetBytes<4>(bytes, kDns);
    datagram.typeOrResult = bytes[kTypeOrResult];
    return datagram;
}

// Only the keyword, own address and port 3333 are set; the MAC, login and network fields go out as
// zeros.
DiscoveryBytes BuildSearchRequest(const Ipv4Address& ownAddress) {
    DiscoveryDatagram request;
    request.keyword = kSearchKeyword;
    request.address = ownAddress;
    request.port = kDiscoveryRequestPort;
    // The fixed keyword always fits.
    return *EncodeDatagram(request);
}

std::optional<DiscoveryBytes> BuildSetupRequest(const MacAddress& mac, const DeviceNetwork& network,
                                                std::string_view userName,
                                                std::string_view password) {
    return BuildChangeRequest(kSetupKeyword, mac, network, userName, password);
}

std::optional<DiscoveryBytes> BuildResetRequest(const MacAddress& mac, const DeviceNetwork& network,
                                                std::string_view userName,
                                                std::string_view password) {
    return BuildChangeRequest(kResetKeyword, mac, network, userName, password);
}

// Codes not listed here, 0x32 among them, show as "Video Server".
std::string_view DeviceTypeName(std::uint8_t code) {
    switch (code) {
        case 0x71:
        case 0x72:
        case 0x73:
            return "4CH NETWORK DVR";
        case 0x76:
            return "9CH NETWORK DMR";
        case 0x77:
            return "16CH NETWORK DMR";
        case 0x80:
        case 0x84:
        case 0x8A:
            return "4CH NETWORK MPEG2 DVR";
        default:
            return "Video Server";
    }
}

// Keeps the codes DeviceTypeName names, plus 0x32. Any other code, such as 0x00, becomes 0x32.
std::uint8_t NormalizeDeviceType(std::uint8_t code) {
    switch (code) {
        case kDeviceTypeVideoServer:
        case 0x71:
        case 0x72:
        case 0x73:
        case 0x76:
        case 0x77:
        case 0x80:
        case 0x84:
        case 0x8A:
            return code;
        default:
            return kDeviceTypeVideoServer;
    }
}

// The keyword and login texts of the answer are not used. The MAC is kept both as text and as
// bytes, and IsPreviousDevice compares the bytes.
FoundDevice FoundDeviceFromAnswer(const DiscoveryDatagram& answer) {
    FoundDevice device;
    device.address = DottedText(answer.address);
    device.mac = MacText(answer.mac);
    device.macBytes = answer.mac;
    device.port = answer.port;
    device.valueAt28 = answer.valueAt28;
    device.mask = DottedText(answer.mask);
    device.gateway = DottedText(answer.gateway);
    device.dns = DottedText(answer.dns);
    device.typeCode = NormalizeDeviceType(answer.typeOrResult);
    return device;
}

// Each 16-bit value is compared with one byte, so a value above 255 never matches. A MAC ending in
// 12:34 matches only 0x12 and 0x34.
bool IsPreviousDevice(const FoundDevice& device, std::uint16_t lastMac1, std::uint16_t lastMac2) {
    return device.macBytes[4] == lastMac1 && device.macBytes[5] == lastMac2;
}

}  // namespace travik::protocol
