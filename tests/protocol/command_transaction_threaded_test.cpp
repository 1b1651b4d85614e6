/*
 * Runs whole command transactions against a scripted peer on loopback. SendCommand sends the
 * packet with a rebuilt header and reads a status reply that may arrive in pieces. It checks the
 * keyword, the refusal bit and, for some codes, the checksum, then copies the reply data into the
 * caller's buffer. Failures are checked for their effect on the kernel's login result and on the
 * status texts shown in the main window. The fixture points the global server name and port at
 * each peer before a run.
 */
#include "protocol/command_transaction.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "platform/clock.h"
#include "platform/host_lookup.h"
#include "support/fakes.h"
#include "support/free_port.h"
#include "support/scripted_peer.h"

namespace travik::protocol {
namespace {

using test::PeerScript;
using test::ScriptedPeer;
using test::StatusBytes;
using Clock = std::chrono::steady_clock;

class TransactionThreaded : public test::KernelTest {
  protected:
    void Use(const ScriptedPeer& peer) {
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = peer.port();
    }
    // One transaction of `code` with a 64-byte reply buffer.
    bool Run(std::uint8_t code, std::uint16_t show = 0) {
        CommandPacket packet{};
        replyLength = 0xFFFF;
        return SendCommand(code, packet, 96, reply, &replyLength, 5, 5, show);
    }

