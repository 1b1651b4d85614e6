#include "config/apply_edits.h"

#include <algorithm>

#include "core/app_kernel_object.h"
#include "protocol/config_fields.h"
#include "protocol/config_lists.h"

namespace travik::config {
namespace {

using protocol::ConfigBlock;

// Collects what changed and what the block refused.
class Changes {
  public:
    Changes(std::string page, std::vector<RefusedField>* refused)
        : page_(std::move(page)), refused_(refused) {}

    // Sets a text field when it differs.
    template <typename Get, typename Set>
    void Text(const char* field, const std::string& value, Get get, Set set) {
        if (value == get()) {
            return;
        }
        if (set(value)) {
            changed_ = true;
        } else {
            Refuse(field);
        }
    }

    template <typename T, typename Get, typename Set>
    void Value(const T& value, Get get, Set set) {
        if (value == get()) {
            return;
        }
        set(value);
        changed_ = true;
    }

    void Refuse(std::string field) {
        if (refused_) {
            refused_->push_back({page_, std::move(field)});
        }
    }
    void Mark() { changed_ = true; }
    bool changed() const { return changed_; }

  private:
    std::string page_;
    std::vector<RefusedField>* refused_;
    bool changed_ = false;
};

std::uint32_t AddressNumber(const protocol::Ipv4Address& a) {
    return (std::uint32_t{a[0]} << 24) | (std::uint32_t{a[1]} << 16) | (std::uint32_t{a[2]} << 8) |
           std::uint32_t{a[3]};
}

}  // namespace

protocol::ApplyPlan PrepareApply(protocol::ConfigBlockSpan bytes, const ConfigEdits& edits,
                                 std::string_view firmwareVersion,
                                 std::vector<RefusedField>* refused) {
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
        Changes c("Mail", refused);
        c.Text(
            "Server", m->server, [&] { return mail.Server(); },
            [&](const std::string& v) { return mail.SetServer(v); });
        c.Text(
            "Mail from", m->from, [&] { return mail.MailFrom(); },
            [&](const std::string& v) { return mail.SetMailFrom(v); });
        c.Text(
            "User", m->user, [&] { return mail.User(); },
            [&](const std::string& v) { return mail.SetUser(v); });
        c.Text(
            "Password", m->password, [&] { return mail.Password(); },
            [&](const std::string& v) { return mail.SetPassword(v); });
        c.Value(
            m->verifyPassword, [&] { return mail.VerifyPassword(); },
            [&](bool v) { mail.SetVerifyPassword(v); });
        if (m->addresses) {
            for (std::size_t i = 0; i < protocol::MailFields::kAlarmAddresses; ++i) {
                const std::string value = i < m->addresses->size() ? (*m->addresses)[i] : "";
                if (!mail.SetAlarmAddress(i, value)) {
                    // Never leave the old address in a slot the list rewrote.
                    mail.SetAlarmAddress(i, "");
                    c.Refuse("E-mail address " + std::to_string(i + 1));
                }
            }
            c.Mark();
        }
        if (c.changed()) {
            mark(5);
        }
    }

    if (const auto& f = edits.ftp) {
        auto ftp = block.Ftp();
        Changes c("FTP", refused);
        c.Text(
            "Server", f->server, [&] { return ftp.Server(); },
            [&](const std::string& v) { return ftp.SetServer(v); });
        c.Text(
            "UserName", f->user, [&] { return ftp.User(); },
            [&](const std::string& v) { return ftp.SetUser(v); });
        c.Text(
            "Password", f->password, [&] { return ftp.Password(); },
            [&](const std::string& v) { return ftp.SetPassword(v); });
        c.Text(
            "Directory", f->directory, [&] { return ftp.Directory(); },
            [&](const std::string& v) { return ftp.SetDirectory(v); });
        c.Value(
            f->port, [&] { return ftp.Port(); }, [&](std::uint16_t v) { ftp.SetPort(v); });
        if (c.changed()) {
            mark(6);
        }
    }

    if (const auto& a = edits.accounts) {
        auto accounts = block.Accounts();
        Changes c("Account", refused);
        if (a->users) {
            for (std::size_t i = 0; i < protocol::AccountFields::kAccounts; ++i) {
                const AccountEntry entry = i < a->users->size() ? (*a->users)[i] : AccountEntry{};
                // A name or password too long for its field keeps the whole
                // entry as it was rather than mixing old and new.
                if (entry.name.size() >= protocol::AccountFields::kNameWidth ||
                    entry.password.size() >= protocol::AccountFields::kPasswordWidth) {
                    c.Refuse("Account " + std::to_string(i + 1));
                    continue;
                }
                accounts.SetUserName(i, entry.name);
                accounts.SetPassword(i, entry.password);
                accounts.SetLevel(i, protocol::LevelToStore(entry.level, firmwareVersion));
                accounts.SetLifeTime(i, entry.lifeTimeMinutes);
            }
            c.Mark();
        }
        c.Value(
            a->maxUsers, [&] { return accounts.MaxUsers(); },
            [&](std::uint16_t v) { accounts.SetMaxUsers(v); });
        if (c.changed()) {
            mark(3);
        }
    }

