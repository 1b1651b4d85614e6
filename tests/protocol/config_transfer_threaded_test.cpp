/*
 * Drives the configuration, firmware and online-user transfers against a ScriptedPeer on the
 * loopback address. Each run checks both the bytes the peer received and the state the transfer
 * leaves in kernel() and g_Globals. Each PeerScript gives how many bytes the peer reads for one
 * transaction and the replies it sends back; with PerConnection the scripts serve successive
 * connections in order. Replies start with StatusBytes (status word, checksum, length): Accept
 * sends status 0 and Refuse 0x8001. Message codes shown during a run are collected in messages and
 * compared afterwards, and the firmware cases run on their own thread, whose handle is waited on
 * before any check.
 */
#include "protocol/config_transfer.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "platform/clock.h"
#include "protocol/checksum.h"
#include "protocol/config_block.h"
#include "protocol/scramble.h"
#include "support/fakes.h"
#include "support/scripted_peer.h"

namespace travik::protocol {
namespace {

using test::PeerScript;
using test::ScriptedPeer;
using test::StatusBytes;

// The read count is the full request size the peer takes before answering: 96 header bytes plus
// the payload, as the apply cases compute with SectionOf.
PeerScript Accept(std::size_t read) {
    return {read, {{StatusBytes(0, 0, 0)}}};
}
PeerScript Refuse(std::size_t read) {
    return {read, {{StatusBytes(0x8001, 0, 0)}}};
}

class ConfigTransferThreaded : public test::KernelTest {
  protected:
    // Points the global server name and port at the local peer so every transfer connects to it.
    void Use(const ScriptedPeer& peer) {
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = peer.port();
    }
    std::string PayloadText(const std::vector<std::uint8_t>& got) {
        // Copies the 64 bytes at offsets 32..95, and c_str() cuts the string at the first zero
        // byte, so only the payload text before its zero padding is compared.
        return std::string(got.begin() + 32, got.begin() + 96).c_str();
    }
};

TEST_F(ConfigTransferThreaded, SectionSevenGoesAsHeaderAndFourScrambledBytes) {
    auto& block = kernel().ab_SystemConfig;
    // Each byte is XORed with 0x58 on the way out: 07 00 50 00 become 5F 58 08 58, the four
    // scrambled bytes checked below.
    block[1072] = 0x07;  // section word
    block[1073] = 0x00;
    block[1074] = 0x50;  // web port 80
    block[1075] = 0x00;
    ScriptedPeer peer(Accept(100));
    Use(peer);
    ASSERT_TRUE(SQSendSystemConfig(7));
    const auto got = peer.Received().at(0);
    // A section-7 send is the 96-byte header plus the section's 4 bytes.
    ASSERT_EQ(got.size(), 100u);
    // Byte 12 is 7 in every section send; the reboot transaction in the apply case carries 8.
    EXPECT_EQ(got[12], 7);
    // Checksum of the scrambled bytes (5F 58 08 58: sum 0x67B0, complement
    // 0x984F) stored low byte first, length 4, section word as stored.
    const std::vector<std::uint8_t> payload = {0x98, 0x4F, 0x04, 0x00, 0x07, 0x00, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 32, got.begin() + 39), payload);
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 96, got.end()),
              (std::vector<std::uint8_t>{0x5F, 0x58, 0x08, 0x58}));
    // It stays scrambled in the block until the next read.
    EXPECT_EQ(block[1072], 0x5F);
    // The second send, this time of section 15, must return false.
    EXPECT_FALSE(SQSendSystemConfig(15));
}

TEST_F(ConfigTransferThreaded, ReadUnscramblesAndChecksTheChecksum) {
    // The block on the wire, worked by hand: every byte XOR 0x58, so zeros
    // become 58 and the marks 01, 12, FF at 0, 700, 1359 become 59, 4A, A7.
    std::vector<std::uint8_t> scrambled(1360, 0x58);
    scrambled[0] = 0x59;
    scrambled[700] = 0x4A;
    scrambled[1359] = 0xA7;
    // Words: 677 x 5858 + 5958 + 4A58 + 58A7 = EA9D0F, folded 9DF9,
    // complement 6206, sent 62 06.
    auto reply = StatusBytes(0, 0x0662, 1360);
    reply.insert(reply.end(), scrambled.begin(), scrambled.end());
    ScriptedPeer peer({96, {{reply}}});
    Use(peer);
    ASSERT_TRUE(ReadSystemConfig());
    std::array<std::uint8_t, 1360> plain{};
    plain[0] = 0x01;
    plain[700] = 0x12;
    plain[1359] = 0xFF;
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), kernel().ab_SystemConfig.begin()));

    // Byte 10 is the low checksum byte, so flipping its lowest bit makes the stored checksum
    // disagree with the data by one.
    reply[10] ^= 1;  // checksum off by one bit
    ScriptedPeer bad({96, {{reply}}});
    Use(bad);
    EXPECT_FALSE(OpenSystemConfig());
    // OpenSystemConfig reports the mismatch as message code 4029 and returns false.
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4029});
}

