/*
 * Serves the configuration sheet's pages: each Load function reads its page's values from the
 * shared record's configuration block or from the client settings held in the kernel object, and
 * the Store functions write the user's choices back into those settings. OpenConfigSheet,
 * RefreshOnlineUsers and RebootRecorder send requests through the protocol layer; the rest work
 * only on what the record already holds. A page's Load function should run after OpenConfigSheet
 * has succeeded, since it reads the block that call brought in.
 */
#include "config/config_sheet.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "config/page_rules.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/messages.h"
#include "protocol/command_transaction.h"
#include "protocol/config_fields.h"
#include "protocol/config_lists.h"
#include "protocol/config_transfer.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

namespace travik::config {
namespace {

// Every function here dereferences the one global kernel object, so it must exist before any page
// is loaded.
AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

// Built anew on each call from the record's block bytes.
protocol::ConfigBlock Block() {
    return protocol::ConfigBlock(Kernel().ab_SystemConfig);
}

protocol::Ipv4Address AddressFromNumber(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

}  // namespace

bool OpenConfigSheet() {
    return protocol::OpenSystemConfig();
}

NetworkEdit LoadNetworkPage() {
    const auto net = Block().Network();
    return {net.Ip(), net.NetMask(), net.Gateway(), net.Dns(), net.WebPort()};
}

MailEdit LoadMailPage() {
    const auto mail = Block().Mail();
    // The address list stays empty here because it is loaded separately by LoadMailAddresses;
    // Apply rewrites the addresses only when this optional is filled.
    return {mail.Server(),   mail.MailFrom(),       mail.User(),
            mail.Password(), mail.VerifyPassword(), std::nullopt};
}

MailAddressList LoadMailAddresses() {
    return MailAddressList::FromBlock(Kernel().ab_SystemConfig);
}

FtpEdit LoadFtpPage() {
    const auto ftp = Block().Ftp();
    return {ftp.Server(), ftp.User(), ftp.Password(), ftp.Directory(), ftp.Port()};
}

FtpSiteList LoadFtpSites() {
    // The list starts with the block's one FTP server, or empty when that field is empty.
    return FtpSiteList(Block().Ftp().Server());
}

AccountTable LoadAccountPage() {
    return AccountTable::FromBlock(Kernel().ab_SystemConfig);
}

std::uint32_t DeleteAccount(AccountTable& table, std::optional<std::size_t> row) {
    // The row is judged together with the name of the user logged in now, which is read from the
    // globals.
    return table.Delete(row, g_Globals.userName.Get());
}

std::uint16_t LoadMaxUsers() {
    return Block().Accounts().MaxUsers();
}

PeripheralEdit LoadPeripheralPage() {
    const auto p = Block().Peripherals();
    PeripheralEdit edit;
    // Both channels are read by index, each field separately.
    for (std::size_t ch = 0; ch < 2; ++ch) {
        edit.baudRate[ch] = p.BaudRate(ch);
        edit.deviceId[ch] = p.DeviceId(ch);
        edit.deviceModel[ch] = p.DeviceModel(ch);
    }
    return edit;
}

AlarmEdit LoadAlarmPage() {
    const auto a = Block().Alarm();
    AlarmEdit edit;
    edit.recordMethod = a.RecordMethod();
    edit.trigger = a.Trigger();
    edit.pictureSize = a.PictureSize();
    edit.durationSeconds = a.DurationSeconds();
    edit.postPictures = a.PostAlarmPictures();
    // Only the generic device type counts as two-channel, which decides whether postPictures is
    // written as it stands or as 1 on apply.
    edit.twoChannelDevice = Kernel().b_DeviceType.load() == kDeviceTypeGeneric;
    return edit;
}

ClientAlarmEdit LoadClientAlarm() {
    const AppKernelObject& k = Kernel();
    // The kernel keeps these switches as bytes, and only the value 1 counts as on.
    return {k.b_ModelAlarmRecordEnable.load() == 1, k.b_AlarmAudioEnable.load() == 1,
            k.s_AlarmAudioPath.Get()};
}

RetrEdit LoadRetrPage() {
    const AppKernelObject& k = Kernel();
    RetrEdit edit;
    edit.remoteRecord = k.b_AlarmRecordEnable.load() == 1;
    edit.quality = k.dw_AlarmTriggerQuality.load();
    edit.resolution = k.dw_AlarmTriggerResolution.load();
    edit.connectionCheck = AddressFromNumber(k.dw_ConnectionCheckAddress.load());
    // A stored day of 2 means the time limit is off, and the page then shows OFF with close day 1.
    // Any other day turns the limit on with that day as it is: a stored 5 gives ON with close day
    // 5.
    const std::uint8_t day = k.b_TriggerCloseDay.load();
    edit.timeLimitOn = day != 2;
    edit.closeDay = day == 2 ? 1 : day;
    edit.closeHour = k.b_TriggerCloseHour.load();
    edit.closeMinute = k.b_TriggerCloseMinute.load();
    return edit;
}

std::uint16_t LoadRetrDuration() {
    return Block().Alarm().DurationSeconds();
}

FilePaths LoadFilePaths() {
    const AppKernelObject& k = Kernel();
    return {k.s_RecordPath.Get(), k.s_SnapshotPath.Get(), k.s_AlarmAudioPath.Get()};
}

std::string StoreChosenFolder(PathKind kind, const std::string& folder) {
    AppKernelObject& k = Kernel();
    switch (kind) {
        case PathKind::Record:
            k.s_RecordPath = folder;
            return folder;
        case PathKind::Snapshot:
            k.s_SnapshotPath = folder;
            return folder;
        case PathKind::Audio: {
            // The setting names the sound file: a bare folder would fail to load.
            std::string name = std::filesystem::path(k.s_AlarmAudioPath.Get()).filename();
            if (name.empty()) {
                name = "alarm.wav";
            }
            const std::string path = (std::filesystem::path(folder) / name).string();
            k.s_AlarmAudioPath = path;
            return path;
        }
    }
    // Reached only for a value outside the enum, in which case the folder is returned without
    // being stored.
    return folder;
}

ToolBoxInfo LoadToolBoxPage() {
    const AppKernelObject& k = Kernel();
    std::string version = k.s_FirmwareVersion.Get();
    // An empty firmware version is shown as Unknown.
    return {version.empty() ? "Unknown" : version, Block().MacAddressText(), k.s_UpgradePath.Get()};
}

void StoreFirmwarePath(const std::string& path) {
    Kernel().s_UpgradePath = path;
}

std::string UpgradeButtonCaption(bool uploading) {
    // The string holds both captions as whitespace-separated words, the idle caption first; if a
    // word is missing, the caption it would give is empty.
    std::istringstream words(resources::LoadString(msg::kUpgradeWords));
    std::string idle, running;
    words >> idle >> running;
    return uploading ? running : idle;
}

std::vector<protocol::OnlineUser> RefreshOnlineUsers() {
    // The query's result is not checked: on failure the record's table stays as it was and is
    // listed as it stands.
    protocol::QueryOnlineUsers();
    return CurrentOnlineUsers();
}

std::vector<protocol::OnlineUser> CurrentOnlineUsers() {
    return protocol::DecodeOnlineUsers(Kernel().ab_OnlineUsers);
}

bool RebootRecorder() {
    // The command is sent with an empty payload. The failure message is shown here, so callers
    // only need the bool.
    if (!protocol::SendSimpleCommand(protocol::CommandCode::kReboot, {})) {
        ShowMessage(msg::kRebootFailed);
        return false;
    }
    return true;
}

}  // namespace travik::config