    if (const auto& p = edits.peripherals) {
        auto peripherals = block.Peripherals();
        Changes c("Peripheral", refused);
        for (std::size_t ch = 0; ch < 2; ++ch) {
            const std::uint32_t rate = protocol::BaudRateAt(p->baudPosition[ch]);
            c.Value(
                rate, [&] { return peripherals.BaudRate(ch); },
                [&](std::uint32_t v) { peripherals.SetBaudRate(ch, v); });
            c.Value(
                p->deviceId[ch], [&] { return peripherals.DeviceId(ch); },
                [&](std::uint8_t v) { peripherals.SetDeviceId(ch, v); });
            c.Value(
                p->deviceModel[ch], [&] { return peripherals.DeviceModel(ch); },
                [&](std::uint16_t v) { peripherals.SetDeviceModel(ch, v); });
        }
        if (c.changed()) {
            mark(12);
        }
    }

    if (const auto& al = edits.alarm) {
        auto alarm = block.Alarm();
        Changes c("Alarm", refused);
        c.Value(
            al->recordMethod, [&] { return alarm.RecordMethod(); },
            [&](std::uint8_t v) { alarm.SetRecordMethod(v); });
        c.Value(
            al->trigger, [&] { return alarm.Trigger(); },
            [&](std::uint8_t v) { alarm.SetTrigger(v); });
        c.Value(
            al->pictureSize, [&] { return alarm.PictureSize(); },
            [&](std::uint8_t v) { alarm.SetPictureSize(v); });
        c.Value(
            protocol::AlarmDurationAt(al->durationPosition),
            [&] { return alarm.DurationSeconds(); },
            [&](std::uint16_t v) { alarm.SetDurationSeconds(v); });
        // Two-channel devices take 1..10 post-alarm pictures, others one.
        const int position = std::clamp(al->postPicturesPosition, 0, 9);
        const auto pictures = static_cast<std::uint8_t>(al->twoChannelDevice ? position + 1 : 1);
        c.Value(
            pictures, [&] { return alarm.PostAlarmPictures(); },
            [&](std::uint8_t v) { alarm.SetPostAlarmPictures(v); });
        if (c.changed()) {
            mark(14);
        }
    }

    if (edits.retrDurationPosition) {
        auto alarm = block.Alarm();
        Changes c("R.E.T.R.", refused);
        c.Value(
            protocol::AlarmDurationAt(*edits.retrDurationPosition),
            [&] { return alarm.DurationSeconds(); },
            [&](std::uint16_t v) { alarm.SetDurationSeconds(v); });
        if (c.changed()) {
            mark(14);
        }
    }
    return plan;
}

void StoreClientEdits(const ConfigEdits& edits) {
    AppKernelObject& k = *g_lpAppKernelObject;
    if (const auto& a = edits.clientAlarm) {
        k.b_ModelAlarmRecordEnable = a->alarmRecord ? 1 : 0;
        k.b_AlarmAudioEnable = a->alarmSound ? 1 : 0;
        k.s_AlarmAudioPath = a->soundPath;
    }
    if (const auto& r = edits.retr) {
        k.b_AlarmRecordEnable = r->remoteRecord ? 1 : 0;
        k.dw_AlarmTriggerQuality = std::clamp<std::uint32_t>(r->quality, 1, 3);
        k.dw_AlarmTriggerResolution = std::clamp<std::uint32_t>(r->resolution, 1, 2);
        k.dw_ConnectionCheckAddress = AddressNumber(r->connectionCheck);
        // Day 2 is the "never" of the time limit; an unknown day means every day.
        const bool knownDay = r->closeDay >= 1 && r->closeDay <= 9 && r->closeDay != 2;
        k.b_TriggerCloseDay = r->timeLimitOn ? (knownDay ? r->closeDay : 1) : 2;
        k.b_TriggerCloseHour = std::min<std::uint8_t>(r->closeHour, 23);
        k.b_TriggerCloseMinute = std::min<std::uint8_t>(r->closeMinute, 59);
    }
}

ApplySummary ApplyEdits(const ConfigEdits& edits) {
    AppKernelObject& k = *g_lpAppKernelObject;
    StoreClientEdits(edits);
    ApplySummary summary;
    const auto plan =
        PrepareApply(k.ab_SystemConfig, edits, k.s_FirmwareVersion.Get(), &summary.notApplied);
    if (edits.peripherals) {
        for (std::size_t ch = 0; ch < 2; ++ch) {
            k.b_ChannelDevice[ch] = static_cast<std::uint8_t>(edits.peripherals->deviceModel[ch]);
        }
    }
    summary.rebootAsked = plan.reboot;
    summary.newPort = plan.newPort;
    summary.newAddress = plan.newAddress;
    summary.result = protocol::ApplySystemConfig(plan, &summary.report);
    return summary;
}

}  // namespace travik::config
