// The configuration sheet's engine side: opening it, what each page shows
// when it opens (read from the configuration block and the client settings),
// the File Path and ToolBox pages' own actions, the online users, and
// REBOOT. APPLY is ApplyEdits (config/apply_edits.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/account_table.h"
#include "config/apply_edits.h"
#include "config/ftp_site_list.h"
#include "config/mail_address_list.h"
#include "protocol/online_users.h"

namespace travik::config {

// Reads the block and then the online users; 4029 and false when the block
// can't be read (the sheet then does not open).
bool OpenConfigSheet();

// Each page's values as they stand in the record's block when the page
// opens, as stored (also where a page's list lacks them).
NetworkEdit LoadNetworkPage();
MailEdit LoadMailPage();  // addresses: nothing (the list is MailAddressList)
MailAddressList LoadMailAddresses();
FtpEdit LoadFtpPage();
FtpSiteList LoadFtpSites();
AccountTable LoadAccountPage();
std::uint16_t LoadMaxUsers();
PeripheralEdit LoadPeripheralPage();
AlarmEdit LoadAlarmPage();  // twoChannelDevice from the device type
// The account page's DELETE for the user logged in now (4045, 4086, 4069).
std::uint32_t DeleteAccount(AccountTable& table, std::optional<std::size_t> row);
ClientAlarmEdit LoadClientAlarm();
RetrEdit LoadRetrPage();
std::uint16_t LoadRetrDuration();  // the alarm duration in seconds

// ---- File Path page --------------------------------------------------------

enum class PathKind { Record, Snapshot, Audio };

struct FilePaths {
    std::string record, snapshot, audio;
};
FilePaths LoadFilePaths();

// "Modify": the folder chosen in the folder browser becomes the record or
// snapshot folder. For the alarm sound the folder takes the sound file's
// name along ("alarm.wav" when none), as the setting names a file. Returns
// the value stored.
std::string StoreChosenFolder(PathKind kind, const std::string& folder);

// ---- ToolBox page ----------------------------------------------------------

struct ToolBoxInfo {
    std::string firmwareVersion;  // "Unknown" until a login told it
    std::string macAddress;       // "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x" from section 1
    std::string firmwarePath;     // the last chosen firmware file ("Upgrade Path")
};
ToolBoxInfo LoadToolBoxPage();
// "Find...": remembers the chosen file as "Upgrade Path".
void StoreFirmwarePath(const std::string& path);
// The upgrade button's caption: "Upgrade_Firmware" while idle, "Cancel" while
// uploading (the two words of string 1303).
std::string UpgradeButtonCaption(bool uploading);

// ---- Online User page ------------------------------------------------------

// "Info \nRefresh" (and the page opening): asks the recorder (4032 on
// failure, the table then unchanged) and lists the valid entries.
std::vector<protocol::OnlineUser> RefreshOnlineUsers();
// The entries the record holds now, without asking.
std::vector<protocol::OnlineUser> CurrentOnlineUsers();

// ---- REBOOT ----------------------------------------------------------------

// Command 8; 4058 and false on failure.
bool RebootRecorder();

}  // namespace travik::config
