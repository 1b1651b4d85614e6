/*
 * Checks the 76-byte discovery datagrams: the search, setup and reset requests built from a MAC,
 * network settings and login texts, and the decoding of an answer into a FoundDevice. Expected
 * packets are assembled field by field with Text and Raw and compared whole. Answer builds one
 * reply layout that the decoding, type-name and previous-device tests all reuse.
 */
#include "protocol/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace travik::protocol {
namespace {

// Copies the fixed-size datagram into a vector so it compares against the hand-built expectation.
std::vector<std::uint8_t> Bytes76(const DiscoveryBytes& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Appends `text` zero-padded to `width`.
void Text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    // width must be at least text.size(); the padding count is an unsigned subtraction.
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), width - text.size(), 0);
}

void Raw(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

TEST(ProtocolDiscovery, SearchRequest) {
    std::vector<std::uint8_t> expected;
    Text(expected, "korvex_search", 14);
    Raw(expected, {0, 0, 0, 0, 0, 0});        // MAC
    Raw(expected, {192, 168, 1, 20});         // own address
    // 3333 is 0x0D05, written low byte first.
    Raw(expected, {0x05, 0x0D, 0x00, 0x00});  // 3333
    // The rest of the 76-byte datagram is zero.
    expected.resize(76, 0);
    EXPECT_EQ(Bytes76(BuildSearchRequest({192, 168, 1, 20})), expected);
}

TEST(ProtocolDiscovery, SetupAndResetRequests) {
    const MacAddress mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    DeviceNetwork network;
    network.address = {10, 0, 0, 8};
    network.mask = {255, 255, 0, 0};
    network.gateway = {10, 0, 0, 1};
    network.dns = {1, 1, 1, 1};
    network.port = 8080;

    std::vector<std::uint8_t> expected;
    Text(expected, "set_ip", 14);
    Raw(expected, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Raw(expected, {10, 0, 0, 8});
    // Port 8080 is 0x1F90, low byte first.
    Raw(expected, {0x90, 0x1F, 0x00, 0x00});
    Text(expected, "admin", 16);
    Text(expected, "123456789012345", 16);
    // Mask, gateway and DNS follow the two 16-byte login fields, four bytes each.
    Raw(expected, {255, 255, 0, 0, 10, 0, 0, 1, 1, 1, 1, 1});
    Raw(expected, {0, 0, 0, 0});
    ASSERT_EQ(expected.size(), 76u);

    const auto setup = BuildSetupRequest(mac, network, "admin", "123456789012345");
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(Bytes76(*setup), expected);

    const auto reset = BuildResetRequest(mac, network, "admin", "123456789012345");
    ASSERT_TRUE(reset.has_value());
    // The literal "reset\0" is seven bytes with its implicit terminator, so it also overwrites the
    // one-byte difference left by the six-character "set_ip".
    std::copy_n("reset\0", 7, expected.begin());  // "set_ip" -> "reset" + zero padding
    EXPECT_EQ(Bytes76(*reset), expected);
}

TEST(ProtocolDiscovery, LoginTextsMustLeaveAZeroByte) {
    const MacAddress mac{};
    const DeviceNetwork network{};
    // A 16-character user name or password fills its 16-byte field with no zero left, so the
    // request is not built; 15 characters are accepted.
    EXPECT_FALSE(BuildSetupRequest(mac, network, "admin", std::string(16, 'p')).has_value());
    EXPECT_FALSE(BuildResetRequest(mac, network, std::string(16, 'u'), "pw").has_value());
    EXPECT_TRUE(
        BuildSetupRequest(mac, network, std::string(15, 'u'), std::string(15, 'p')).has_value());
}

std::vector<std::uint8_t> Answer(std::uint8_t type) {
    std::vector<std::uint8_t> answer;
    Text(answer, "whatever", 14);
    Raw(answer, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    Raw(answer, {10, 0, 0, 7});
    Raw(answer, {0x50, 0x00, 0x00, 0x00});  // port 80
    Raw(answer, {0x78, 0x56, 0x34, 0x12});  // value at 28
    // The fields so far take 14 + 6 + 4 + 4 + 4 = 32 bytes. Padding to 60 and adding 12 bytes of
    // mask, gateway and DNS puts the type byte at 72, and the three trailing bytes bring the total
    // to 76.
    answer.resize(60, 0);
    Raw(answer, {255, 255, 255, 0, 10, 0, 0, 1, 8, 8, 8, 8});
    Raw(answer, {type, 0xAA, 0xBB, 0xCC});
    return answer;
}

TEST(ProtocolDiscovery, AnswerBecomesAFoundDevice) {
    const auto answer = DecodeDatagram(Answer(0x84));
    ASSERT_TRUE(answer.has_value());
    const FoundDevice device = FoundDeviceFromAnswer(*answer);
    EXPECT_EQ(device.address, "10.0.0.7");
    // The MAC comes out lowercase with colons, 17 characters long.
    EXPECT_EQ(device.mac, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(device.port, 80u);
    // The bytes 78 56 34 12 read low byte first give 0x12345678.
    EXPECT_EQ(device.valueAt28, 0x12345678u);
    EXPECT_EQ(device.mask, "255.255.255.0");
    EXPECT_EQ(device.gateway, "10.0.0.1");
    EXPECT_EQ(device.dns, "8.8.8.8");
    EXPECT_EQ(device.typeCode, 0x84);
    EXPECT_EQ(DeviceTypeName(device.typeCode), "4CH NETWORK MPEG2 DVR");

    // An unknown type such as 0x99 is normalized to 0x32, while the known 0x77 is kept.
    EXPECT_EQ(FoundDeviceFromAnswer(*DecodeDatagram(Answer(0x99))).typeCode, 0x32);
    EXPECT_EQ(FoundDeviceFromAnswer(*DecodeDatagram(Answer(0x77))).typeCode, 0x77);
}

TEST(ProtocolDiscovery, DecodeNeedsExactly76Bytes) {
    auto answer = Answer(0x32);
    // 75 bytes, then 77 bytes after the two pushes, and the empty input are all rejected.
    answer.pop_back();
    EXPECT_FALSE(DecodeDatagram(answer).has_value());
    answer.push_back(0);
    answer.push_back(0);
    EXPECT_FALSE(DecodeDatagram(answer).has_value());
    EXPECT_FALSE(DecodeDatagram({}).has_value());
}

TEST(ProtocolDiscovery, ResultByteOfASetupAnswer) {
    auto answer = Answer(0);
    // Byte 72 carries the type in a search answer and the result in a setup answer.
    answer[72] = kSetupDone;
    EXPECT_EQ(DecodeDatagram(answer)->typeOrResult, 1);
}

TEST(ProtocolDiscovery, DeviceTypeNames) {
    struct Case {
        std::uint8_t code;
        const char* name;
    };
    const Case cases[] = {
        {0x32, "Video Server"},          {0x71, "4CH NETWORK DVR"},
        {0x72, "4CH NETWORK DVR"},       {0x73, "4CH NETWORK DVR"},
        {0x76, "9CH NETWORK DMR"},       {0x77, "16CH NETWORK DMR"},
        {0x80, "4CH NETWORK MPEG2 DVR"}, {0x84, "4CH NETWORK MPEG2 DVR"},
        {0x8A, "4CH NETWORK MPEG2 DVR"}, {0x00, "Video Server"},
        {0x74, "Video Server"},          {0xFF, "Video Server"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceTypeName(c.code), c.name) << int{c.code};
        // Every code named "Video Server", including unknown ones, normalizes to 0x32; every other
        // code keeps its value.
        const bool known = std::string_view(c.name) != "Video Server";
        EXPECT_EQ(NormalizeDeviceType(c.code), known ? c.code : 0x32) << int{c.code};
    }
}

TEST(ProtocolDiscovery, PreviousDeviceByLastTwoMacBytes) {
    const auto device = FoundDeviceFromAnswer(*DecodeDatagram(Answer(0x32)));
    EXPECT_TRUE(IsPreviousDevice(device, 0x4D, 0x5E));
    EXPECT_FALSE(IsPreviousDevice(device, 0x5E, 0x4D));
    // 0x14D is not reduced to its low byte, so it does not match 0x4D.
    EXPECT_FALSE(IsPreviousDevice(device, 0x14D, 0x5E));
    EXPECT_FALSE(IsPreviousDevice(device, 255, 255));  // the settings' default
}

}  // namespace
}  // namespace travik::protocol
