// Login against the simulated recorder: the reply's layout and every refusal.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "e2e/sim_raw_client.h"
#include "recorder_sim.h"

namespace travik::test {
namespace {

// Unlike SimFrames, there is no SetUp, so each test starts its own recorder and may reset and
// restart it with other options.
class SimLogin : public ::testing::Test {
  protected:
    void Start(sim::Options options) {
        recorder_ = std::make_unique<sim::Recorder>(std::move(options));
        ASSERT_TRUE(recorder_->Start());
        port_ = recorder_->commandPort();
    }

    // Command 0 sent with an all-zero token and the given login text.
    Answer Login(std::string_view payload) {
        return Transact(port_, HandPacket(0, Token16{}, payload));
    }

    std::unique_ptr<sim::Recorder> recorder_;
    std::uint16_t port_ = 0;
};

TEST_F(SimLogin, ReplyFieldsSitWhereTheTailsCountThem) {
    // Runs once for each tail layout. The recorder is reset at the end of each pass, so Start
    // builds a fresh one with that layout.
    for (const bool longTail : {true, false}) {
        auto o = LoopbackOptions("guard", "k;ey");  // a ';' inside the password
        o.accounts[0].level = 550;
        o.accounts[0].lifeTimeMinutes = 60;
        o.firmwareVersion = "1.0.4.2";
        o.deviceType = 's';
        o.videoStandard = 'P';
        o.longLoginTail = longTail;
        o.channel1Device = 3;
        o.channel2Device = 4;
        o.furtherNumber1 = 5;
        o.furtherNumber2 = 6;
        o.mac = {0x02, 0x11, 0x22, 0x33, 0xA4, 0xB5};
        Start(o);

        // The password "k;ey" puts an extra ';' into the record, and the recorder must still match
        // it to the account.
        const Answer a = Login("1.0.0.1;guard;k;ey;1;1;1");
        ASSERT_TRUE(a.ok) << longTail;
        EXPECT_EQ(std::memcmp(a.status.data(), "QXC519S\0", 8), 0);
        EXPECT_EQ(a.code(), 0);
        const std::vector<std::uint8_t>& d = a.data;
        const std::size_t L = d.size();
        ASSERT_LE(L, 64u);
        ASSERT_GE(L, 40u);
        // Byte 15 is zero and ends the 15 bytes that form the token.
        EXPECT_EQ(d[15], 0);
        const char numbers[] = "550;3;4;5;6;";
        // sizeof includes the terminating zero, so 13 bytes are compared: level 550, then the four
        // device numbers in order.
        EXPECT_EQ(std::memcmp(d.data() + 16, numbers, sizeof numbers), 0);  // with its zero

        // Fields are found by counting back from the end. Each offset is 7 larger with the long
        // tail. Example for L = 60: the long tail gives version at 32, life at 40, MAC at 49, type
        // at 52 and 'P' at 59. The short tail gives 39, 47, 56 and 59.
        const std::size_t version = longTail ? L - 28 : L - 21;
        const std::size_t life = longTail ? L - 20 : L - 13;
        const std::size_t mac1 = longTail ? L - 11 : L - 4;
        const std::size_t type = longTail ? L - 8 : L - 1;
        EXPECT_EQ(std::string(d.begin() + version, d.begin() + version + 7), "1.0.4.2");
        EXPECT_EQ(Le32(d.data() + life), 60u);
        EXPECT_EQ(d[mac1], 0xA4);
        EXPECT_EQ(d[mac1 + 1], 0xB5);
        EXPECT_EQ(d[type], 's');
        const std::string all(d.begin(), d.end());
        if (longTail) {
            EXPECT_NE(all.find("TYPE"), std::string::npos);
            EXPECT_EQ(d[L - 1], 'P');
        } else {
            EXPECT_EQ(all.find("TYPE"), std::string::npos);
        }
        // The token opens the session: a command with it is carried out.
        Token16 token{};
        // The token is copied the same way HandLogin builds one: 15 reply bytes plus a zero.
        // Command 12 must then succeed with it.
        std::memcpy(token.data(), d.data(), 15);
        EXPECT_EQ(Transact(port_, HandPacket(12, token)).code(), 0);
        recorder_.reset();
    }
}

TEST_F(SimLogin, RefusalsCarryTheirStatus) {
    Start(LoopbackOptions("admin", "secret"));
    struct Case {
        const char* what;
        Bytes96 packet;
        std::uint16_t status;
    };
    Bytes96 badKeyword = HandPacket(0, Token16{}, "1.0.0.1;admin;secret;1;1;1");
    // Byte 11 is the zero that ends the 11-character keyword, so the keyword no longer matches.
    badKeyword[11] = 'X';
    Token16 forged{};
    // A token of the right shape, 15 nonzero bytes and a zero, that the recorder never issued.
    forged.fill(0x41);
    forged[15] = 0;
    const Case cases[] = {
        {"old version", HandPacket(0, {}, "1.0.0.2;admin;secret;1;1;1"), 0xFFFE},
        {"wrong password", HandPacket(0, {}, "1.0.0.1;admin;secreT;1;1;1"), 0xFFFC},
        {"unknown user", HandPacket(0, {}, "1.0.0.1;root;secret;1;1;1"), 0xFFFC},
        {"cut record", HandPacket(0, {}, "1.0.0.1;admin;secret"), 0xFFFC},
        {"empty record", HandPacket(0, {}), 0xFFFC},
        {"keyword", badKeyword, 0xFFFF},
        {"command 13", HandPacket(13, {}), 0xFFFF},
        {"no session", HandPacket(6, {}), 0xFFFF},
        {"forged token", HandPacket(12, forged), 0xFFFF},
    };
    for (const Case& k : cases) {
        const Answer a = Transact(port_, k.packet);
        ASSERT_TRUE(a.ok) << k.what;
        EXPECT_EQ(a.code(), k.status) << k.what;
        // Every refusal announces zero data bytes in status bytes 12 and 13.
        EXPECT_EQ(Le16(a.status.data() + 12), 0) << k.what;
    }
    // Every refusal is in the log.
    std::size_t refused = 0;
    for (const std::string& line : recorder_->log()) {
        // rfind at position 0 tests for a prefix. The count must equal the nine cases, one log
        // line for each refusal.
        refused += line.rfind("refused: ", 0) == 0;
    }
    EXPECT_EQ(refused, std::size(cases));
}

TEST_F(SimLogin, MaximumUsersAndForcedRefusals) {
    auto o = LoopbackOptions("admin", "secret");
    // With one allowed user, the first login holds the slot, so a second login gets 0xFFFD.
    o.maxUsers = 1;
    Start(o);
    ASSERT_TRUE(HandLogin(port_, "admin", "secret"));
    EXPECT_EQ(Login(LoginText("admin", "secret")).code(), 0xFFFD);
    recorder_.reset();

    Start(LoopbackOptions("admin", "secret"));
    // The next two logins are forced to fail with 0xFFFE, and the third gets through normally.
    recorder_->RefuseLogins(2, 0xFFFE);
    EXPECT_EQ(Login(LoginText("admin", "secret")).code(), 0xFFFE);
    EXPECT_EQ(Login(LoginText("admin", "secret")).code(), 0xFFFE);
    EXPECT_EQ(Login(LoginText("admin", "secret")).code(), 0);
}

TEST_F(SimLogin, SilentOrShortClientsAreDroppedWithoutHarm) {
    auto o = LoopbackOptions("admin", "secret");
    // With a 200 ms request timeout, a 40-byte fragment of a 96-byte packet must be closed well
    // inside the 3 seconds allowed. A later login proves the recorder still serves.
    o.requestTimeout = std::chrono::milliseconds(200);
    Start(o);
    {
        RawConnection c(port_);
        const char half[40] = "pelvordanux";
        ASSERT_TRUE(c.Send(half, sizeof half));
        EXPECT_TRUE(c.PeerClosed(std::chrono::milliseconds(3000)));
    }
    EXPECT_TRUE(HandLogin(port_, "admin", "secret"));
}

TEST_F(SimLogin, HostilePacketsGetARefusalOrACloseAndServingGoesOn) {
    auto o = LoopbackOptions("admin", "secret");
    o.requestTimeout = std::chrono::milliseconds(100);
    Start(o);
    const auto token = HandLogin(port_, "admin", "secret");
    ASSERT_TRUE(token);
    // The fixed seed makes the random payloads the same on every run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    // Every command but the stream (1) and reboot (8), with random payloads
    // and random bytes after the packet.
    for (const std::uint32_t code : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 11u, 12u}) {
        for (int round = 0; round < 12; ++round) {
            Bytes96 packet = HandPacket(code, *token);
            for (std::size_t i = 32; i < 96; ++i) {
                packet[i] = static_cast<std::uint8_t>(byte(random));
            }
            if (round % 3 == 0) {  // small numbers where lengths and counts lie
                packet[33] = packet[35] = 0;
            }
            // Between 0 and 2040 trailing bytes, sent after the packet on the same connection.
            std::vector<std::uint8_t> after(static_cast<std::size_t>(byte(random)) * 8);
            for (auto& b : after) {
                b = static_cast<std::uint8_t>(byte(random));
            }
            const Answer a = Transact(port_, packet, after);
            // Login is left out because its reply data varies with the account. Only other
            // answered commands are checked for their data length.
            if (a.ok && code != 0) {
                // A refusal carries nothing; an acceptance only its command's data.
                const std::size_t expected = a.code() >= 0x8000 ? 0
                                             : code == 6        ? 1360
                                             : code == 10       ? 560
                                             : code == 12       ? 3
                                                                : 0;
                EXPECT_EQ(a.data.size(), expected) << code;
            }
        }
    }
    // A normal login must still work after all the random packets.
    EXPECT_TRUE(HandLogin(port_, "admin", "secret"));
}

}  // namespace
}  // namespace travik::test
