// Configuration, reboot, firmware, keys, online users, picture adjustment and
// discovery of the simulated recorder, with hand-built requests.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>

#include "e2e/sim_raw_client.h"
#include "protocol/checksum.h"
#include "recorder_sim.h"
#include "support/free_port.h"

namespace travik::test {
namespace {

using std::chrono::milliseconds;

// Inverts each byte and xors it with 0xA7, so 0x00 becomes 0xFF ^ 0xA7 = 0x58. Doing this twice
// gives the bytes back, so the same function unscrambles the block that is read and scrambles the
// section data that is written.
std::vector<std::uint8_t> Scrambled(std::vector<std::uint8_t> bytes) {
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(~b ^ 0xA7);
    }
    return bytes;
}

std::uint16_t Sum(const std::vector<std::uint8_t>& bytes) {
    return protocol::ComputeCheckSum(bytes);
}

// A command-7 packet: checksum, length and section word in the payload.
Bytes96 SectionPacket(const Token16& token, std::uint16_t checksum, std::uint16_t length,
                      std::uint8_t word0, std::uint8_t word1) {
    // The 96-byte packet for command 7 holds the checksum at 32 and 33 and the length at 34 and
    // 35, both low byte first, followed by the two bytes of the section word at 36 and 37; a
    // length of 4 gives p[34] = 4 and p[35] = 0.
    Bytes96 p = HandPacket(7, token);
    p[32] = static_cast<std::uint8_t>(checksum);
    p[33] = static_cast<std::uint8_t>(checksum >> 8);
    p[34] = static_cast<std::uint8_t>(length);
    p[35] = static_cast<std::uint8_t>(length >> 8);
    p[36] = word0;
    p[37] = word1;
    return p;
}

// Each test logs in by hand on a fresh simulator and keeps the token for its packets; the 50 ms
// reboot silence keeps the reboot test short.
class SimConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        auto o = LoopbackOptions("admin", "secret");
        o.rebootSilence = milliseconds(50);
        recorder_ = std::make_unique<sim::Recorder>(o);
        ASSERT_TRUE(recorder_->Start());
        port_ = recorder_->commandPort();
        const auto token = HandLogin(port_, "admin", "secret");
        ASSERT_TRUE(token);
        token_ = *token;
    }

    std::unique_ptr<sim::Recorder> recorder_;
    std::uint16_t port_ = 0;
    Token16 token_{};
};

TEST_F(SimConfig, BlockTravelsScrambledWithItsChecksum) {
    const Answer a = Transact(port_, HandPacket(6, token_));
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.data.size(), 1360u);
    // The checksum covers the bytes as they were sent, still scrambled; fields are read only from
    // the copy that Scrambled returns.
    EXPECT_EQ(a.checksum(), Sum(a.data));
    const auto plain = Scrambled(a.data);
    // Section 7 (web port) at 1072: its word, then the port really served.
    EXPECT_EQ(plain[1072], 0x07);
    EXPECT_EQ(plain[1073], 0x53);
    // The word 0x07 0x53 is followed by the port the simulator actually serves, low byte first.
    EXPECT_EQ(Le16(plain.data() + 1074), port_);
    // Section 3: maximum users, then the account from the options.
    EXPECT_EQ(Le16(plain.data() + 54), 5);
    // The account name starts at 56 and its password at 216, 160 bytes further on.
    EXPECT_EQ(std::memcmp(plain.data() + 56, "admin\0", 6), 0);
    EXPECT_EQ(std::memcmp(plain.data() + 216, "secret\0", 7), 0);
    EXPECT_EQ(Le32(plain.data() + 396), 0xFFFFFFFFu);
    // Section 1: the hardware address.
    EXPECT_EQ(std::vector<std::uint8_t>(plain.begin() + 2, plain.begin() + 8),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x5E, 0x10, 0x20, 0x30}));
}

TEST_F(SimConfig, SectionWritesAreCheckedBeforeTheyApply) {
    const auto before = recorder_->configBlock();
    // 0x1F50 is 8016, sent low byte first. The other data begins with 0x0B, so its word disagrees
    // with the packet's 0x07 0x53.
    const auto data = Scrambled({0x07, 0x53, 0x50, 0x1F});   // web port 8016
    const auto other = Scrambled({0x0B, 0x53, 0x50, 0x1F});  // section 11's word inside
    struct Case {
        const char* what;
        Bytes96 packet;
        std::vector<std::uint8_t> data;
    };
    const Case refused[] = {
        {"bad checksum", SectionPacket(token_, Sum(data) ^ 1, 4, 0x07, 0x53), data},
        {"wrong length",
         SectionPacket(token_, Sum(data), 3, 0x07, 0x53),
         {data.begin(), data.begin() + 3}},
        {"unknown word", SectionPacket(token_, Sum(data), 4, 0x07, 0x54), data},
        {"word differs from data", SectionPacket(token_, Sum(other), 4, 0x07, 0x53), other},
        {"read-only section 1", SectionPacket(token_, 0, 36, 0x01, 0x53),
         std::vector<std::uint8_t>(36, 0)},
    };
    // Each of these gets the code 0xFFFF on a completed exchange and leaves the stored block
    // exactly as it was.
    for (const Case& k : refused) {
        const Answer a = Transact(port_, k.packet, k.data);
        ASSERT_TRUE(a.ok) << k.what;
        EXPECT_EQ(a.code(), 0xFFFF) << k.what;
        EXPECT_EQ(recorder_->configBlock(), before) << k.what;
    }
    const Answer good = Transact(port_, SectionPacket(token_, Sum(data), 4, 0x07, 0x53), data);
    ASSERT_TRUE(good.ok);
    EXPECT_EQ(good.code(), 0);
    const auto after = recorder_->configBlock();
    // The stored block is plain: the scrambled write arrives as 0x50 0x1F at the port's offset.
    EXPECT_EQ(after[1074], 0x50);
    EXPECT_EQ(after[1075], 0x1F);
}