    std::array<std::uint8_t, 64> reply{};
    std::uint16_t replyLength = 0;
};

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(TransactionThreaded, WritesTheHeaderAndAssemblesAStatusSentInTwoPieces) {
    SessionToken token{};
    // Only 15 token bytes are set. The 16th stays zero and must go out as zero.
    for (int i = 0; i < 15; ++i) {
        token[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    kernel().ab_SessionToken = token;
    const auto status = StatusBytes(0, 0, 3);
    // The status comes in two pieces 30 ms apart, followed by the data, so the transaction must
    // keep reading until the whole status is in.
    ScriptedPeer peer({96,
                       {{{status.begin(), status.begin() + 9}},
                        {{status.begin() + 9, status.end()}, std::chrono::milliseconds(30)},
                        {{'x', 'y', 'z'}, std::chrono::milliseconds(30)}}});
    Use(peer);
    CommandPacket packet{};
    packet.fill(0xEE);  // the transaction overwrites 0..31
    packet[32] = '2';
    ASSERT_TRUE(SendCommand(3, packet, 96, reply, &replyLength, 5, 5, 0));
    EXPECT_EQ(replyLength, 3);
    EXPECT_EQ(std::string(reply.begin(), reply.begin() + 3), "xyz");

    // The peer recorded exactly the 96 bytes sent: a header rebuilt from code 3 and the kernel's
    // token, and the payload as given.
    const auto got = peer.Received().at(0);
    ASSERT_EQ(got.size(), 96u);
    const std::vector<std::uint8_t> header = {
        'p',  'e',  'l',  'v',  'o',  'r',  'd',  'a',  'n',  'u',  'x', 0,  // keyword
        3,    0,    0,    0,                                                 // code
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,          // token
        0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 32), header);
    EXPECT_EQ(got[32], '2');
    EXPECT_EQ(got[33], 0xEE);  // the caller's payload goes out as built
}

TEST_F(TransactionThreaded, RefusalsSetTheLoginResult) {
    struct Case {
        std::uint8_t code;
        std::uint16_t status;
        bool ok;
        std::uint16_t loginResult;
    } cases[] = {
        {0, 0xFFFE, false, 101}, {0, 0xFFFD, false, 102}, {0, 0xFFFC, false, 103},
        {0, 0x8000, false, 100}, {8, 0xFFFD, false, 100}, {8, 0x7FFF, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " status " << c.status);
        // Reset to 7 before each case, so a case that must leave the result alone can be told
        // apart.
        kernel().w_LoginResult = 7;
        ScriptedPeer peer({96, {{StatusBytes(c.status, 0, 0)}}});
        Use(peer);
        EXPECT_EQ(Run(c.code), c.ok);
        EXPECT_EQ(kernel().w_LoginResult.load(), c.loginResult);
    }
}

TEST_F(TransactionThreaded, ReplyKeywordMustEndWithItsZeroByte) {
    auto status = StatusBytes(0, 0, 0);
    // Byte 7 is the keyword's zero. Changing it fails the transaction even though the rest of the
    // status is good.
    status[7] = 'X';
    ScriptedPeer peer({96, {{status}}});
    Use(peer);
    EXPECT_FALSE(Run(2));
}

// A checksum mismatch fails only codes 6, 10 and 12, and code 3 ignores it. Reply data with no
// buffer to receive it fails.
TEST_F(TransactionThreaded, ReplyDataRules) {
    const std::vector<std::uint8_t> data = {'a', 'b', 'c'};
    const std::uint16_t good = 0x9D3B;  // checksum of "abc"
    struct Case {
        const char* name;
        std::uint8_t code;
        std::uint16_t checksum;
        bool nullBuffers;
        bool ok;
    } cases[] = {
        {"checksum right on 6", 6, good, false, true},
        {"checksum wrong on 6", 6, 0x1234, false, false},
        {"checksum wrong on 10", 10, 0x1234, false, false},
        {"checksum wrong on 12", 12, 0x1234, false, false},
        {"no checksum test on 3", 3, 0x1234, false, true},
        {"data without buffers", 3, good, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer({96, {{Concat(StatusBytes(0, c.checksum, 3), data)}}});
        Use(peer);
        CommandPacket packet{};
        const bool ok = c.nullBuffers
                            ? SendCommand(c.code, packet, 96, {}, nullptr, 5, 5, 0)
                            : SendCommand(c.code, packet, 96, reply, &replyLength, 5, 5, 0);
        EXPECT_EQ(ok, c.ok);
    }
    // No data and no buffers is fine.
    ScriptedPeer peer({96, {{StatusBytes(0, 0, 0)}}});
    Use(peer);
    CommandPacket packet{};
    EXPECT_TRUE(SendCommand(8, packet, 96, {}, nullptr, 5, 5, 0));
}

TEST_F(TransactionThreaded, ReplyLongerThanTheBufferIsRefusedUntouched) {
    std::vector<std::uint8_t> data(100, 0x55);
    ScriptedPeer peer({96, {{Concat(StatusBytes(0, 0, 100), data)}}});
    Use(peer);
    std::array<std::uint8_t, 80> guarded{};  // 64 usable, 16 that must stay zero
    CommandPacket packet{};
    std::uint16_t length = 0;
    // The 100 data bytes exceed the 64-byte span, so the call fails. The 16 guard bytes past the
    // span, and the span itself, stay zero, showing nothing was written.
    EXPECT_FALSE(SendCommand(3, packet, 96, std::span(guarded).first(64), &length, 5, 5, 0));
    for (auto b : guarded) {
        ASSERT_EQ(b, 0);
    }
}

// Each login failure with show set puts one status text in the main window. A peer closing
// mid-status and a silent peer share a text, a cut-off reply body has its own, and so does a
// failed connect. A non-login command with show set adds nothing.
TEST_F(TransactionThreaded, PeerClosingOrSilentFailsAndShowsTheLoginStep) {
    kernel().lpMainWindow = &window;
    {
        // The peer sends two bytes of status and closes, so the status never completes.
        ScriptedPeer closing({96, {{{'Q', 'X'}}}, true});
        Use(closing);
        EXPECT_FALSE(Run(0, 1));
    }
    {
        platform::ScopedTimeScale fast(0.01);
        // With scale 0.01 the 5 s wait takes about 50 ms, and the 2 s bound shows the limit
        // applied.
        ScriptedPeer silent({96, {}, false});
        Use(silent);
        const auto start = Clock::now();
        EXPECT_FALSE(Run(0, 1));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));  // 5 s scaled down
    }
    {
        // The status promises 10 data bytes, but only 2 arrive before the close.
        ScriptedPeer dataCut({96, {{Concat(StatusBytes(0, 0, 10), {1, 2})}}, true});
        Use(dataCut);
        EXPECT_FALSE(Run(0, 1));
    }
    // Nobody listening.
    const test::ReservedPort nobody(test::ReservedPort::kTcp);
    g_Globals.serverPort = nobody.port();
    EXPECT_FALSE(Run(0, 1));
    // Not a login: nothing shown.
    EXPECT_FALSE(Run(3, 1));
    EXPECT_EQ(window.StatusTexts(),
              (std::vector<std::string>{
                  "receive command status is failed", "receive command status is failed",
                  "receive command data is failed", "Create connection is time out"}));
}

// A successful login stores the peer's actual address in serverAddress and streamAddress, even
// when the server was given by name.
TEST_F(TransactionThreaded, LoginTakesThePeerAddressIntoServerAndStreamAddress) {
    ScriptedPeer peer({96, {{Concat(StatusBytes(0, 0, 2), {'o', 'k'})}}});
    g_Globals.serverName = "localhost";  // a name, looked up
    g_Globals.serverPort = peer.port();
    g_Globals.serverAddress = "10.0.0.1";
    EXPECT_TRUE(Run(0));
    EXPECT_EQ(g_Globals.serverAddress.Get(), "127.0.0.1");
    EXPECT_EQ(g_Globals.streamAddress.Get(), "127.0.0.1");
}

// When pendingPort is nonzero, the transaction connects to g_wPortNumber rather than serverPort.
// Once pendingPort is cleared, it tries port 1, where nothing listens.
TEST_F(TransactionThreaded, PendingPortReachesTheOldPort) {
    ScriptedPeer peer({96, {{StatusBytes(0, 0, 0)}}});
    g_Globals.serverName = "127.0.0.1";
    g_Globals.serverPort = 1;  // the new port, not listening yet
    g_wPortNumber = peer.port();
    g_Globals.pendingPort = 1;
    EXPECT_TRUE(Run(8));
    g_Globals.pendingPort = 0;
    EXPECT_FALSE(Run(8));
}

// Three failures with no connection made: an empty server name, a name the resolver cannot find,
// and a send length of 97, beyond the 96-byte packet.
TEST_F(TransactionThreaded, NoServerOrUnresolvableNameFailsWithoutConnecting) {
    g_Globals.serverName = "";
    EXPECT_FALSE(Run(3));
    // A scripted resolver: an unknown name must not become a query on the network.
    platform::SetHostResolver([](const std::string&) { return std::optional<std::uint32_t>(); });
    g_Globals.serverName = "no-such-host.invalid";
    EXPECT_FALSE(Run(3));
    platform::SetHostResolver({});
    g_Globals.serverName = "127.0.0.1";
    CommandPacket packet{};
    EXPECT_FALSE(SendCommand(3, packet, 97, {}, nullptr, 5, 5, 0));  // more than the packet
}

// SendCommandNoReply sends the 96 bytes with the header filled in and waits for no status. The
// peer sees code 2 at byte 12 and the payload at 32.
TEST_F(TransactionThreaded, NoReplyCommandSendsThePacketOnly) {
    ScriptedPeer peer({96, {}});
    Use(peer);
    CommandPacket packet{};
    PutNumberPayload(packet, 2);
    EXPECT_TRUE(SendCommandNoReply(2, packet, 96, 5));
    const auto got = peer.Received().at(0);
    ASSERT_EQ(got.size(), 96u);
    EXPECT_EQ(got[12], 2);
    EXPECT_EQ(got[32], '2');
}

}  // namespace
}  // namespace travik::protocol
