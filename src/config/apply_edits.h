// The Apply of the configuration sheet without its pages: the values the
// pages collected go into the configuration block where they differ from
// what the block holds, the sections they touch are marked, and the apply
// sequence sends them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/address_text.h"
#include "protocol/config_block.h"
#include "protocol/config_transfer.h"

namespace travik::config {

struct NetworkEdit {
    protocol::Ipv4Address ip{}, mask{}, gateway{}, dns{};
    std::uint16_t webPort = 80;
};

struct MailEdit {
    std::string server, from, user, password;
    bool verifyPassword = false;
    // Present when the address list was modified: written in order, the rest cleared.
    std::optional<std::vector<std::string>> addresses;
};

struct FtpEdit {
    std::string server, user, password, directory;
    std::uint16_t port = 21;
};

struct AccountEntry {
    std::string name, password;
    std::uint16_t level = 0;
    std::uint32_t lifeTimeMinutes = 0xFFFFFFFF;
};

struct AccountsEdit {
    // Present when the user list was modified: all ten entries are rewritten.
    std::optional<std::vector<AccountEntry>> users;
    std::uint16_t maxUsers = 1;
};

struct PeripheralEdit {
    std::array<int, 2> baudPosition{};  // list positions 0..6
    std::array<std::uint8_t, 2> deviceId{};
    std::array<std::uint16_t, 2> deviceModel{};
};

struct AlarmEdit {
    std::uint8_t recordMethod = 0, trigger = 0, pictureSize = 1;
    int durationPosition = 0;
    int postPicturesPosition = 0;  // list position
    bool twoChannelDevice = false;
};

// The pages that were opened, with what they hold now.
struct ConfigEdits {
    std::optional<NetworkEdit> network;
    std::optional<MailEdit> mail;
    std::optional<FtpEdit> ftp;
    std::optional<AccountsEdit> accounts;
    std::optional<PeripheralEdit> peripherals;
    std::optional<AlarmEdit> alarm;
    std::optional<int> retrDurationPosition;  // the R.E.T.R page's alarm duration
};

// Writes the differing values into `block` and returns what to send. The
// firmware version decides how level 550 is stored.
protocol::ApplyPlan PrepareApply(protocol::ConfigBlockSpan block, const ConfigEdits& edits,
                                 std::string_view firmwareVersion);

// PrepareApply on the record's block, the peripheral models into the current
// channel devices, then the apply sequence.
protocol::ApplyResult ApplyEdits(const ConfigEdits& edits);

}  // namespace travik::config
