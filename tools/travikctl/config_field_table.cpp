/*
 * Builds the table of named configuration fields that can be read from and written to a
 * configuration block. Each ConfigField holds a dotted name, the number of the block section it
 * lives in, a hint of accepted values, a secret flag, a reader that turns the stored value into
 * Json and a writer that parses text, stores it and returns an error text or nothing. BuildFields
 * puts the fields together in a fixed order, using builders for address, text and alarm-choice
 * fields. ConfigFields keeps that table for the life of the program, and FindConfigField searches
 * it by exact name.
 */
#include "config_field_table.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "arguments.h"
#include "protocol/config_lists.h"

namespace travik::ctl {
namespace {

using protocol::ConfigBlock;
using Error = std::optional<std::string>;

// Besides lowering case, '_' and ' ' become '-', so "High_User" and "high user" both give
// "high-user".
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '_' || c == ' ') {
            c = '-';
        }
    }
    return out;
}

// The width counts the terminating zero, so a width of 16 reports "at most 15 characters".
Error TooLong(std::size_t width) {
    return "at most " + std::to_string(width - 1) + " characters, no zero byte";
}

std::optional<protocol::Ipv4Address> Address(std::string_view text) {
    return protocol::ParseDottedAddress(text);
}

// A field that holds an IPv4 address.
ConfigField AddressField(std::string name, int section,
                         protocol::Ipv4Address (protocol::NetworkFields::*get)() const,
                         void (protocol::NetworkFields::*set)(const protocol::Ipv4Address&)) {
    // The reader shows the address in dotted form; the writer rejects text ParseDottedAddress
    // cannot read before touching the block.
    return {
        std::move(name),
        section,
        "a.b.c.d",
        false,
        [get](const ConfigBlock& b) { return Json(protocol::DottedText((b.Network().*get)())); },
        [set](const ConfigBlock& b, const FieldWrite& w) -> Error {
            const auto address = Address(w.value);
            if (!address) {
                return "not a dotted address";
            }
            auto network = b.Network();
            (network.*set)(*address);
            return std::nullopt;
        }};
}

// The hint and the error both come from the width; a setter returning false is taken as text that
// does not fit.
template <typename Fields>
ConfigField TextField(std::string name, int section, std::size_t width, bool secret,
                      Fields (ConfigBlock::*view)() const, std::string (Fields::*get)() const,
                      bool (Fields::*set)(std::string_view)) {
    return {std::move(name),
            section,
            "text of at most " + std::to_string(width - 1) + " characters",
            secret,
            [view, get](const ConfigBlock& b) { return Json(((b.*view)().*get)()); },
            [view, set, width](const ConfigBlock& b, const FieldWrite& w) -> Error {
                auto fields = (b.*view)();
                if (!(fields.*set)(w.value)) {
                    return TooLong(width);
                }
                return std::nullopt;
            }};
}

// Names or numeric codes are accepted in any case; "0" and "Supervisor" both give
// kLevelSupervisor, and other text gives nothing.
std::optional<std::uint16_t> Level(std::string_view text) {
    const std::string t = Lower(text);
    static constexpr std::array<std::pair<const char*, std::uint16_t>, 8> kNames = {{
        {"0", protocol::kLevelSupervisor},
        {"supervisor", protocol::kLevelSupervisor},
        {"500", protocol::kLevelHighUser},
        {"high-user", protocol::kLevelHighUser},
        {"550", protocol::kLevelNormalUser},
        {"normal-user", protocol::kLevelNormalUser},
        {"600", protocol::kLevelGuest},
        {"guest", protocol::kLevelGuest},
    }};
    for (const auto& [name, level] : kNames) {
        if (t == name) {
            return level;
        }
    }
    return std::nullopt;
}

