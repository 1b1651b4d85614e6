// A datagram on the discovery answer port: decoded, turned into a found
// device as the search list keeps it, and taken back the way set-up and
// reset take the selected entry (its texts parsed again). Only a datagram
// of exactly 76 bytes is an answer.
#include <cstring>

#include "fuzz_support.h"
#include "protocol/discovery.h"

using namespace travik;
using namespace travik::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer = DecodeDatagram(ConstBytes(data, size));
    FUZZ_CHECK(answer.has_value() == (size == kDiscoveryDatagramSize));
    if (!answer) {
        return 0;
    }
    FUZZ_CHECK(std::memcmp(answer->mac.data(), data + 14, 6) == 0);
    FUZZ_CHECK(answer->port == GetU32LE(ConstBytes(data, size), 24));
    FUZZ_CHECK(answer->keyword.size() <= kDiscoveryKeywordWidth);
    FUZZ_CHECK(answer->userName.size() <= kDiscoveryLoginWidth);
    FUZZ_CHECK(answer->password.size() <= kDiscoveryLoginWidth);
    FUZZ_CHECK(answer->typeOrResult == data[72]);

    const FoundDevice device = FoundDeviceFromAnswer(*answer);
    FUZZ_CHECK(ParseMacText(device.mac) == answer->mac);
    FUZZ_CHECK(ParseDottedAddress(device.address) == answer->address);
    FUZZ_CHECK(ParseDottedAddress(device.mask) == answer->mask);
    FUZZ_CHECK(ParseDottedAddress(device.gateway) == answer->gateway);
    FUZZ_CHECK(ParseDottedAddress(device.dns) == answer->dns);
    FUZZ_CHECK(DeviceTypeName(device.typeCode) == DeviceTypeName(answer->typeOrResult));
    (void)IsPreviousDevice(device, data[18], data[19]);

    // Re-encoded, an answer whose texts fit gives the same fields back.
    if (const auto bytes = EncodeDatagram(*answer)) {
        const auto again = DecodeDatagram(*bytes);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->keyword == answer->keyword && again->mac == answer->mac &&
                   again->address == answer->address && again->port == answer->port &&
                   again->userName == answer->userName && again->password == answer->password &&
                   again->mask == answer->mask && again->gateway == answer->gateway &&
                   again->dns == answer->dns && again->typeOrResult == answer->typeOrResult);
    }
    // The reset request built from the listed entry carries its own values.
    const DeviceNetwork network{
        *ParseDottedAddress(device.address), *ParseDottedAddress(device.mask),
        *ParseDottedAddress(device.gateway), *ParseDottedAddress(device.dns), device.port};
    const auto reset = BuildResetRequest(device.macBytes, network, "admin", "secret");
    FUZZ_CHECK(reset.has_value());
    FUZZ_CHECK(std::memcmp(reset->data() + 14, data + 14, 14) == 0);
    FUZZ_CHECK(std::memcmp(reset->data() + 60, data + 60, 12) == 0);
    return 0;
}
