// Random inputs of random lengths through every decoder. Each input lives in
// its own exactly sized heap buffer so that the sanitizer build catches any
// read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/address_text.h"
#include "protocol/checksum.h"
#include "protocol/command_packet.h"
#include "protocol/discovery.h"
#include "protocol/firmware.h"
#include "protocol/online_users.h"

namespace travik::protocol {
namespace {

class ProtocolDecoderFuzz : public ::testing::Test {
  protected:
    // The fixed seed makes these rounds the same inputs on every run, so a failure reproduces.
    static constexpr int kRounds = 20000;

    // Lengths cluster around the sizes the decoders care about.
    std::size_t RandomLength() {
        static constexpr std::size_t kInteresting[] = {0, 14, 56, 76, 100, 560};
        if (rng() % 2 == 0) {
            // Half the lengths are an interesting size moved by up to 4: base 14 with delta 3
            // gives 17 or 11.
            const std::size_t base = kInteresting[rng() % std::size(kInteresting)];
            const std::size_t delta = rng() % 5;
            // Subtraction is clamped at 0, so base 0 with delta 3 gives 0 instead of wrapping
            // around.
            return rng() % 2 == 0 ? base + delta : (base > delta ? base - delta : 0);
        }
        // The other half are spread uniformly over 0..699.
        return rng() % 700;
    }

    std::vector<std::uint8_t> RandomBytes(std::size_t length) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(rng());
        }
        return bytes;
    }

    // Firmware-like input: often a plausible header, with ';' sprinkled in.
    std::vector<std::uint8_t> RandomFirmware() {
        std::vector<std::uint8_t> bytes = RandomBytes(RandomLength());
        if (rng() % 2 == 0) {
            static constexpr std::string_view kPrefixes[] = {"KORVEX;", "KORVEX;1052;",
                                                             "KORVEX;1052;QX519S", "KORVEX;;;"};
            const auto prefix = kPrefixes[rng() % std::size(kPrefixes)];
            // The prefix is cut short when the buffer is shorter than it, so the truncated headers
            // are exercised too.
            for (std::size_t i = 0; i < prefix.size() && i < bytes.size(); ++i) {
                bytes[i] = static_cast<std::uint8_t>(prefix[i]);
            }
        }
        for (auto& b : bytes) {
            // About one byte in 16 becomes ';', including bytes inside the copied prefix.
            if (rng() % 16 == 0) {
                b = ';';
            }
        }
        return bytes;
    }

    std::mt19937 rng{20240601};
};

TEST_F(ProtocolDecoderFuzz, DecodersStayInBounds) {
    for (int round = 0; round < kRounds; ++round) {
        const auto bytes = RandomBytes(RandomLength());

        const auto reply = ParseStatusReply(bytes);
        // Parsing must succeed exactly when the length equals kStatusReplySize; the decoders below
        // are held to the same exact-size rule.
        ASSERT_EQ(reply.has_value(), bytes.size() == kStatusReplySize);

        const auto datagram = DecodeDatagram(bytes);
        ASSERT_EQ(datagram.has_value(), bytes.size() == kDiscoveryDatagramSize);
        if (datagram) {
            const auto device = FoundDeviceFromAnswer(*datagram);
            ASSERT_EQ(device.mac.size(), 17u);
            ASSERT_LE(datagram->userName.size(), 16u);
        }

        const auto users = DecodeOnlineUsers(bytes);
        // No more entries than both the bytes can hold and the table size allows.
        ASSERT_LE(users.size(), std::min(bytes.size() / kOnlineUserEntrySize, kOnlineUserEntries));
        for (const auto& user : users) {
            ASSERT_LE(user.name.size(), 16u);
        }

        (void)ComputeCheckSum(bytes);

        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        (void)ParseMacText(text);
        (void)ParseDottedAddress(text);

        const auto firmware = RandomFirmware();
        std::size_t headerLength = 0;
        const int result = CheckFirmwareHeader(firmware, "1.0.4.1", &headerLength);
        // Any result other than 0, -1 or -2 fails the run; on 0 the reported header length must
        // lie inside both the header window and the input.
        ASSERT_TRUE(result == 0 || result == -1 || result == -2);
        if (result == 0) {
            ASSERT_LE(headerLength, kFirmwareHeaderWindow);
            ASSERT_LE(headerLength, firmware.size());
        }
    }
}

}  // namespace
}  // namespace travik::protocol