// The three infinity words give kLifeTimeInfinite; a number is accepted only in 1..1440 and when
// LifeTimeName has a name for it.
std::optional<std::uint32_t> LifeTime(std::string_view text) {
    const std::string t = Lower(text);
    if (t == "infinity" || t == "infinite" || t == "unlimited") {
        return protocol::kLifeTimeInfinite;
    }
    const auto minutes = ParseNumber(t, 1, 1440);
    if (!minutes || protocol::LifeTimeName(static_cast<std::uint32_t>(*minutes)).empty()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*minutes);
}

// The infinite value reads back as "infinity", a word LifeTime accepts on write, so a value read
// can be written back.
Json LifeTimeJson(std::uint32_t minutes) {
    return minutes == protocol::kLifeTimeInfinite ? Json("infinity") : Json(minutes);
}

// Every account field is in section 3; max_users comes first, then four fields per account.
void AddAccountFields(std::vector<ConfigField>& fields) {
    fields.push_back({"accounts.max_users", 3, "1..5", false,
                      [](const ConfigBlock& b) { return Json(b.Accounts().MaxUsers()); },
                      [](const ConfigBlock& b, const FieldWrite& w) -> Error {
                          const auto n = ParseNumber(w.value, 1, 5);
                          if (!n) {
                              return "a number from 1 to 5";
                          }
                          b.Accounts().SetMaxUsers(static_cast<std::uint16_t>(*n));
                          return std::nullopt;
                      }});
    // Names count accounts from 1 and the index from 0, so "accounts.1.name" is account 0.
    for (std::size_t i = 0; i < protocol::AccountFields::kAccounts; ++i) {
        const std::string prefix = "accounts." + std::to_string(i + 1) + ".";
        fields.push_back({prefix + "name", 3, "text of at most 15 characters", false,
                          [i](const ConfigBlock& b) { return Json(b.Accounts().UserName(i)); },
                          [i](const ConfigBlock& b, const FieldWrite& w) -> Error {
                              // TooLong(16) reports 15 characters, matching the hint in this
                              // entry.
                              return b.Accounts().SetUserName(i, w.value) ? Error() : TooLong(16);
                          }});
        fields.push_back({prefix + "password", 3, "text of at most 15 characters", true,
                          [i](const ConfigBlock& b) { return Json(b.Accounts().Password(i)); },
                          [i](const ConfigBlock& b, const FieldWrite& w) -> Error {
                              return b.Accounts().SetPassword(i, w.value) ? Error() : TooLong(16);
                          }});
        fields.push_back(
            {prefix + "level", 3, "supervisor|high-user|normal-user|guest or 0|500|550|600", false,
             [i](const ConfigBlock& b) {
                 const std::uint16_t level = b.Accounts().Level(i);
                 const auto name = protocol::LevelName(level);
                 // A level code with no known name reads back as its number.
                 return name.empty() ? Json(level) : Json(name);
             },
             [i](const ConfigBlock& b, const FieldWrite& w) -> Error {
                 const auto level = Level(w.value);
                 if (!level) {
                     return "supervisor, high-user, normal-user or guest";
                 }
                 // The stored code goes through LevelToStore with the firmware version from the
                 // write, so the same level name can store differently on different firmware.
                 b.Accounts().SetLevel(i, protocol::LevelToStore(*level, w.firmwareVersion));
                 return std::nullopt;
             }});
        fields.push_back(
            {prefix + "life_time", 3, "minutes 1|5|10|60|1440 or infinity", false,
             [i](const ConfigBlock& b) { return LifeTimeJson(b.Accounts().LifeTime(i)); },
             [i](const ConfigBlock& b, const FieldWrite& w) -> Error {
                 const auto minutes = LifeTime(w.value);
                 if (!minutes) {
                     return "1, 5, 10, 60, 1440 or infinity";
                 }
                 b.Accounts().SetLifeTime(i, *minutes);
                 return std::nullopt;
             }});
    }
}

