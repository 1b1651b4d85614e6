// The configuration block as command 6 delivers it: the reply (at most 1360
// bytes, scrambled) over the front of the block, then every section decoded
// through the page views, every section framed for writing back, and the
// Apply of unchanged page values, which must send nothing.
#include <algorithm>
#include <array>
#include <cstring>

#include "config/apply_edits.h"
#include "fuzz_support.h"
#include "protocol/checksum.h"
#include "protocol/config_block.h"
#include "protocol/config_fields.h"
#include "protocol/config_lists.h"
#include "protocol/scramble.h"

using namespace travik;
using namespace travik::protocol;

namespace {

using Block = std::array<std::uint8_t, kConfigBlockSize>;

// Every getter of every view, and the names the pages show for the values.
void DecodeAll(const ConfigBlock& block) {
    FUZZ_CHECK(block.MacAddressText().size() == 17);
    for (int s = 0; s <= 15; ++s) {
        (void)block.SectionWord(s);
    }
    const auto net = block.Network();
    for (const auto& address : {net.Ip(), net.NetMask(), net.Gateway(), net.Dns()}) {
        FUZZ_CHECK(ParseDottedAddress(DottedText(address)) == address);
    }
    (void)net.WebPort();

    const auto accounts = block.Accounts();
    (void)accounts.MaxUsers();
    for (std::size_t i = 0; i <= AccountFields::kAccounts; ++i) {
        FUZZ_CHECK(accounts.UserName(i).size() <= AccountFields::kNameWidth);
        FUZZ_CHECK(accounts.Password(i).size() <= AccountFields::kPasswordWidth);
        (void)LevelName(accounts.Level(i));
        (void)LifeTimeName(accounts.LifeTime(i));
    }

    const auto mail = block.Mail();
    FUZZ_CHECK(mail.Server().size() <= MailFields::kAddressWidth);
    FUZZ_CHECK(mail.MailFrom().size() <= MailFields::kAddressWidth);
    for (std::size_t i = 0; i <= MailFields::kAlarmAddresses; ++i) {
        FUZZ_CHECK(mail.AlarmAddress(i).size() <= MailFields::kAddressWidth);
    }
    FUZZ_CHECK(mail.User().size() <= MailFields::kLoginWidth);
    FUZZ_CHECK(mail.Password().size() <= MailFields::kLoginWidth);
    (void)mail.VerifyPassword();

    const auto ftp = block.Ftp();
    FUZZ_CHECK(ftp.Server().size() <= FtpFields::kServerWidth);
    FUZZ_CHECK(ftp.User().size() <= FtpFields::kUserWidth);
    FUZZ_CHECK(ftp.Password().size() <= FtpFields::kPasswordWidth);
    FUZZ_CHECK(ftp.Directory().size() <= FtpFields::kDirectoryWidth);
    (void)ftp.Port();

    const auto peripherals = block.Peripherals();
    for (std::size_t ch = 0; ch <= PeripheralFields::kChannels; ++ch) {
        (void)peripherals.DeviceId(ch);
        (void)peripherals.DeviceModel(ch);
        const int position = BaudRatePosition(peripherals.BaudRate(ch));
        FUZZ_CHECK(position >= 0 && position < static_cast<int>(kBaudRates.size()));
    }

    const auto alarm = block.Alarm();
    const int duration = AlarmDurationPosition(alarm.DurationSeconds());
    FUZZ_CHECK(duration >= 0 && duration < static_cast<int>(kAlarmDurations.size()));
    (void)alarm.PostAlarmPictures();
    (void)alarm.RecordMethod();
    (void)alarm.Trigger();
    (void)alarm.PictureSize();
}

// Each section framed for command 7: the scrambled bytes follow the header,
// whose payload carries their checksum, their length and the section word.
void FrameEverySection(const Block& plain) {
    for (int section = 0; section <= 15; ++section) {
        Block block = plain;
        CommandPacket packet{};
        SessionToken token{};
        const auto data = PrepareSectionWrite(block, section, token, packet);
        const auto span = SectionOf(section);
        FUZZ_CHECK(data.has_value() == span.has_value());
        if (!data) {
            FUZZ_CHECK(block == plain);
            continue;
        }
        FUZZ_CHECK(data->size() == span->length);
        FUZZ_CHECK(data->data() == block.data() + span->offset);
        for (std::size_t i = 0; i < span->length; ++i) {
            FUZZ_CHECK((*data)[i] == ScrambleByte(plain[span->offset + i]));
        }
        FUZZ_CHECK(std::memcmp(packet.data(), "pelvordanux", 12) == 0 && packet[12] == 7);
        FUZZ_CHECK(GetU16LE(packet, 32) == ComputeCheckSum(*data));
        FUZZ_CHECK(GetU16LE(packet, 34) == span->length);
        FUZZ_CHECK(packet[36] == plain[span->offset] && packet[37] == plain[span->offset + 1]);
    }
}

// The pages opened and closed without a change: Apply marks no section.
void ApplyUnchanged(const Block& plain) {
    Block bytes = plain;
    const ConfigBlock block(bytes);
    config::ConfigEdits edits;
    const auto net = block.Network();
    edits.network =
        config::NetworkEdit{net.Ip(), net.NetMask(), net.Gateway(), net.Dns(), net.WebPort()};
    const auto mail = block.Mail();
    edits.mail = config::MailEdit{mail.Server(),   mail.MailFrom(),       mail.User(),
                                  mail.Password(), mail.VerifyPassword(), std::nullopt};
    const auto ftp = block.Ftp();
    edits.ftp =
        config::FtpEdit{ftp.Server(), ftp.User(), ftp.Password(), ftp.Directory(), ftp.Port()};
    edits.accounts = config::AccountsEdit{std::nullopt, block.Accounts().MaxUsers()};
    // List fields hold whatever the recorder stored, in a list or not.
    const auto p = block.Peripherals();
    edits.peripherals = config::PeripheralEdit{{p.BaudRate(0), p.BaudRate(1)},
                                               {p.DeviceId(0), p.DeviceId(1)},
                                               {p.DeviceModel(0), p.DeviceModel(1)}};
    const auto a = block.Alarm();
    edits.alarm = config::AlarmEdit{a.RecordMethod(),    a.Trigger(),           a.PictureSize(),
                                    a.DurationSeconds(), a.PostAlarmPictures(), false};
    edits.retrDurationSeconds = a.DurationSeconds();
    const auto plan = config::PrepareApply(bytes, edits, "1.0.4.2");
    FUZZ_CHECK(plan.sections.empty());
    FUZZ_CHECK(!plan.reboot && !plan.newPort && !plan.newAddress);
    FUZZ_CHECK(bytes == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kConfigBlockSize) {
        return 0;  // the transaction refuses a longer reply
    }
    // What the block held before stays behind a short reply.
    Block plain{};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<std::uint8_t>(i * 7);
    }
    std::copy(data, data + size, plain.begin());
    Scramble(std::span(plain).first(size));

    DecodeAll(ConfigBlock(plain));
    FrameEverySection(plain);
    ApplyUnchanged(plain);
    return 0;
}
