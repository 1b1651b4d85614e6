/*
 * Tests GatewayProbe: the ICMP echo request built by NextRequest, and PingAddress, which gives 1
 * when an address answers and 0 otherwise.
 */
#include "session/gateway_probe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host_lookup.h"

namespace travik::session {
namespace {

TEST(GatewayProbe, CountersGiveIdentifierAndSequenceOneThenTwo) {
    GatewayProbe probe;
    // Two calls on one probe number both the identifier and the sequence 1, then 2. The argument's
    // four bytes run from byte 9 (0x04) to byte 12 (0x01).
    const auto first = probe.NextRequest(0x01020304);
    const auto second = probe.NextRequest(0x01020304);
    EXPECT_EQ(first[4], 1);
    EXPECT_EQ(first[6], 1);
    EXPECT_EQ(second[4], 2);
    EXPECT_EQ(second[6], 2);
    EXPECT_EQ(first[9], 0x04);  // the tick count, least significant byte first
    EXPECT_EQ(first[12], 0x01);
}

TEST(GatewayProbe, LoopbackAnswersAndAnUnknownNameDoesNot) {
    GatewayProbe probe;
    // A scripted resolver: an unknown name must not become a query on the network.
    platform::SetHostResolver([](const std::string&) { return std::optional<std::uint32_t>(); });
    EXPECT_EQ(probe.PingAddress("no-such-host.invalid"), 0);
    platform::SetHostResolver({});
    // An empty name gives 0 as well.
    EXPECT_EQ(probe.PingAddress(""), 0);
    // Opening an ICMP socket first shows whether this system allows the loopback ping at all: an
    // unprivileged datagram socket is tried first, and a raw one only if that fails. The socket is
    // closed straight away.
    const int dgram = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    const int raw = dgram < 0 ? ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP) : -1;
    if (dgram < 0 && raw < 0) {
        GTEST_SKIP() << "this system allows no ICMP socket";
    }
    ::close(dgram >= 0 ? dgram : raw);
    EXPECT_EQ(probe.PingAddress("127.0.0.1"), 1);
}

}  // namespace
}  // namespace travik::session