// Mail fields are in section 5 and FTP fields in section 6.
void AddMailAndFtpFields(std::vector<ConfigField>& fields) {
    using protocol::FtpFields;
    using protocol::MailFields;
    fields.push_back(TextField<MailFields>("mail.server", 5, MailFields::kAddressWidth, false,
                                           &ConfigBlock::Mail, &MailFields::Server,
                                           &MailFields::SetServer));
    fields.push_back(TextField<MailFields>("mail.from", 5, MailFields::kAddressWidth, false,
                                           &ConfigBlock::Mail, &MailFields::MailFrom,
                                           &MailFields::SetMailFrom));
    for (std::size_t i = 0; i < MailFields::kAlarmAddresses; ++i) {
        fields.push_back(
            {"mail.alarm_address." + std::to_string(i + 1), 5, "text of at most 63 characters",
             false, [i](const ConfigBlock& b) { return Json(b.Mail().AlarmAddress(i)); },
             [i](const ConfigBlock& b, const FieldWrite& w) -> Error {
                 return b.Mail().SetAlarmAddress(i, w.value) ? Error()
                                                             : TooLong(MailFields::kAddressWidth);
             }});
    }
    fields.push_back(TextField<MailFields>("mail.user", 5, MailFields::kLoginWidth, false,
                                           &ConfigBlock::Mail, &MailFields::User,
                                           &MailFields::SetUser));
    fields.push_back(TextField<MailFields>("mail.password", 5, MailFields::kLoginWidth, true,
                                           &ConfigBlock::Mail, &MailFields::Password,
                                           &MailFields::SetPassword));
    fields.push_back({"mail.verify_password", 5, "yes|no", false,
                      [](const ConfigBlock& b) { return Json(b.Mail().VerifyPassword()); },
                      [](const ConfigBlock& b, const FieldWrite& w) -> Error {
                          const std::string t = Lower(w.value);
                          // "yes", "no", "true" and "false" are accepted in any case; only yes and
                          // true store true.
                          if (t != "yes" && t != "no" && t != "true" && t != "false") {
                              return "yes or no";
                          }
                          b.Mail().SetVerifyPassword(t == "yes" || t == "true");
                          return std::nullopt;
                      }});
    fields.push_back(TextField<FtpFields>("ftp.server", 6, FtpFields::kServerWidth, false,
                                          &ConfigBlock::Ftp, &FtpFields::Server,
                                          &FtpFields::SetServer));
    fields.push_back(TextField<FtpFields>("ftp.user", 6, FtpFields::kUserWidth, false,
                                          &ConfigBlock::Ftp, &FtpFields::User,
                                          &FtpFields::SetUser));
    fields.push_back(TextField<FtpFields>("ftp.password", 6, FtpFields::kPasswordWidth, true,
                                          &ConfigBlock::Ftp, &FtpFields::Password,
                                          &FtpFields::SetPassword));
    fields.push_back({"ftp.port", 6, "1..65535", false,
                      [](const ConfigBlock& b) { return Json(b.Ftp().Port()); },
                      [](const ConfigBlock& b, const FieldWrite& w) -> Error {
                          const auto port = ParseNumber(w.value, 1, 65535);
                          if (!port) {
                              return "a port from 1 to 65535";
                          }
                          b.Ftp().SetPort(static_cast<std::uint16_t>(*port));
                          return std::nullopt;
                      }});
    fields.push_back(TextField<FtpFields>("ftp.directory", 6, FtpFields::kDirectoryWidth, false,
                                          &ConfigBlock::Ftp, &FtpFields::Directory,
                                          &FtpFields::SetDirectory));
}

