/*
 * Turns the configuration pages' edits into changes to the device's configuration block and to
 * settings held by the application kernel object. PrepareApply compares each edited page with what
 * the page showed when it opened, or with the block's current value when no opened value was
 * recorded, and writes only what differs. It collects the touched section numbers, the reboot flag
 * and any new address or port into an ApplyPlan, and lists refused fields by page. ApplyEdits
 * stores the client-side settings, runs PrepareApply on the kernel's block, updates the channel
 * devices and hands the plan to ApplySystemConfig.
 */
#include "config/apply_edits.h"

#include <algorithm>

#include "config/channel_devices.h"
#include "core/app_kernel_object.h"
#include "protocol/config_fields.h"
#include "protocol/config_lists.h"

namespace travik::config {
namespace {

using protocol::ConfigBlock;

// Collects what changed and what the block refused.
class Changes {
  public:
    // refused may be null, in which case Refuse records nothing. page_ labels each refusal with
    // its page.
    Changes(std::string page, std::vector<RefusedField>* refused)
        : page_(std::move(page)), refused_(refused) {}

    // Sets a text field when it differs.
    template <typename Get, typename Set>
    void Text(const char* field, const std::string& value, Get get, Set set) {
        // The value is compared with what the page showed, not with the block. A field the user
        // left alone is therefore never written, even when the block now holds something else.
        if (value == get()) {
            return;
        }
        if (set(value)) {
            changed_ = true;
        } else {
            // A setter that returns false leaves changed_ as it was and records the field for the
            // summary.
            Refuse(field);
        }
    }

    // Value is for setters that can't refuse: any difference is written and counts as a change.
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
    // Mark serves list rewrites, which write every slot without comparing and count as changed.
    void Mark() { changed_ = true; }
    bool changed() const { return changed_; }

  private:
    std::string page_;
    std::vector<RefusedField>* refused_;
    bool changed_ = false;
};

// What a field showed when its page opened: the opened page's value, or
// the block's for a page that came without one.
template <typename Page, typename Field, typename Get>
auto Shown(const Page* opened, Field Page::*field, Get block) {
    // The lambda is built and called within the same Text or Value call, while the section
    // accessor that the block getter captures by reference is still alive.
    return [=] { return opened ? opened->*field : block(); };
}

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
    // mark appends a section only once and keeps the order in which sections were first touched.
    auto mark = [&plan](int section) {
        if (std::find(plan.sections.begin(), plan.sections.end(), section) == plan.sections.end()) {
            plan.sections.push_back(section);
        }
    };

    if (const auto& n = edits.network) {
        auto net = block.Network();
        // Without an opened network page, the block's own values stand for what the page showed.
        const NetworkEdit was = edits.opened.network.value_or(
            NetworkEdit{net.Ip(), net.NetMask(), net.Gateway(), net.Dns(), net.WebPort()});
        const protocol::Ipv4Address oldIp = was.ip;
        // A change to any of the address, mask, gateway or DNS rewrites all four, marks sections 2
        // and 4 and asks for a reboot. newAddress is set only when the address itself changed.
        if (n->ip != oldIp || n->mask != was.mask || n->gateway != was.gateway ||
            n->dns != was.dns) {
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
        // The web port is compared on its own, so a change to the port alone marks section 7 and
        // reboots without touching the address fields.
        if (n->webPort != was.webPort) {
            net.SetWebPort(n->webPort);
            plan.newPort = n->webPort;
            mark(7);
            plan.reboot = true;
        }
    }

    if (const auto& m = edits.mail) {
        auto mail = block.Mail();
        const MailEdit* was = edits.opened.mail ? &*edits.opened.mail : nullptr;
        Changes c("Mail", refused);
        c.Text("Server", m->server, Shown(was, &MailEdit::server, [&] { return mail.Server(); }),
               [&](const std::string& v) { return mail.SetServer(v); });
        c.Text("Mail from", m->from, Shown(was, &MailEdit::from, [&] { return mail.MailFrom(); }),
               [&](const std::string& v) { return mail.SetMailFrom(v); });
        c.Text("User", m->user, Shown(was, &MailEdit::user, [&] { return mail.User(); }),
               [&](const std::string& v) { return mail.SetUser(v); });
        c.Text("Password", m->password,
               Shown(was, &MailEdit::password, [&] { return mail.Password(); }),
               [&](const std::string& v) { return mail.SetPassword(v); });
        c.Value(m->verifyPassword,
                Shown(was, &MailEdit::verifyPassword, [&] { return mail.VerifyPassword(); }),
                [&](bool v) { mail.SetVerifyPassword(v); });
        // A supplied list rewrites all kAlarmAddresses slots, with empty strings past the end of
        // the list. It counts as a change even when every address is the same.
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
        const FtpEdit* was = edits.opened.ftp ? &*edits.opened.ftp : nullptr;
        Changes c("FTP", refused);
        c.Text("Server", f->server, Shown(was, &FtpEdit::server, [&] { return ftp.Server(); }),
               [&](const std::string& v) { return ftp.SetServer(v); });
        c.Text("UserName", f->user, Shown(was, &FtpEdit::user, [&] { return ftp.User(); }),
               [&](const std::string& v) { return ftp.SetUser(v); });
        c.Text("Password", f->password,
               Shown(was, &FtpEdit::password, [&] { return ftp.Password(); }),
               [&](const std::string& v) { return ftp.SetPassword(v); });
        c.Text("Directory", f->directory,
               Shown(was, &FtpEdit::directory, [&] { return ftp.Directory(); }),
               [&](const std::string& v) { return ftp.SetDirectory(v); });
        c.Value(f->port, Shown(was, &FtpEdit::port, [&] { return ftp.Port(); }),
                [&](std::uint16_t v) { ftp.SetPort(v); });
        if (c.changed()) {
            mark(6);
        }
    }

    if (const auto& a = edits.accounts) {
        auto accounts = block.Accounts();
        Changes c("Account", refused);
        // The user list is written for all kAccounts slots, with an empty AccountEntry past the
        // end of the list, and it counts as a change whenever it is supplied.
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
                // The level goes through LevelToStore with the firmware version before it is
                // written.
                accounts.SetLevel(i, protocol::LevelToStore(entry.level, firmwareVersion));
                accounts.SetLifeTime(i, entry.lifeTimeMinutes);
            }
            c.Mark();
        }
        // maxUsers is compared apart from the user list, so it can change alone.
        const AccountsEdit* was = edits.opened.accounts ? &*edits.opened.accounts : nullptr;
        c.Value(a->maxUsers,
                Shown(was, &AccountsEdit::maxUsers, [&] { return accounts.MaxUsers(); }),
                [&](std::uint16_t v) { accounts.SetMaxUsers(v); });
        if (c.changed()) {
            mark(3);
        }
    }