TEST_F(SimConfig, RebootServesAgainOnTheWrittenPort) {
    // Held until the end: the simulator listens there after the reboot.
    const test::ReservedPort reserved(test::ReservedPort::kTcp);
    const std::uint16_t newPort = reserved.port();
    // The new port goes into section 7 low byte first, the same way 8016 was written above.
    const auto data = Scrambled(
        {0x07, 0x53, static_cast<std::uint8_t>(newPort), static_cast<std::uint8_t>(newPort >> 8)});
    ASSERT_EQ(Transact(port_, SectionPacket(token_, Sum(data), 4, 0x07, 0x53), data).code(), 0);

    // A stream opened by command 1, with its 32-byte header read, is still open when the reboot
    // comes, so it shows that open connections are closed.
    auto stream = std::make_unique<RawConnection>(port_);
    const Bytes96 request = HandPacket(1, token_);
    ASSERT_TRUE(stream->Send(request.data(), request.size()));
    ASSERT_TRUE(stream->Read(32));

    // Command 8 asks for the reboot; afterwards the old port accepts no connection and the new
    // port serves.
    ASSERT_EQ(Transact(port_, HandPacket(8, token_)).code(), 0);
    EXPECT_TRUE(stream->PeerClosed(milliseconds(5000)));  // every connection closes
    ASSERT_TRUE(recorder_->WaitUntilServing(milliseconds(5000)));
    EXPECT_EQ(recorder_->rebootCount(), 1u);
    EXPECT_EQ(recorder_->commandPort(), newPort);
    EXPECT_FALSE(RawConnection(port_).connected());
    // Sessions did not survive the reboot.
    EXPECT_EQ(Transact(newPort, HandPacket(12, token_)).code(), 0xFFFF);
    EXPECT_TRUE(HandLogin(newPort, "admin", "secret"));
}

TEST_F(SimConfig, FirmwareChunksAreCheckedAndReassembled) {
    std::vector<std::uint8_t> image(1500);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    // The 1500 bytes split as 1400 + 100, so the second chunk is the last one.
    const std::vector<std::uint8_t> first(image.begin(), image.begin() + 1400);
    const std::vector<std::uint8_t> second(image.begin() + 1400, image.end());
    auto chunk = [&](int count, int number, const std::vector<std::uint8_t>& data,
                     std::uint16_t checksum) {
        // The chunk header is text in the form count;number;size;checksum, and the chunk's bytes
        // follow it as data.
        const std::string text = std::to_string(count) + ";" + std::to_string(number) + ";" +
                                 std::to_string(data.size()) + ";" + std::to_string(checksum);
        return Transact(port_, HandPacket(9, token_, text), data).code();
    };
    EXPECT_EQ(chunk(2, 0, first, Sum(first)), 0);
    // A chunk whose checksum has bit 8 flipped is refused and leaves the transfer incomplete;
    // resending it with its true checksum finishes the transfer, and the refusal is counted.
    EXPECT_EQ(chunk(2, 1, second, Sum(second) ^ 0x100), 0xFFFF);  // corrupted on the way
    EXPECT_FALSE(recorder_->firmware().complete);
    EXPECT_EQ(chunk(2, 1, second, Sum(second)), 0);
    auto fw = recorder_->firmware();
    EXPECT_TRUE(fw.complete);
    EXPECT_EQ(fw.chunkCount, 2u);
    EXPECT_EQ(fw.chunksRefused, 1u);
    EXPECT_EQ(fw.image, image);

    // A new transfer, then the cancel chunk (number = count + 1).
    EXPECT_EQ(chunk(3, 0, first, Sum(first)), 0);
    const std::vector<std::uint8_t> filler(1400, 0);
    // With count 3, number 4 is count + 1, which is the cancel, so the transfer ends cancelled
    // rather than complete.
    EXPECT_EQ(chunk(3, 4, filler, Sum(filler)), 0);
    fw = recorder_->firmware();
    EXPECT_TRUE(fw.cancelled);
    EXPECT_FALSE(fw.complete);
    // Headers that cannot be right.
    EXPECT_EQ(chunk(2, 2, first, Sum(first)), 0xFFFF);
    EXPECT_EQ(Transact(port_, HandPacket(9, token_, "1;0;1401;0")).code(), 0xFFFF);
}