void AddPeripheralFields(std::vector<ConfigField>& fields) {
    // Channels are counted from 1 in names and from 0 for the index; all these fields are in
    // section 12.
    for (std::size_t c = 0; c < protocol::PeripheralFields::kChannels; ++c) {
        const std::string prefix = "peripheral.ch" + std::to_string(c + 1) + ".";
        fields.push_back({prefix + "device_id", 12, "0..255", false,
                          [c](const ConfigBlock& b) { return Json(b.Peripherals().DeviceId(c)); },
                          [c](const ConfigBlock& b, const FieldWrite& w) -> Error {
                              const auto id = ParseNumber(w.value, 0, 255);
                              if (!id) {
                                  return "a number from 0 to 255";
                              }
                              b.Peripherals().SetDeviceId(c, static_cast<std::uint8_t>(*id));
                              return std::nullopt;
                          }});
        fields.push_back(
            {prefix + "model", 12, "0..65535 (panel style)", false,
             [c](const ConfigBlock& b) { return Json(b.Peripherals().DeviceModel(c)); },
             [c](const ConfigBlock& b, const FieldWrite& w) -> Error {
                 const auto model = ParseNumber(w.value, 0, 65535);
                 if (!model) {
                     return "a number from 0 to 65535";
                 }
                 b.Peripherals().SetDeviceModel(c, static_cast<std::uint16_t>(*model));
                 return std::nullopt;
             }});
        fields.push_back(
            {prefix + "baud_rate", 12, "2400|4800|9600|19200|38400|57600|115200", false,
             [c](const ConfigBlock& b) { return Json(b.Peripherals().BaudRate(c)); },
             [c](const ConfigBlock& b, const FieldWrite& w) -> Error {
                 // The range check only bounds the parse; the value must also appear in
                 // kBaudRates, so 1200 is rejected.
                 const auto rate = ParseNumber(w.value, 0, 115200);
                 if (!rate || std::find(protocol::kBaudRates.begin(), protocol::kBaudRates.end(),
                                        *rate) == protocol::kBaudRates.end()) {
                     return "2400, 4800, 9600, 19200, 38400, 57600 or 115200";
                 }
                 b.Peripherals().SetBaudRate(c, static_cast<std::uint32_t>(*rate));
                 return std::nullopt;
             }});
    }
}

// A small number field of section 14 with named values.
ConfigField AlarmChoice(std::string name, std::string values,
                        std::vector<std::pair<std::string, std::uint8_t>> choices,
                        std::uint8_t (protocol::AlarmFields::*get)() const,
                        void (protocol::AlarmFields::*set)(std::uint8_t)) {
    // `choices` holds both names and digit spellings; the reader shows a name, and the writer
    // accepts any spelling and otherwise returns the hint text as its error.
    return {std::move(name),
            14,
            values,
            false,
            [get, choices](const ConfigBlock& b) {
                const std::uint8_t v = (b.Alarm().*get)();
                for (const auto& [text, value] : choices) {
                    // Digit spellings are skipped on read, so a stored record method of 2 reads
                    // "both"; a value with no name reads as a number.
                    if (value == v && !std::isdigit(static_cast<unsigned char>(text[0]))) {
                        return Json(text);
                    }
                }
                return Json(v);
            },
            [set, choices, values](const ConfigBlock& b, const FieldWrite& w) -> Error {
                const std::string t = Lower(w.value);
                for (const auto& [text, value] : choices) {
                    if (t == text) {
                        auto alarm = b.Alarm();
                        (alarm.*set)(value);
                        return std::nullopt;
                    }
                }
                return values;
            }};
}