    if (const auto& p = edits.peripherals) {
        auto peripherals = block.Peripherals();
        // was starts from the block for both channels and is replaced whole by the opened page's
        // values when those exist.
        PeripheralEdit was;
        for (std::size_t ch = 0; ch < 2; ++ch) {
            was.baudRate[ch] = peripherals.BaudRate(ch);
            was.deviceId[ch] = peripherals.DeviceId(ch);
            was.deviceModel[ch] = peripherals.DeviceModel(ch);
        }
        was = edits.opened.peripherals.value_or(was);
        Changes c("Peripheral", refused);
        for (std::size_t ch = 0; ch < 2; ++ch) {
            // The baud rate, ID and model of each channel are compared and written separately, so
            // one can change without the others.
            c.Value(
                p->baudRate[ch], [&] { return was.baudRate[ch]; },
                [&](std::uint32_t v) { peripherals.SetBaudRate(ch, v); });
            c.Value(
                p->deviceId[ch], [&] { return was.deviceId[ch]; },
                [&](std::uint8_t v) { peripherals.SetDeviceId(ch, v); });
            c.Value(
                p->deviceModel[ch], [&] { return was.deviceModel[ch]; },
                [&](std::uint16_t v) { peripherals.SetDeviceModel(ch, v); });
        }
        if (c.changed()) {
            mark(12);
        }
    }

    if (const auto& al = edits.alarm) {
        auto alarm = block.Alarm();
        const AlarmEdit* was = edits.opened.alarm ? &*edits.opened.alarm : nullptr;
        Changes c("Alarm", refused);
        c.Value(al->recordMethod,
                Shown(was, &AlarmEdit::recordMethod, [&] { return alarm.RecordMethod(); }),
                [&](std::uint8_t v) { alarm.SetRecordMethod(v); });
        c.Value(al->trigger, Shown(was, &AlarmEdit::trigger, [&] { return alarm.Trigger(); }),
                [&](std::uint8_t v) { alarm.SetTrigger(v); });
        c.Value(al->pictureSize,
                Shown(was, &AlarmEdit::pictureSize, [&] { return alarm.PictureSize(); }),
                [&](std::uint8_t v) { alarm.SetPictureSize(v); });
        c.Value(al->durationSeconds,
                Shown(was, &AlarmEdit::durationSeconds, [&] { return alarm.DurationSeconds(); }),
                [&](std::uint16_t v) { alarm.SetDurationSeconds(v); });
        // Two-channel devices take 1..10 post-alarm pictures, others one.
        c.Value(al->postPictures,
                Shown(was, &AlarmEdit::postPictures, [&] { return alarm.PostAlarmPictures(); }),
                [&](std::uint8_t v) {
                    // The comparison uses the unclamped value, but the write is clamped. On a
                    // two-channel device 0 becomes 1 and 15 becomes 10. On any other device every
                    // value becomes 1.
                    alarm.SetPostAlarmPictures(al->twoChannelDevice
                                                   ? std::clamp<std::uint8_t>(v, 1, 10)
                                                   : std::uint8_t{1});
                });
        if (c.changed()) {
            mark(14);
        }
    }

    // This writes the same alarm duration as the Alarm page. It runs later, so when both pages
    // changed the duration, this value is the one left in the block.
    if (edits.retrDurationSeconds) {
        auto alarm = block.Alarm();
        Changes c("R.E.T.R.", refused);
        c.Value(
            *edits.retrDurationSeconds,
            [&] { return edits.opened.retrDurationSeconds.value_or(alarm.DurationSeconds()); },
            [&](std::uint16_t v) { alarm.SetDurationSeconds(v); });
        if (c.changed()) {
            mark(14);
        }
    }
    return plan;
}

