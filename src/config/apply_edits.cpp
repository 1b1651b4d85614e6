#include "config/apply_edits.h"

#include <algorithm>

#include "core/app_kernel_object.h"
#include "protocol/config_fields.h"
#include "protocol/config_lists.h"

namespace travik::config {
namespace {

using protocol::ConfigBlock;

// Sets a text field when it differs; true when something changed.
template <typename Get, typename Set>
bool Text(const std::string& value, Get get, Set set) {
    if (value == get()) {
        return false;
    }
    return set(value);
}

template <typename T, typename Get, typename Set>
bool Value(const T& value, Get get, Set set) {
    if (value == get()) {
        return false;
    }
    set(value);
    return true;
}

}  // namespace

protocol::ApplyPlan PrepareApply(protocol::ConfigBlockSpan bytes, const ConfigEdits& edits,
                                 std::string_view firmwareVersion) {
    ConfigBlock block(bytes);
    protocol::ApplyPlan plan;
    auto mark = [&plan](int section) {
        if (std::find(plan.sections.begin(), plan.sections.end(), section) == plan.sections.end()) {
            plan.sections.push_back(section);
        }
    };

    if (const auto& n = edits.network) {
        auto net = block.Network();
        const protocol::Ipv4Address oldIp = net.Ip();
        if (n->ip != oldIp || n->mask != net.NetMask() || n->gateway != net.Gateway() ||
            n->dns != net.Dns()) {
            net.SetIp(n->ip);
            net.SetNetMask(n->mask);
            net.SetGateway(n->gateway);
            net.SetDns(n->dns);
            mark(2);
            mark(4);
            plan.reboot = true;
            if (n->ip != oldIp) {
                plan.newAddress = protocol::DottedText(n->ip);
            }
        }
        if (n->webPort != net.WebPort()) {
            net.SetWebPort(n->webPort);
            plan.newPort = n->webPort;
            mark(7);
            plan.reboot = true;
        }
    }

    if (const auto& m = edits.mail) {
        auto mail = block.Mail();
        bool changed = false;
        changed |= Text(
            m->server, [&] { return mail.Server(); },
            [&](const std::string& v) { return mail.SetServer(v); });
        changed |= Text(
            m->from, [&] { return mail.MailFrom(); },
            [&](const std::string& v) { return mail.SetMailFrom(v); });
        changed |= Text(
            m->user, [&] { return mail.User(); },
            [&](const std::string& v) { return mail.SetUser(v); });
        changed |= Text(
            m->password, [&] { return mail.Password(); },
            [&](const std::string& v) { return mail.SetPassword(v); });
        changed |= Value(
            m->verifyPassword, [&] { return mail.VerifyPassword(); },
            [&](bool v) { mail.SetVerifyPassword(v); });
        if (m->addresses) {
            for (std::size_t i = 0; i < 5; ++i) {
                mail.SetAlarmAddress(i, i < m->addresses->size() ? (*m->addresses)[i] : "");
            }
            changed = true;
        }
        if (changed) {
            mark(5);
        }
    }

    if (const auto& f = edits.ftp) {
        auto ftp = block.Ftp();
        bool changed = false;
        // A value too long for its field is not applied (and not reported).
        changed |= Text(
            f->server, [&] { return ftp.Server(); },
            [&](const std::string& v) { return ftp.SetServer(v); });
        changed |= Text(
            f->user, [&] { return ftp.User(); },
            [&](const std::string& v) { return ftp.SetUser(v); });
        changed |= Text(
            f->password, [&] { return ftp.Password(); },
            [&](const std::string& v) { return ftp.SetPassword(v); });
        changed |= Text(
            f->directory, [&] { return ftp.Directory(); },
            [&](const std::string& v) { return ftp.SetDirectory(v); });
        changed |= Value(
            f->port, [&] { return ftp.Port(); }, [&](std::uint16_t v) { ftp.SetPort(v); });
        if (changed) {
            mark(6);
        }
    }

    if (const auto& a = edits.accounts) {
        auto accounts = block.Accounts();
        bool changed = false;
        if (a->users) {
            for (std::size_t i = 0; i < protocol::AccountFields::kAccounts; ++i) {
                const AccountEntry entry = i < a->users->size() ? (*a->users)[i] : AccountEntry{};
                accounts.SetUserName(i, entry.name);
                accounts.SetPassword(i, entry.password);
                accounts.SetLevel(i, protocol::LevelToStore(entry.level, firmwareVersion));
                accounts.SetLifeTime(i, entry.lifeTimeMinutes);
            }
            changed = true;
        }
        changed |= Value(
            a->maxUsers, [&] { return accounts.MaxUsers(); },
            [&](std::uint16_t v) { accounts.SetMaxUsers(v); });
        if (changed) {
            mark(3);
        }
    }

    if (const auto& p = edits.peripherals) {
        auto peripherals = block.Peripherals();
        bool changed = false;
        for (std::size_t ch = 0; ch < 2; ++ch) {
            const std::uint32_t rate = protocol::BaudRateAt(p->baudPosition[ch]);
            changed |= Value(
                rate, [&] { return peripherals.BaudRate(ch); },
                [&](std::uint32_t v) { peripherals.SetBaudRate(ch, v); });
            changed |= Value(
                p->deviceId[ch], [&] { return peripherals.DeviceId(ch); },
                [&](std::uint8_t v) { peripherals.SetDeviceId(ch, v); });
            changed |= Value(
                p->deviceModel[ch], [&] { return peripherals.DeviceModel(ch); },
                [&](std::uint16_t v) { peripherals.SetDeviceModel(ch, v); });
        }
        if (changed) {
            mark(12);
        }
    }

    if (const auto& al = edits.alarm) {
        auto alarm = block.Alarm();
        bool changed = false;
        changed |= Value(
            al->recordMethod, [&] { return alarm.RecordMethod(); },
            [&](std::uint8_t v) { alarm.SetRecordMethod(v); });
        changed |= Value(
            al->trigger, [&] { return alarm.Trigger(); },
            [&](std::uint8_t v) { alarm.SetTrigger(v); });
        changed |= Value(
            al->pictureSize, [&] { return alarm.PictureSize(); },
            [&](std::uint8_t v) { alarm.SetPictureSize(v); });
        changed |= Value(
            protocol::AlarmDurationAt(al->durationPosition),
            [&] { return alarm.DurationSeconds(); },
            [&](std::uint16_t v) { alarm.SetDurationSeconds(v); });
        // Two-channel devices take 1..10 post-alarm pictures, others one.
        const int position = std::clamp(al->postPicturesPosition, 0, 9);
        const auto pictures = static_cast<std::uint8_t>(al->twoChannelDevice ? position + 1 : 1);
        changed |= Value(
            pictures, [&] { return alarm.PostAlarmPictures(); },
            [&](std::uint8_t v) { alarm.SetPostAlarmPictures(v); });
        if (changed) {
            mark(14);
        }
    }

    if (edits.retrDurationPosition) {
        auto alarm = block.Alarm();
        if (Value(
                protocol::AlarmDurationAt(*edits.retrDurationPosition),
                [&] { return alarm.DurationSeconds(); },
                [&](std::uint16_t v) { alarm.SetDurationSeconds(v); })) {
            mark(14);
        }
    }
    return plan;
}

protocol::ApplyResult ApplyEdits(const ConfigEdits& edits) {
    AppKernelObject& k = *g_lpAppKernelObject;
    const auto plan = PrepareApply(k.ab_SystemConfig, edits, k.s_FirmwareVersion.Get());
    if (edits.peripherals) {
        for (std::size_t ch = 0; ch < 2; ++ch) {
            k.b_ChannelDevice[ch] = static_cast<std::uint8_t>(edits.peripherals->deviceModel[ch]);
        }
    }
    return protocol::ApplySystemConfig(plan);
}

}  // namespace travik::config