void AddAlarmFields(std::vector<ConfigField>& fields) {
    fields.push_back({"alarm.duration", 14, "seconds 3|5|15|30|60|1800", false,
                      [](const ConfigBlock& b) { return Json(b.Alarm().DurationSeconds()); },
                      [](const ConfigBlock& b, const FieldWrite& w) -> Error {
                          // Parsing allows 1..1800, but only values listed in kAlarmDurations
                          // pass, so 10 is rejected.
                          const auto seconds = ParseNumber(w.value, 1, 1800);
                          if (!seconds || std::find(protocol::kAlarmDurations.begin(),
                                                    protocol::kAlarmDurations.end(),
                                                    *seconds) == protocol::kAlarmDurations.end()) {
                              return "3, 5, 15, 30, 60 or 1800";
                          }
                          b.Alarm().SetDurationSeconds(static_cast<std::uint16_t>(*seconds));
                          return std::nullopt;
                      }});
    fields.push_back({"alarm.post_pictures", 14, "1..10", false,
                      [](const ConfigBlock& b) { return Json(b.Alarm().PostAlarmPictures()); },
                      [](const ConfigBlock& b, const FieldWrite& w) -> Error {
                          const auto n = ParseNumber(w.value, 1, 10);
                          if (!n) {
                              return "a number from 1 to 10";
                          }
                          b.Alarm().SetPostAlarmPictures(static_cast<std::uint8_t>(*n));
                          return std::nullopt;
                      }});
    fields.push_back(
        AlarmChoice("alarm.record_method", "email|ftp|both",
                    {{"email", 0}, {"ftp", 1}, {"both", 2}, {"0", 0}, {"1", 1}, {"2", 2}},
                    &protocol::AlarmFields::RecordMethod, &protocol::AlarmFields::SetRecordMethod));
    fields.push_back(AlarmChoice(
        "alarm.trigger", "enabled|disabled", {{"disabled", 0}, {"enabled", 1}, {"0", 0}, {"1", 1}},
        &protocol::AlarmFields::Trigger, &protocol::AlarmFields::SetTrigger));
    fields.push_back(
        AlarmChoice("alarm.picture_size", "vga|medium|small",
                    {{"vga", 1}, {"medium", 2}, {"small", 3}, {"1", 1}, {"2", 2}, {"3", 3}},
                    &protocol::AlarmFields::PictureSize, &protocol::AlarmFields::SetPictureSize));
}

std::vector<ConfigField> BuildFields() {
    using protocol::NetworkFields;
    std::vector<ConfigField> fields;
    // The empty writer makes device.mac the one field that cannot be written.
    fields.push_back({"device.mac",
                      1,
                      "read only",
                      false,
                      [](const ConfigBlock& b) { return Json(b.MacAddressText()); },
                      {}});
    // IP, mask and gateway are in section 2, DNS in section 4 and the web port in section 7, the
    // three IsNetworkSection accepts.
    fields.push_back(AddressField("network.ip", 2, &NetworkFields::Ip, &NetworkFields::SetIp));
    fields.push_back(
        AddressField("network.mask", 2, &NetworkFields::NetMask, &NetworkFields::SetNetMask));
    fields.push_back(
        AddressField("network.gateway", 2, &NetworkFields::Gateway, &NetworkFields::SetGateway));
    fields.push_back(AddressField("network.dns", 4, &NetworkFields::Dns, &NetworkFields::SetDns));
    fields.push_back({"network.web_port", 7, "1..65535", false,
                      [](const ConfigBlock& b) { return Json(b.Network().WebPort()); },
                      [](const ConfigBlock& b, const FieldWrite& w) -> Error {
                          const auto port = ParseNumber(w.value, 1, 65535);
                          if (!port) {
                              return "a port from 1 to 65535";
                          }
                          b.Network().SetWebPort(static_cast<std::uint16_t>(*port));
                          return std::nullopt;
                      }});
    AddAccountFields(fields);
    AddMailAndFtpFields(fields);
    AddPeripheralFields(fields);
    AddAlarmFields(fields);
    return fields;
}

}  // namespace

const std::vector<ConfigField>& ConfigFields() {
    // Built on the first call and never changed, so pointers from FindConfigField stay valid to
    // the end of the program.
    static const std::vector<ConfigField> fields = BuildFields();
    return fields;
}

// A linear, case-sensitive match on the full name; unlike the values, names do not go through
// Lower.
const ConfigField* FindConfigField(std::string_view name) {
    for (const auto& f : ConfigFields()) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

// True only for sections 2, 4 and 7, those of the network.* fields.
bool IsNetworkSection(int section) {
    return section == 2 || section == 4 || section == 7;
}

}  // namespace travik::ctl