// Each page present in `from` replaces the whole page in `into`; pages absent from `from` leave
// `into` as it was.
void MergePages(PageValues& into, const PageValues& from) {
    auto take = [](auto& to, const auto& value) {
        if (value) {
            to = value;
        }
    };
    take(into.network, from.network);
    take(into.mail, from.mail);
    take(into.ftp, from.ftp);
    take(into.accounts, from.accounts);
    take(into.peripherals, from.peripherals);
    take(into.alarm, from.alarm);
    take(into.retrDurationSeconds, from.retrDurationSeconds);
    take(into.clientAlarm, from.clientAlarm);
    take(into.retr, from.retr);
}

void StoreClientEdits(const ConfigEdits& edits) {
    AppKernelObject& k = *g_lpAppKernelObject;
    if (const auto& a = edits.clientAlarm) {
        // These flags are written whenever the page was edited, whether or not they differ.
        k.b_ModelAlarmRecordEnable = a->alarmRecord ? 1 : 0;
        k.b_AlarmAudioEnable = a->alarmSound ? 1 : 0;
        // The File Path page stores the sound's folder at once: a path this
        // page did not change, or changed before that, gives way to it.
        const auto& was = edits.opened.clientAlarm;
        // With no opened value, the path is always written. Otherwise it is written only when the
        // user changed it and the kernel still holds what the page showed. A path changed
        // meanwhile by another page is kept.
        if (!was ||
            (a->soundPath != was->soundPath && k.s_AlarmAudioPath.Get() == was->soundPath)) {
            k.s_AlarmAudioPath = a->soundPath;
        }
    }
    if (const auto& r = edits.retr) {
        k.b_AlarmRecordEnable = r->remoteRecord ? 1 : 0;
        // Out-of-range values are clamped, not refused: quality 0 becomes 1 and resolution 5
        // becomes 2.
        k.dw_AlarmTriggerQuality = std::clamp<std::uint32_t>(r->quality, 1, 3);
        k.dw_AlarmTriggerResolution = std::clamp<std::uint32_t>(r->resolution, 1, 2);
        k.dw_ConnectionCheckAddress = AddressNumber(r->connectionCheck);
        // Day 2 is the "never" of the time limit; an unknown day means every day.
        const bool knownDay = r->closeDay >= 1 && r->closeDay <= 9 && r->closeDay != 2;
        // With the limit off, day 2 is stored. With it on, day 2 or any day outside 1..9 becomes
        // 1: on with day 2 gives 1, and off with day 5 gives 2.
        k.b_TriggerCloseDay = r->timeLimitOn ? (knownDay ? r->closeDay : 1) : 2;
        // The hour and minute are capped at 23 and 59 rather than refused.
        k.b_TriggerCloseHour = std::min<std::uint8_t>(r->closeHour, 23);
        k.b_TriggerCloseMinute = std::min<std::uint8_t>(r->closeMinute, 59);
    }
}

ApplySummary ApplyEdits(const ConfigEdits& edits) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // Client settings are stored before the block is prepared and whatever ApplySystemConfig
    // returns.
    StoreClientEdits(edits);
    ApplySummary summary;
    // A model the user left alone leaves the channel as the login set it
    // (the block may hold another, or none).
    std::array<bool, 2> modelChanged{};
    // modelChanged must be worked out before PrepareApply, which rewrites the block models used as
    // the fallback comparison.
    if (const auto& p = edits.peripherals) {
        const auto stored = protocol::ConfigBlock(k.ab_SystemConfig).Peripherals();
        for (std::size_t ch = 0; ch < 2; ++ch) {
            const std::uint16_t was = edits.opened.peripherals
                                          ? edits.opened.peripherals->deviceModel[ch]
                                          : stored.DeviceModel(ch);
            modelChanged[ch] = p->deviceModel[ch] != was;
        }
    }
    const auto plan =
        PrepareApply(k.ab_SystemConfig, edits, k.s_FirmwareVersion.Get(), &summary.notApplied);
    if (edits.peripherals) {
        for (std::size_t ch = 0; ch < 2; ++ch) {
            // Only a model the user changed is copied into b_ChannelDevice, narrowed to 8 bits by
            // the cast.
            if (modelChanged[ch]) {
                k.b_ChannelDevice[ch] =
                    static_cast<std::uint8_t>(edits.peripherals->deviceModel[ch]);
            }
        }
        // The keys follow the IDs at once, as the panel follows the models.
        TakeChannelDeviceIds();
    }
    // The summary carries the plan's reboot flag, port and address whatever the apply result is.
    // Refusals from PrepareApply are already in summary.notApplied.
    summary.rebootAsked = plan.reboot;
    summary.newPort = plan.newPort;
    summary.newAddress = plan.newAddress;
    summary.result = protocol::ApplySystemConfig(plan, &summary.report);
    return summary;
}

}  // namespace travik::config