TEST_F(SimConfig, KeysUsersAndPictureAdjustment) {
    // Key string: length, bytes, repeat, interval.
    const char key[] = {6, '\xFF', '\xC0', 3, 0x3C, 0x57, 0x7F, 4, 0x32};
    EXPECT_EQ(Transact(port_, HandPacket(11, token_, std::string_view(key, sizeof key))).code(), 0);
    EXPECT_EQ(Transact(port_, HandPacket(11, token_, std::string_view("\0\1", 2))).code(), 0xFFFF);
    const auto keys = recorder_->keys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xC0, 3, 0x3C, 0x57, 0x7F}));
    EXPECT_EQ(keys[0].repeat, 4);
    EXPECT_EQ(keys[0].interval, 0x32);

    // Online users: the one logged in, with its stream open.
    RawConnection stream(port_);
    const Bytes96 request = HandPacket(1, token_);
    ASSERT_TRUE(stream.Send(request.data(), request.size()));
    ASSERT_TRUE(stream.Read(32));
    const Answer users = Transact(port_, HandPacket(10, token_));
    ASSERT_TRUE(users.ok);
    // The 560 bytes are 10 entries of 56. Only the first entry holds the logged-in user, with its
    // address at 16 and its name at 36, and every other entry has 0 at byte 3.
    ASSERT_EQ(users.data.size(), 560u);
    EXPECT_EQ(users.checksum(), Sum(users.data));
    const std::uint8_t* e = users.data.data();
    EXPECT_EQ(e[0], 1);  // large pictures: "D1"
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(e[3], 1);
    EXPECT_EQ(std::vector<std::uint8_t>(e + 16, e + 20), (std::vector<std::uint8_t>{127, 0, 0, 1}));
    EXPECT_EQ(std::memcmp(e + 36, "admin\0", 6), 0);
    EXPECT_EQ(Le16(e + 52), 0);
    for (std::size_t i = 1; i < 10; ++i) {
        EXPECT_EQ(users.data[i * 56 + 3], 0) << i;
    }

    // Adjustment: brightness -10, contrast 100, saturation 150, then back.
    const char adjust[] = {'\xF6', 100, '\x96', 106};
    EXPECT_EQ(Transact(port_, HandPacket(5, token_, std::string_view(adjust, 4))).code(), 0);
    const char tooMuch[] = {0, '\xC1', 127, 90};  // contrast 193
    // A refused adjustment changes nothing: the read back still shows the three bytes of the first
    // adjustment.
    EXPECT_EQ(Transact(port_, HandPacket(5, token_, std::string_view(tooMuch, 4))).code(), 0xFFFF);
    const Answer back = Transact(port_, HandPacket(12, token_));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.data, (std::vector<std::uint8_t>{0xF6, 100, 0x96}));
    EXPECT_EQ(back.checksum(), Sum(back.data));
}

TEST(SimDiscovery, SearchIsAnsweredToTheSenderOnTheAnswerPort) {
    // The answer socket, bound first so that its port can be given.
    const int answers = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(answers, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(answers, reinterpret_cast<sockaddr*>(&sa), &len);

    auto o = LoopbackOptions("admin", "secret");
    o.discovery = true;
    o.discoveryAnswerPort = ntohs(sa.sin_port);
    o.deviceType = 0x84;
    sim::Recorder recorder(o);
    ASSERT_TRUE(recorder.Start());

    std::array<std::uint8_t, 76> search{};
    std::memcpy(search.data(), "korvex_search", 13);
    search[20] = 127;
    search[23] = 1;
    search[24] = 0x05;  // 3333
    search[25] = 0x0D;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(recorder.discoveryPort());
    ASSERT_EQ(::sendto(answers, search.data(), search.size(), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to),
              76);
    // A datagram of the wrong size is ignored.
    ::sendto(answers, search.data(), 75, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);

    pollfd p{answers, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    std::array<std::uint8_t, 128> got{};
    ASSERT_EQ(::recv(answers, got.data(), got.size(), 0), 76);
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 14, got.begin() + 20),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x5E, 0x10, 0x20, 0x30}));
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 20, got.begin() + 24),
              (std::vector<std::uint8_t>{127, 0, 0, 1}));
    EXPECT_EQ(Le32(got.data() + 24), recorder.commandPort());
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 60, got.begin() + 64),
              (std::vector<std::uint8_t>{255, 0, 0, 0}));
    EXPECT_EQ(got[72], 0x84);
    // A further 300 ms brings nothing, so the 75-byte search got no answer.
    EXPECT_EQ(::poll(&p, 1, 300), 0);  // nothing for the short datagram
    ::close(answers);
}

}  // namespace
}  // namespace travik::test