TEST_F(ConfigTransferThreaded, AReplyShorterThanTheBlockIsRefusedAndLeavesTheBlockAlone) {
    auto& block = kernel().ab_SystemConfig;
    block.fill(0x33);  // what an earlier read left
    // 100 bytes of zeros on the wire: 100 x 58 scrambled; 50 words 5858 =
    // 114130, folded 4141, complement BEBE.
    auto reply = StatusBytes(0, 0xBEBE, 100);
    reply.insert(reply.end(), 100, 0x58);
    ScriptedPeer peer({96, {{reply}}});
    Use(peer);
    EXPECT_FALSE(ReadSystemConfig());
    for (const std::uint8_t b : block) {
        ASSERT_EQ(b, 0x33);  // neither half new nor half stale
    }
}

TEST_F(ConfigTransferThreaded, ApplySendsMarkedSectionsInOrderThenRebootsOnTheOldPort) {
    ScriptedPeer peer(ScriptedPeer::PerConnection{}, {Accept(96 + 16), Accept(96 + 12),
                                                      Accept(96 + 4), Accept(96 + 16), Accept(96)});
    g_Globals.serverName = "127.0.0.1";
    g_Globals.serverPort = peer.port();
    ApplyPlan plan;
    // The sections are sent in the plan's order (12, 7, 2, 4), not sorted by number, which the
    // expected lengths 16, 12, 4, 16 reflect.
    plan.sections = {12, 7, 2, 4};
    plan.reboot = true;
    plan.newPort = 8081;
    plan.newAddress = "127.0.0.2";
    EXPECT_EQ(ApplySystemConfig(plan), ApplyResult::Applied);
    const auto got = peer.Received(5);
    ASSERT_EQ(got.size(), 5u);
    const std::uint8_t expectedLengths[] = {16, 12, 4, 16};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i][12], 7);
        EXPECT_EQ(got[i][34], expectedLengths[i]) << i;  // section length in the payload
    }
    EXPECT_EQ(got[4][12], 8);
    // After a successful apply with reboot, the command port takes the new port, the pending flag
    // is cleared and the server name becomes the new address.
    EXPECT_EQ(g_wPortNumber.load(), 8081);
    EXPECT_EQ(g_Globals.pendingPort.load(), 0u);
    EXPECT_EQ(g_Globals.serverName.Get(), "127.0.0.2");
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ConfigTransferThreaded, FirstRefusalStopsTheApply) {
    ScriptedPeer peer(ScriptedPeer::PerConnection{}, {Accept(96 + 16), Refuse(96 + 12)});
    Use(peer);
    ApplyPlan plan;
    // Section 2 is accepted and section 4 refused, so section 5 and the reboot are never sent.
    plan.sections = {2, 4, 5};
    plan.reboot = true;
    ApplyReport report;
    EXPECT_EQ(ApplySystemConfig(plan, &report), ApplyResult::SectionRefused);
    // One refusal shows exactly one message, code 4012.
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4012});
    EXPECT_EQ(peer.Received(2).size(), 2u);
    EXPECT_EQ(report.sent, std::vector<int>{2});
    EXPECT_EQ(report.refused, 4);
    EXPECT_FALSE(report.rebootSent);
}

TEST_F(ConfigTransferThreaded, ARefusalBeforeTheNewPortKeepsTheOldPortSetting) {
    struct Case {
        std::vector<int> sections;
        int refusedAt;  // index of the refused transaction
        bool newPortKept;
    };
    const Case cases[] = {
        {{5, 7}, 0, false},  // refused before section 7: the recorder never had it
        {{7, 14}, 1, true},  // section 7 accepted: it serves the new port after a reboot
    };
    for (const auto& c : cases) {
        std::vector<PeerScript> script;
        for (int i = 0; i <= c.refusedAt; ++i) {
            const std::size_t read = 96 + SectionOf(c.sections[i])->length;
            script.push_back(i == c.refusedAt ? Refuse(read) : Accept(read));
        }
        ScriptedPeer peer(ScriptedPeer::PerConnection{}, script);
        Use(peer);
        // Reset between cases so each starts with no pending port.
        g_Globals.pendingPort = 0;
        ApplyPlan plan;
        plan.sections = c.sections;
        plan.reboot = true;
        plan.newPort = 8081;
        EXPECT_EQ(ApplySystemConfig(plan), ApplyResult::SectionRefused);
        peer.Received(static_cast<std::size_t>(c.refusedAt) + 1);
        // The server port changes to 8081 only once section 7 has been accepted, and pendingPort
        // is then 1. The command port g_wPortNumber stays on the peer's port in both cases.
        EXPECT_EQ(g_Globals.serverPort.load(), c.newPortKept ? 8081 : peer.port());
        EXPECT_EQ(g_Globals.pendingPort.load(), c.newPortKept ? 1u : 0u);
        EXPECT_EQ(g_wPortNumber.load(), peer.port());  // commands still reach the old port
    }
}

