/*
 * Gives typed read and write access to fields of the raw configuration block at fixed offsets.
 * Every getter and setter here reads or writes the block bytes directly on each call, with nothing
 * cached. Text setters go through PutText, which refuses values that leave no room for a
 * terminator. Indexed fields refuse an index at or past their count: getters then return an empty
 * string or 0, and setters return false with the block unchanged.
 */
#include "protocol/config_fields.h"

#include <algorithm>

namespace travik::protocol {

namespace {

// Field offsets within the block (a namespace of their own, so that no class
// constant can shadow them).
namespace at {
// Each offset lies inside one section, past that section's two-byte section word. For example,
// kMac at 2 is in section 1 (0..35), kWebPort at 1074 in section 7 (1072..1075), kDeviceIds at
// 1338 in section 12 (1336..1351) and kAlarmDuration at 1354 in section 14 (1352..1359).
constexpr std::size_t kMac = 2;
constexpr std::size_t kIp = 40;
constexpr std::size_t kNetMask = 44;
constexpr std::size_t kGateway = 48;
constexpr std::size_t kMaxUsers = 54;
constexpr std::size_t kUserNames = 56;
constexpr std::size_t kPasswords = 216;
constexpr std::size_t kLevels = 376;
constexpr std::size_t kLifeTimes = 396;
constexpr std::size_t kDns = 440;
constexpr std::size_t kMailServer = 452;
constexpr std::size_t kMailFrom = 516;
constexpr std::size_t kAlarmMailAddresses = 580;
constexpr std::size_t kMailUser = 900;
constexpr std::size_t kMailPassword = 932;
constexpr std::size_t kVerifyPassword = 964;
constexpr std::size_t kFtpServer = 972;
constexpr std::size_t kFtpUser = 1004;
constexpr std::size_t kFtpPassword = 1020;
constexpr std::size_t kFtpPort = 1036;
constexpr std::size_t kFtpDirectory = 1040;
constexpr std::size_t kWebPort = 1074;
constexpr std::size_t kDeviceIds = 1338;
constexpr std::size_t kDeviceModels = 1340;
constexpr std::size_t kBaudRates = 1344;
constexpr std::size_t kAlarmDuration = 1354;
constexpr std::size_t kPostAlarmPictures = 1356;
constexpr std::size_t kRecordMethod = 1357;
constexpr std::size_t kTrigger = 1358;
constexpr std::size_t kPictureSize = 1359;
}  // namespace at

std::string Text(ConfigBlockSpan block, std::size_t at, std::size_t width) {
    return GetFixedText(block, at, width);
}

bool PutText(ConfigBlockSpan block, std::size_t at, std::size_t width, std::string_view value) {
    // A value must be shorter than `width`, leaving at least one byte for the terminator, and must
    // hold no NUL. With width 16, a 15-character value is stored and a 16-character one is refused
    // with the block unchanged.
    if (value.size() >= width || value.find('\0') != std::string_view::npos) {
        return false;
    }
    PutFixedText(block, at, width, value);
    return true;
}

// The four bytes are copied in stored order, with no byte-order conversion either way.
Ipv4Address GetAddress(ConfigBlockSpan block, std::size_t at) {
    Ipv4Address address;
    std::copy_n(block.begin() + at, address.size(), address.begin());
    return address;
}

void PutAddress(ConfigBlockSpan block, std::size_t at, const Ipv4Address& address) {
    std::copy(address.begin(), address.end(), block.begin() + at);
}

}  // namespace

// ---- NetworkFields

Ipv4Address NetworkFields::Ip() const {
    return GetAddress(block_, at::kIp);
}
void NetworkFields::SetIp(const Ipv4Address& value) {
    PutAddress(block_, at::kIp, value);
}
Ipv4Address NetworkFields::NetMask() const {
    return GetAddress(block_, at::kNetMask);
}
void NetworkFields::SetNetMask(const Ipv4Address& value) {
    PutAddress(block_, at::kNetMask, value);
}
Ipv4Address NetworkFields::Gateway() const {
    return GetAddress(block_, at::kGateway);
}
void NetworkFields::SetGateway(const Ipv4Address& value) {
    PutAddress(block_, at::kGateway, value);
}
Ipv4Address NetworkFields::Dns() const {
    return GetAddress(block_, at::kDns);
}
void NetworkFields::SetDns(const Ipv4Address& value) {
    PutAddress(block_, at::kDns, value);
}
// Section 7 is four bytes: its section word at 1072..1073 and this port at 1074..1075.
std::uint16_t NetworkFields::WebPort() const {
    return GetU16LE(block_, at::kWebPort);
}
void NetworkFields::SetWebPort(std::uint16_t value) {
    PutU16LE(block_, at::kWebPort, value);
}

// ---- AccountFields

std::uint16_t AccountFields::MaxUsers() const {
    return GetU16LE(block_, at::kMaxUsers);
}
void AccountFields::SetMaxUsers(std::uint16_t value) {
    PutU16LE(block_, at::kMaxUsers, value);
}

// Names follow one another kNameWidth bytes apart from kUserNames; an index at or past kAccounts
// yields "" instead of reading into the next field.
std::string AccountFields::UserName(std::size_t account) const {
    return account < kAccounts ? Text(block_, at::kUserNames + account * kNameWidth, kNameWidth)
                               : "";
}

bool AccountFields::SetUserName(std::size_t account, std::string_view value) {
    return account < kAccounts &&
           PutText(block_, at::kUserNames + account * kNameWidth, kNameWidth, value);
}

std::string AccountFields::Password(std::size_t account) const {
    return account < kAccounts
               ? Text(block_, at::kPasswords + account * kPasswordWidth, kPasswordWidth)
               : "";
}

bool AccountFields::SetPassword(std::size_t account, std::string_view value) {
    return account < kAccounts &&
           PutText(block_, at::kPasswords + account * kPasswordWidth, kPasswordWidth, value);
}

// Levels take 2 bytes and life times 4 bytes per account, so account 3's level is at 382 and its
// life time at 408.
std::uint16_t AccountFields::Level(std::size_t account) const {
    return account < kAccounts ? GetU16LE(block_, at::kLevels + account * 2) : 0;
}

bool AccountFields::SetLevel(std::size_t account, std::uint16_t value) {
    if (account >= kAccounts) {
        return false;
    }
    PutU16LE(block_, at::kLevels + account * 2, value);
    return true;
}

std::uint32_t AccountFields::LifeTime(std::size_t account) const {
    return account < kAccounts ? GetU32LE(block_, at::kLifeTimes + account * 4) : 0;
}

bool AccountFields::SetLifeTime(std::size_t account, std::uint32_t minutes) {
    if (account >= kAccounts) {
        return false;
    }
    PutU32LE(block_, at::kLifeTimes + account * 4, minutes);
    return true;
}

// ---- MailFields

std::string MailFields::Server() const {
    return Text(block_, at::kMailServer, kAddressWidth);
}
bool MailFields::SetServer(std::string_view value) {
    return PutText(block_, at::kMailServer, kAddressWidth, value);
}
std::string MailFields::MailFrom() const {
    return Text(block_, at::kMailFrom, kAddressWidth);
}
bool MailFields::SetMailFrom(std::string_view value) {
    return PutText(block_, at::kMailFrom, kAddressWidth, value);
}

// Alarm addresses lie kAddressWidth bytes apart, starting at 580.
std::string MailFields::AlarmAddress(std::size_t index) const {
    return index < kAlarmAddresses
               ? Text(block_, at::kAlarmMailAddresses + index * kAddressWidth, kAddressWidth)
               : "";
}

bool MailFields::SetAlarmAddress(std::size_t index, std::string_view value) {
    return index < kAlarmAddresses &&
           PutText(block_, at::kAlarmMailAddresses + index * kAddressWidth, kAddressWidth, value);
}

std::string MailFields::User() const {
    return Text(block_, at::kMailUser, kLoginWidth);
}
bool MailFields::SetUser(std::string_view value) {
    return PutText(block_, at::kMailUser, kLoginWidth, value);
}
std::string MailFields::Password() const {
    return Text(block_, at::kMailPassword, kLoginWidth);
}
bool MailFields::SetPassword(std::string_view value) {
    return PutText(block_, at::kMailPassword, kLoginWidth, value);
}
// Only the byte value 1 reads as true; the setter writes just 1 or 0.
bool MailFields::VerifyPassword() const {
    return block_[at::kVerifyPassword] == 1;
}
void MailFields::SetVerifyPassword(bool value) {
    block_[at::kVerifyPassword] = value ? 1 : 0;
}

// ---- FtpFields

std::string FtpFields::Server() const {
    return Text(block_, at::kFtpServer, kServerWidth);
}
bool FtpFields::SetServer(std::string_view value) {
    return PutText(block_, at::kFtpServer, kServerWidth, value);
}
std::string FtpFields::User() const {
    return Text(block_, at::kFtpUser, kUserWidth);
}
bool FtpFields::SetUser(std::string_view value) {
    return PutText(block_, at::kFtpUser, kUserWidth, value);
}
std::string FtpFields::Password() const {
    return Text(block_, at::kFtpPassword, kPasswordWidth);
}
bool FtpFields::SetPassword(std::string_view value) {
    return PutText(block_, at::kFtpPassword, kPasswordWidth, value);
}
std::uint16_t FtpFields::Port() const {
    return GetU16LE(block_, at::kFtpPort);
}
void FtpFields::SetPort(std::uint16_t value) {
    PutU16LE(block_, at::kFtpPort, value);
}
std::string FtpFields::Directory() const {
    return Text(block_, at::kFtpDirectory, kDirectoryWidth);
}
bool FtpFields::SetDirectory(std::string_view value) {
    return PutText(block_, at::kFtpDirectory, kDirectoryWidth, value);
}

// ---- PeripheralFields

std::uint8_t PeripheralFields::DeviceId(std::size_t channel) const {
    // Per-channel fields are 1-byte ids from 1338, 2-byte models from 1340 and 4-byte baud rates
    // from 1344; channel 1's model is at 1342 and its baud rate at 1348.
    return channel < kChannels ? block_[at::kDeviceIds + channel] : 0;
}

bool PeripheralFields::SetDeviceId(std::size_t channel, std::uint8_t value) {
    if (channel >= kChannels) {
        return false;
    }
    block_[at::kDeviceIds + channel] = value;
    return true;
}

std::uint16_t PeripheralFields::DeviceModel(std::size_t channel) const {
    return channel < kChannels ? GetU16LE(block_, at::kDeviceModels + channel * 2) : 0;
}

bool PeripheralFields::SetDeviceModel(std::size_t channel, std::uint16_t value) {
    if (channel >= kChannels) {
        return false;
    }
    PutU16LE(block_, at::kDeviceModels + channel * 2, value);
    return true;
}

std::uint32_t PeripheralFields::BaudRate(std::size_t channel) const {
    return channel < kChannels ? GetU32LE(block_, at::kBaudRates + channel * 4) : 0;
}

bool PeripheralFields::SetBaudRate(std::size_t channel, std::uint32_t value) {
    if (channel >= kChannels) {
        return false;
    }
    PutU32LE(block_, at::kBaudRates + channel * 4, value);
    return true;
}

// ---- AlarmFields

std::uint16_t AlarmFields::DurationSeconds() const {
    // Alarm fields fill the last section: the duration (LE) at 1354..1355, then one byte each for
    // post-alarm pictures, record method, trigger and picture size. The picture size sits at 1359,
    // the final byte of the block.
    return GetU16LE(block_, at::kAlarmDuration);
}
void AlarmFields::SetDurationSeconds(std::uint16_t value) {
    PutU16LE(block_, at::kAlarmDuration, value);
}
std::uint8_t AlarmFields::PostAlarmPictures() const {
    return block_[at::kPostAlarmPictures];
}
void AlarmFields::SetPostAlarmPictures(std::uint8_t value) {
    block_[at::kPostAlarmPictures] = value;
}
std::uint8_t AlarmFields::RecordMethod() const {
    return block_[at::kRecordMethod];
}
void AlarmFields::SetRecordMethod(std::uint8_t value) {
    block_[at::kRecordMethod] = value;
}
std::uint8_t AlarmFields::Trigger() const {
    return block_[at::kTrigger];
}
void AlarmFields::SetTrigger(std::uint8_t value) {
    block_[at::kTrigger] = value;
}
std::uint8_t AlarmFields::PictureSize() const {
    return block_[at::kPictureSize];
}
void AlarmFields::SetPictureSize(std::uint8_t value) {
    block_[at::kPictureSize] = value;
}

// ---- ConfigBlock

std::uint16_t ConfigBlock::SectionWord(int section) const {
    // The section word is the section's first two bytes read LE, or 0 for numbers outside 1..14;
    // SectionWord(13) reads bytes 1228..1229.
    const auto span = SectionOf(section);
    return span ? GetU16LE(bytes_, span->offset) : 0;
}

// The MAC bytes are copied in stored order from offset 2, just after section 1's word;
// MacAddressText formats these same bytes through MacText.
MacAddress ConfigBlock::Mac() const {
    MacAddress mac;
    std::copy_n(bytes_.begin() + at::kMac, mac.size(), mac.begin());
    return mac;
}

std::string ConfigBlock::MacAddressText() const {
    return MacText(Mac());
}

}  // namespace travik::protocol
