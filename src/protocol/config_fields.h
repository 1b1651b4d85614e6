// Typed access to the fields of the configuration block, one view per page's
// share of it. Views hold a span into the caller's block and copy cheaply.
//
// Text fields are zero-padded and keep at least one zero byte: a setter
// refuses (returns false, field unchanged) a value as long as its field or
// holding a zero byte. Indexed accessors refuse an index out of range: the
// getter gives an empty value, the setter false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/address_text.h"
#include "protocol/config_block.h"

namespace travik::protocol {

// Sections 2, 4 and 7.
class NetworkFields {
  public:
    explicit NetworkFields(ConfigBlockSpan block) : block_(block) {}

    Ipv4Address Ip() const;
    void SetIp(const Ipv4Address& value);
    Ipv4Address NetMask() const;
    void SetNetMask(const Ipv4Address& value);
    Ipv4Address Gateway() const;
    void SetGateway(const Ipv4Address& value);
    Ipv4Address Dns() const;
    void SetDns(const Ipv4Address& value);
    std::uint16_t WebPort() const;
    void SetWebPort(std::uint16_t value);

  private:
    ConfigBlockSpan block_;
};

// Section 3.
class AccountFields {
  public:
    static constexpr std::size_t kAccounts = 10;
    static constexpr std::size_t kNameWidth = 16;
    static constexpr std::size_t kPasswordWidth = 16;

    explicit AccountFields(ConfigBlockSpan block) : block_(block) {}

    std::uint16_t MaxUsers() const;
    void SetMaxUsers(std::uint16_t value);
    std::string UserName(std::size_t account) const;
    bool SetUserName(std::size_t account, std::string_view value);
    std::string Password(std::size_t account) const;
    bool SetPassword(std::size_t account, std::string_view value);
    std::uint16_t Level(std::size_t account) const;
    bool SetLevel(std::size_t account, std::uint16_t value);
    std::uint32_t LifeTime(std::size_t account) const;  // minutes
    bool SetLifeTime(std::size_t account, std::uint32_t minutes);

  private:
    ConfigBlockSpan block_;
};

// Section 5.
class MailFields {
  public:
    static constexpr std::size_t kAddressWidth = 64;  // server, sender, alarm addresses
    static constexpr std::size_t kLoginWidth = 32;    // user, password
    static constexpr std::size_t kAlarmAddresses = 5;

    explicit MailFields(ConfigBlockSpan block) : block_(block) {}

    std::string Server() const;
    bool SetServer(std::string_view value);
    std::string MailFrom() const;
    bool SetMailFrom(std::string_view value);
    std::string AlarmAddress(std::size_t index) const;
    bool SetAlarmAddress(std::size_t index, std::string_view value);
    std::string User() const;
    bool SetUser(std::string_view value);
    std::string Password() const;
    bool SetPassword(std::string_view value);
    bool VerifyPassword() const;
    void SetVerifyPassword(bool value);

  private:
    ConfigBlockSpan block_;
};

// Section 6.
class FtpFields {
  public:
    static constexpr std::size_t kServerWidth = 32;
    static constexpr std::size_t kUserWidth = 16;
    static constexpr std::size_t kPasswordWidth = 16;
    static constexpr std::size_t kDirectoryWidth = 32;

    explicit FtpFields(ConfigBlockSpan block) : block_(block) {}

    std::string Server() const;
    bool SetServer(std::string_view value);
    std::string User() const;
    bool SetUser(std::string_view value);
    std::string Password() const;
    bool SetPassword(std::string_view value);
    std::uint16_t Port() const;
    void SetPort(std::uint16_t value);
    std::string Directory() const;
    bool SetDirectory(std::string_view value);

  private:
    ConfigBlockSpan block_;
};

// Section 12; channel 0 is "Channel 1".
class PeripheralFields {
  public:
    static constexpr std::size_t kChannels = 2;

    explicit PeripheralFields(ConfigBlockSpan block) : block_(block) {}

    std::uint8_t DeviceId(std::size_t channel) const;
    bool SetDeviceId(std::size_t channel, std::uint8_t value);
    std::uint16_t DeviceModel(std::size_t channel) const;  // panel style number
    bool SetDeviceModel(std::size_t channel, std::uint16_t value);
    std::uint32_t BaudRate(std::size_t channel) const;
    bool SetBaudRate(std::size_t channel, std::uint32_t value);

  private:
    ConfigBlockSpan block_;
};

// Section 14.
class AlarmFields {
  public:
    explicit AlarmFields(ConfigBlockSpan block) : block_(block) {}

    std::uint16_t DurationSeconds() const;
    void SetDurationSeconds(std::uint16_t value);
    std::uint8_t PostAlarmPictures() const;  // 1..10
    void SetPostAlarmPictures(std::uint8_t value);
    std::uint8_t RecordMethod() const;  // 0 e-mail, 1 FTP, 2 both
    void SetRecordMethod(std::uint8_t value);
    std::uint8_t Trigger() const;  // 0 disabled, 1 enabled
    void SetTrigger(std::uint8_t value);
    std::uint8_t PictureSize() const;  // 1 VGA, 2 medium, 3 small
    void SetPictureSize(std::uint8_t value);

  private:
    ConfigBlockSpan block_;
};

class ConfigBlock {
  public:
    explicit ConfigBlock(ConfigBlockSpan bytes) : bytes_(bytes) {}

    ConfigBlockSpan Raw() const { return bytes_; }

    // The device's leading word of a section (stored order, LE); 0 for a
    // number outside 1..14.
    std::uint16_t SectionWord(int section) const;

    // Section 1 (read only).
    MacAddress Mac() const;
    std::string MacAddressText() const;

    NetworkFields Network() const { return NetworkFields(bytes_); }
    AccountFields Accounts() const { return AccountFields(bytes_); }
    MailFields Mail() const { return MailFields(bytes_); }
    FtpFields Ftp() const { return FtpFields(bytes_); }
    PeripheralFields Peripherals() const { return PeripheralFields(bytes_); }
    AlarmFields Alarm() const { return AlarmFields(bytes_); }

  private:
    ConfigBlockSpan bytes_;
};

}  // namespace travik::protocol