// Writes the text header followed by imageSize bytes of 'i' (0x69), the filler the checksum
// comments work with.
std::string FirmwareFile(const std::string& dir, std::size_t imageSize) {
    std::string data = "KORVEX;2000;QX519S;";
    data.resize(data.size() + imageSize, 'i');
    test::WriteFile(dir + "fw.bin", data);
    return dir + "fw.bin";
}

TEST_F(ConfigTransferThreaded, FirmwareChunkRefusedThreeTimesThenAcceptedKeepsProgress) {
    // Time scaled to 0.01 so the pauses between retries fit inside the 10000 wait below.
    platform::ScopedTimeScale fast(0.01);
    kernel().s_FirmwareVersion = "1.0.4.1";
    // Chunk 0 is refused three times and then accepted; the fifth connection takes the one-byte
    // chunk 1.
    ScriptedPeer peer(ScriptedPeer::PerConnection{},
                      {Refuse(96 + 1400), Refuse(96 + 1400), Refuse(96 + 1400), Accept(96 + 1400),
                       Accept(96 + 1)});
    Use(peer);
    std::vector<int> progress;
    std::atomic<int> finished{-1};
    ASSERT_TRUE(StartFirmwareUpgrade(
        FirmwareFile(dir.path(), 1401),
        {[&](int p) { progress.push_back(p); }, [&](bool ok) { finished = ok ? 1 : 0; }}));
    ASSERT_EQ(platform::WaitOne(kernel().h_UpgradeFirmwareThread, 10000), 0u);
    EXPECT_EQ(finished.load(), 1);
    // A 1401-byte image splits into chunks of 1400 and 1, so progress after chunk 0 is 1400 * 100
    // / 1401 = 99.9, truncated to 99, then 100.
    EXPECT_EQ(progress, (std::vector<int>{99, 100}));
    const auto got = peer.Received(5);
    // 700 words 6969 = 1203B1C, folded 3C3C, complement C3C3 = 50115.
    EXPECT_EQ(PayloadText(got[0]), "2;0;1400;50115");
    // One byte: word 6900, complement 96FF, low byte first FF96 = 65430.
    EXPECT_EQ(PayloadText(got[4]), "2;1;1;65430");
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4048});
    platform::StopThread(kernel().h_UpgradeFirmwareThread, 10);
}

TEST_F(ConfigTransferThreaded, FirmwareChunkRefusedTenTimesGivesUpWith4077) {
    platform::ScopedTimeScale fast(0.01);
    kernel().s_FirmwareVersion = "1.0.4.1";
    // Eleven refusals are scripted, one more than the upload will use.
    ScriptedPeer peer(Refuse(96 + 1400), 11);
    Use(peer);
    std::vector<int> progress;
    std::atomic<int> finished{-1};
    ASSERT_TRUE(StartFirmwareUpgrade(
        FirmwareFile(dir.path(), 2800),
        {[&](int p) { progress.push_back(p); }, [&](bool ok) { finished = ok ? 1 : 0; }}));
    ASSERT_EQ(platform::WaitOne(kernel().h_UpgradeFirmwareThread, 100000), 0u);
    std::uint32_t code = 0;
    ASSERT_TRUE(platform::GetThreadExitCode(kernel().h_UpgradeFirmwareThread, &code));
    // Giving up ends the thread with exit code 1 and calls the finish callback with false.
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(finished.load(), 0);
    // Progress reports only the starting 0, since no chunk of the 2800-byte image was accepted.
    EXPECT_EQ(progress, std::vector<int>{0});
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4077});
    // Ten tries of chunk 0, none of chunk 1.
    const auto got = peer.Received(10);
    ASSERT_EQ(got.size(), 10u);
    for (const auto& packet : got) {
        EXPECT_EQ(PayloadText(packet).substr(0, 9), "2;0;1400;");
    }
    platform::StopThread(kernel().h_UpgradeFirmwareThread, 10);
}

