// The Apply of the configuration sheet without its pages: the values the
// pages collected go into the configuration block where they differ from
// what each page showed when it opened, the sections they touch are marked,
// and the apply sequence sends them.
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
    bool operator==(const AccountEntry&) const = default;
};

struct AccountsEdit {
    // Present when the user list was modified: all ten entries are rewritten.
    std::optional<std::vector<AccountEntry>> users;
    std::uint16_t maxUsers = 1;
};

// List values are kept as the recorder stores them, also when its list
// lacks them: a page shows such a value as it is and hands it back until the
// user picks another.
struct PeripheralEdit {
    std::array<std::uint32_t, 2> baudRate{};
    std::array<std::uint8_t, 2> deviceId{};
    std::array<std::uint16_t, 2> deviceModel{};
};

struct AlarmEdit {
    std::uint8_t recordMethod = 0, trigger = 0, pictureSize = 1;
    std::uint16_t durationSeconds = 5;
    std::uint8_t postPictures = 1;  // written as 1 on devices other than two-channel ones
    bool twoChannelDevice = false;
};

// Client-side values of the alarm page; every apply copies them to the
// shared record.
struct ClientAlarmEdit {
    bool alarmRecord = true;  // "Alarm record :" ("QXC519s Alarm trigger record")
    bool alarmSound = true;   // the alarm audio check box
    std::string soundPath;    // the alarm sound file ("Alarm Audio New Path III")
};

// Client-side values of the R.E.T.R. page; every apply copies them to the
// shared record.
struct RetrEdit {
    bool remoteRecord = true;                 // "Remote Record :" ("Alarm Trigger Record")
    std::uint32_t quality = 1;                // "Quality :" 1 High, 2 Middle, 3 Low
    std::uint32_t resolution = 1;             // "Resolution :" 1 VGA, 2 QVGA
    protocol::Ipv4Address connectionCheck{};  // the gateway to watch; 0.0.0.0 none
    bool timeLimitOn = false;                 // ON/OFF of the time limit
    std::uint8_t closeDay = 1;                // 1 every day, 3..8 Monday..Saturday, 9 Sunday
    std::uint8_t closeHour = 0, closeMinute = 0;
};

// The values of the pages that were opened.
struct PageValues {
    std::optional<NetworkEdit> network;
    std::optional<MailEdit> mail;
    std::optional<FtpEdit> ftp;
    std::optional<AccountsEdit> accounts;
    std::optional<PeripheralEdit> peripherals;
    std::optional<AlarmEdit> alarm;
    std::optional<std::uint16_t> retrDurationSeconds;  // the R.E.T.R page's alarm duration
    std::optional<ClientAlarmEdit> clientAlarm;
    std::optional<RetrEdit> retr;
};

// The pages that were opened, with what they hold now and what they showed
// when they opened. A field is written only where the two differ; a page
// without its opened values is compared with the block instead.
struct ConfigEdits : PageValues {
    PageValues opened;
};

// Copies the pages `from` holds into `into`.
void MergePages(PageValues& into, const PageValues& from);

// A value the block could not take (too long for its field): left as the
// recorder has it and reported, never half-written.
struct RefusedField {
    std::string page;   // the page's title
    std::string field;  // the field's label
    bool operator==(const RefusedField&) const = default;
};

// Writes the differing values into `block` and returns what to send. The
// firmware version decides how level 550 is stored.
protocol::ApplyPlan PrepareApply(protocol::ConfigBlockSpan block, const ConfigEdits& edits,
                                 std::string_view firmwareVersion,
                                 std::vector<RefusedField>* refused = nullptr);

// Copies the client-side values of the alarm and R.E.T.R. pages into the
// shared record. The alarm sound path goes only when the page changed it and
// nothing else (the File Path page) changed it since the page's value was
// taken: `opened.clientAlarm->soundPath` is the path the page's value replaces.
void StoreClientEdits(const ConfigEdits& edits);

// What the sheet's APPLY did, for the sheet to show.
struct ApplySummary {
    protocol::ApplyResult result = protocol::ApplyResult::Applied;
    protocol::ApplyReport report;  // sections sent, the one refused, the reboot
    bool rebootAsked = false;
    std::optional<std::uint16_t> newPort;
    std::optional<std::string> newAddress;
    std::vector<RefusedField> notApplied;

    bool NothingSent() const { return report.sent.empty() && !report.rebootSent; }
};

// The sheet's APPLY: client-side values into the shared record, PrepareApply
// on the record's block, the peripheral models and IDs into the current
// channel devices, then the apply sequence (messages 4012, 4058 on failure).
ApplySummary ApplyEdits(const ConfigEdits& edits);

}  // namespace travik::config