TEST_F(ConfigTransferThreaded, CancelledFirmwareUploadStopsAndSendsTheCancelChunk) {
    kernel().s_FirmwareVersion = "1.0.4.1";
    // The first chunk waits for an answer that never comes; the cancel chunk is accepted.
    ScriptedPeer peer(ScriptedPeer::PerConnection{},
                      {PeerScript{96 + 1400, {}, false}, Accept(96 + 1400)});
    Use(peer);
    std::atomic<int> finished{-1};
    ASSERT_TRUE(StartFirmwareUpgrade(FirmwareFile(dir.path(), 3 * 1400),
                                     {{}, [&](bool ok) { finished = ok ? 1 : 0; }}));
    // Received(1) returns once chunk 0 has arrived, so the cancel below hits an upload that is
    // already waiting.
    ASSERT_EQ(peer.Received(1).size(), 1u);  // the upload waits on chunk 0
    const auto start = std::chrono::steady_clock::now();
    CancelFirmwareUpgrade();
    // Cancel must return within two seconds even though the peer never answers chunk 0.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Cancelling clears the thread handle and does not call the finish callback.
    EXPECT_EQ(kernel().h_UpgradeFirmwareThread.load(), platform::kNoHandle);
    EXPECT_EQ(finished.load(), -1);  // stopped, not finished
    const auto got = peer.Received(2);
    ASSERT_EQ(got.size(), 2u);
    // Chunk number = count + 1, 1400 bytes of filler (zeros: 700 words of 0,
    // complement FFFF = 65535).
    EXPECT_EQ(PayloadText(got[1]), "3;4;1400;65535");
    ASSERT_EQ(got[1].size(), 96u + 1400u);
    EXPECT_TRUE(
        std::all_of(got[1].begin() + 96, got[1].end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ConfigTransferThreaded, FirmwareOfExactlyOneChunkAndTheRefusedFiles) {
    platform::ScopedTimeScale fast(0.01);
    kernel().s_FirmwareVersion = "1.0.4.1";
    ScriptedPeer peer(Accept(96 + 1400));
    Use(peer);
    // An image of exactly 1400 bytes is one chunk, not a full chunk plus an empty one.
    ASSERT_TRUE(StartFirmwareUpgrade(FirmwareFile(dir.path(), 1400), {}));
    ASSERT_EQ(platform::WaitOne(kernel().h_UpgradeFirmwareThread, 10000), 0u);
    EXPECT_EQ(PayloadText(peer.Received().at(0)).substr(0, 9), "1;0;1400;");
    platform::StopThread(kernel().h_UpgradeFirmwareThread, 10);

    kernel().s_FirmwareVersion = "2.0.0.0";  // file's version is not newer
    EXPECT_FALSE(StartFirmwareUpgrade(FirmwareFile(dir.path(), 10), {}));
    test::WriteFile(dir.File("bad.bin"), "OTHER;9999;QX519S;data");
    EXPECT_FALSE(StartFirmwareUpgrade(dir.File("bad.bin"), {}));
    EXPECT_FALSE(StartFirmwareUpgrade(dir.File("missing.bin"), {}));
    // Opens but can't be read: a read error, not a file of the wrong format.
    EXPECT_FALSE(StartFirmwareUpgrade(dir.path(), {}));
    // One code per call in call order: 4048 for the completed upload, 4078 for the older version,
    // 4028 for the foreign header, 4047 for the missing file and 4057 for the directory.
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4048, 4078, 4028, 4047, 4057}));
}

TEST_F(ConfigTransferThreaded, OnlineUsersFailureKeepsTheTable) {
    kernel().ab_OnlineUsers[3] = 1;
    std::vector<std::uint8_t> tooLong(600, 1);
    // The 600 bytes carry a correct checksum, so only their length makes QueryOnlineUsers fail.
    auto reply = StatusBytes(0, ComputeCheckSum(tooLong), 600);
    reply.insert(reply.end(), tooLong.begin(), tooLong.end());
    ScriptedPeer peer({96, {{reply}}});
    Use(peer);
    EXPECT_FALSE(QueryOnlineUsers());
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4032});
    // The table is left as it was: entry 3 keeps its earlier 1 and entry 4 is not overwritten by
    // the reply's 1s.
    EXPECT_EQ(kernel().ab_OnlineUsers[3], 1);
    EXPECT_EQ(kernel().ab_OnlineUsers[4], 0);
}

}  // namespace
}  // namespace travik::protocol
