// Numbers of the string-table texts the program uses by name.
#pragma once

#include <cstdint>

namespace travik::msg {

// Message boxes.
inline constexpr std::uint32_t kAccountMemoryNotEnough = 4001;
// The message-box numbers 4001..4098 are not consecutive (4002 is followed by 4003, but 4006 by
// 4008), so a neighbour's number must never be computed by adding one.
inline constexpr std::uint32_t kAddAccountFailed = 4002;
inline constexpr std::uint32_t kAddFtpSiteFailed = 4003;
inline constexpr std::uint32_t kApplySettingFailed = 4004;
inline constexpr std::uint32_t kApplySettingSucceeded = 4005;
inline constexpr std::uint32_t kBindFailed = 4006;
inline constexpr std::uint32_t kServerNotDetected = 4008;
inline constexpr std::uint32_t kControlFileUnavailable = 4009;
inline constexpr std::uint32_t kChangeChannelFailed = 4010;
inline constexpr std::uint32_t kChangeQualityFailed = 4011;
inline constexpr std::uint32_t kChangeSystemConfigFailed = 4012;
inline constexpr std::uint32_t kConnectError = 4014;
inline constexpr std::uint32_t kCreateRecordFileFailed = 4018;
inline constexpr std::uint32_t kCreateSnapshotFileFailed = 4019;
inline constexpr std::uint32_t kDataZeroSize = 4021;
inline constexpr std::uint32_t kEditAccountFailed = 4022;
inline constexpr std::uint32_t kEditFtpSiteFailed = 4023;
inline constexpr std::uint32_t kSetVideoQualityFailed = 4026;
inline constexpr std::uint32_t kFirmwareFormatWrong = 4028;
inline constexpr std::uint32_t kGetConfigError = 4029;
inline constexpr std::uint32_t kGetDeviceSettingFailed = 4030;
inline constexpr std::uint32_t kGetIndexItemFailed = 4031;
inline constexpr std::uint32_t kGetUserDatabaseError = 4032;
inline constexpr std::uint32_t kCannotConnectDevice = 4034;
inline constexpr std::uint32_t kCannotGetItemData = 4035;
inline constexpr std::uint32_t kCannotModifyNetworkSetting = 4036;
inline constexpr std::uint32_t kCannotSelectData = 4037;
inline constexpr std::uint32_t kLoginCommandFailed = 4039;
inline constexpr std::uint32_t kLoginError = 4040;
inline constexpr std::uint32_t kMaxEmailAccounts = 4041;
inline constexpr std::uint32_t kMaxUserEmpty = 4042;
inline constexpr std::uint32_t kMaxUserOutOfRange = 4043;
inline constexpr std::uint32_t kSelectListItem = 4044;
inline constexpr std::uint32_t kNothingToDelete = 4045;
inline constexpr std::uint32_t kNothingToEdit = 4046;
inline constexpr std::uint32_t kOpenFirmwareFileFailed = 4047;
inline constexpr std::uint32_t kWritingFlash = 4048;
inline constexpr std::uint32_t kPasswordWrong = 4049;
inline constexpr std::uint32_t kSelectItem = 4050;
inline constexpr std::uint32_t kInputServerCommand = 4051;
inline constexpr std::uint32_t kSelectSetting = 4052;
// The three port messages 4053..4055 sit together, but kPortNumberMissing is at 4090; each is a
// separate text with its own translation.
inline constexpr std::uint32_t kPortOutOfRangeTryAgain = 4053;
inline constexpr std::uint32_t kPortWrong = 4054;
inline constexpr std::uint32_t kPortEmpty = 4055;
inline constexpr std::uint32_t kReadDesktopPathError = 4056;
inline constexpr std::uint32_t kReadFirmwareFileFailed = 4057;
inline constexpr std::uint32_t kRebootFailed = 4058;
inline constexpr std::uint32_t kReceiveDataError = 4059;
inline constexpr std::uint32_t kResetDefaultFailed = 4061;
inline constexpr std::uint32_t kResetDefaultSucceeded = 4062;
inline constexpr std::uint32_t kSendCommandTimeout = 4064;
inline constexpr std::uint32_t kSendCommandFailed = 4065;
inline constexpr std::uint32_t kChangeResolutionFailed = 4066;
inline constexpr std::uint32_t kNetworkSettingUnchanged = 4067;
inline constexpr std::uint32_t kDiskSpaceLow = 4068;
inline constexpr std::uint32_t kCannotDeleteOwnAccount = 4069;
inline constexpr std::uint32_t kTooManyUsers = 4070;
inline constexpr std::uint32_t kUpgradeFirmwareError = 4077;
inline constexpr std::uint32_t kFirmwareVersionNotNewer = 4078;
inline constexpr std::uint32_t kUserOrAddressEmpty = 4079;
inline constexpr std::uint32_t kUserNameWrong = 4080;
inline constexpr std::uint32_t kUserOrPasswordWrong = 4081;
inline constexpr std::uint32_t kVersionError = 4082;
inline constexpr std::uint32_t kCommandNotSupported = 4084;
inline constexpr std::uint32_t kNotConnected = 4085;
inline constexpr std::uint32_t kSelectAccountToDelete = 4086;
inline constexpr std::uint32_t kSelectAccountToEdit = 4087;
inline constexpr std::uint32_t kSelectEmailToDelete = 4088;
inline constexpr std::uint32_t kSelectEmailToEdit = 4089;
inline constexpr std::uint32_t kPortNumberMissing = 4090;
inline constexpr std::uint32_t kDeviceProtocolNotFound = 4093;
inline constexpr std::uint32_t kOpenControlFileFailed = 4094;
inline constexpr std::uint32_t kPtzNumberInvalid = 4095;
inline constexpr std::uint32_t kLoadAlarmSoundFailed = 4096;
inline constexpr std::uint32_t kPtzBlockedByRetr = 4097;
// kStartPlayerFailed, 4098, is the highest message-box number in this block; the player's own
// texts begin far above it at 9001.
inline constexpr std::uint32_t kStartPlayerFailed = 4098;

// Two whitespace-separated words each: the captions of a two-state control.
inline constexpr std::uint32_t kRecordWords = 1047;   // "RECORD", "RECORDING"
// Each of these texts is split at whitespace into its two captions, which is why a caption's own
// words are joined by an underscore. "Upgrade Firmware Cancel" would give three words instead of
// two.
inline constexpr std::uint32_t kUpgradeWords = 1303;  // "Upgrade_Firmware", "Cancel"
// kSearchWords is also the title of the search dialog (see 6320 below), so its text serves both as
// a title and as a pair of captions.
inline constexpr std::uint32_t kSearchWords = 3028;   // "Search", "Stop_Search"

inline constexpr std::uint32_t kConnecting = 3029;

// Picture quality names (quality codes 1..3).
inline constexpr std::uint32_t kQualityHigh = 3006;
// The three ids are consecutive, in the order high, middle, low.
inline constexpr std::uint32_t kQualityMiddle = 3007;
inline constexpr std::uint32_t kQualityLow = 3008;

// Login dialog field labels.
inline constexpr std::uint32_t kLabelUserName = 3200;
inline constexpr std::uint32_t kLabelPassword = 3201;
// kLabelServerIp and kLabelWebPort are separate numbers from the sheet's kServerIp and kWebPort
// (6211, 6214), so the login dialog and the sheet can be translated differently.
inline constexpr std::uint32_t kLabelServerIp = 3202;
inline constexpr std::uint32_t kLabelWebPort = 3203;

// Login dialog button images, three per button (normal, mouse-over, held) in the order
// OK, Cancel, Search, Address book, Copy program, Play last record.
inline constexpr std::uint32_t kLoginButtonBitmapsFirst = 4200;
// 18 is six buttons times three images, so the range is 4200..4217. Button b's image s (both
// counted from 0) is 4200 + 3*b + s: Search, the third button, has its mouse-over image at 4200 +
// 6 + 1 = 4207.
inline constexpr std::uint32_t kLoginButtonBitmapCount = 18;

// Login dialog tool tips.
inline constexpr std::uint32_t kTipBackupProgram = 8401;
// 8401 and 8402 lie outside the caption numbers 8000..8002 and outside the main window's tool tips
// at 8200..8203, 8210, 8211 and 8311.
inline constexpr std::uint32_t kTipPlayLastRecord = 8402;

// Captions of the configuration sheet's own buttons (the same numbers as the controls).
inline constexpr std::uint32_t kCaptionExit = 8000;
// Each of these captions shares its number with its control. Renumbering a button's control
// without its caption, or the reverse, separates the button from its text.
inline constexpr std::uint32_t kCaptionApply = 8001;
inline constexpr std::uint32_t kCaptionReboot = 8002;

// The folder browser's title.
inline constexpr std::uint32_t kDestinationPath = 6200;
// The address book, search, copy and application information dialogs (6300..6399).
inline constexpr std::uint32_t kBookTitle = 6300;  // "IP Address Book"
// The address book uses 6300..6314; the search dialog's texts start again at 6320.
inline constexpr std::uint32_t kBookUser = 6301;
inline constexpr std::uint32_t kBookIpAddress = 6302;
inline constexpr std::uint32_t kBookComment = 6303;
inline constexpr std::uint32_t kBookPort = 6304;
inline constexpr std::uint32_t kCaptionAdd = 6305;
inline constexpr std::uint32_t kCaptionDelete = 6306;
inline constexpr std::uint32_t kCaptionSelect = 6307;
inline constexpr std::uint32_t kCaptionEdit = 6308;
inline constexpr std::uint32_t kCaptionOk = 6309;
inline constexpr std::uint32_t kCaptionCancel = 6310;
inline constexpr std::uint32_t kCaptionConfirm = 6311;
inline constexpr std::uint32_t kBookDamaged = 6312;     // %d: the record, from 1
inline constexpr std::uint32_t kBookCannotOpen = 6313;  // %s: the file
inline constexpr std::uint32_t kBookNotSaved = 6314;
// The search and IP set-up dialog; its title is kSearchWords.
inline constexpr std::uint32_t kSearchColumnIp = 6320;
inline constexpr std::uint32_t kSearchColumnMac = 6321;
inline constexpr std::uint32_t kSearchColumnPort = 6322;
inline constexpr std::uint32_t kSearchColumnDevice = 6323;
inline constexpr std::uint32_t kSearchColumnPreUsed = 6324;
inline constexpr std::uint32_t kSearchPrevious = 6325;
inline constexpr std::uint32_t kCaptionSearchAgain = 6326;
inline constexpr std::uint32_t kCaptionResetDefault = 6327;
inline constexpr std::uint32_t kLabelMacAddress = 6328;
inline constexpr std::uint32_t kLabelSubnetMask = 6329;
inline constexpr std::uint32_t kLabelGateway = 6330;
inline constexpr std::uint32_t kLabelDnsServer = 6331;
inline constexpr std::uint32_t kAuthorityTitle = 6332;  // "Confirm Authority"
// The "Copy Program" dialog; %s: the destination folder.
inline constexpr std::uint32_t kCopyTitle = 6340;
// Any %s these texts hold must stay in each translation. LoadFile compares the conversions with
// the English text and keeps the English text when they differ.
inline constexpr std::uint32_t kCopyRunning = 6341;
inline constexpr std::uint32_t kCopyDone = 6342;
inline constexpr std::uint32_t kCopyFailed = 6343;
inline constexpr std::uint32_t kCopyCancelled = 6344;
inline constexpr std::uint32_t kCopySameFolder = 6345;

// The alarm log and its list window.
inline constexpr std::uint32_t kAlarmLogFailed = 9300;
// The alarm log and tray texts run unbroken from 9300 to 9330, above the player's 9001..9094, so
// both sets share one table without overlap.
inline constexpr std::uint32_t kAlarmListTitle = 9301;
inline constexpr std::uint32_t kAlarmListDay = 9302;
inline constexpr std::uint32_t kAlarmListChannel = 9303;
inline constexpr std::uint32_t kAlarmListAll = 9304;
inline constexpr std::uint32_t kAlarmListTime = 9305;
inline constexpr std::uint32_t kAlarmListDetail = 9306;
inline constexpr std::uint32_t kAlarmListDuration = 9307;
inline constexpr std::uint32_t kAlarmListFile = 9308;
inline constexpr std::uint32_t kAlarmListPlay = 9309;
inline constexpr std::uint32_t kAlarmListClose = 9310;
// kAlarmListFileGone and kAlarmListCannotRead each take one %s, the file. A translation with no
// %s, or with a %d in its place, is replaced by the English text when the file is loaded.
inline constexpr std::uint32_t kAlarmListFileGone = 9311;  // %s: the file
inline constexpr std::uint32_t kAlarmListEmpty = 9312;
inline constexpr std::uint32_t kAlarmListCannotRead = 9313;  // %s: the file
inline constexpr std::uint32_t kAlarmListOpen = 9314;
inline constexpr std::uint32_t kAlarmListGone = 9315;
inline constexpr std::uint32_t kAlarmListMenu = 9316;
inline constexpr std::uint32_t kAlarmListNotRecorded = 9317;
inline constexpr std::uint32_t kAlarmListNothingToPlay = 9318;

// The desktop notification of an alarm and the tray.
inline constexpr std::uint32_t kNotifyTitle = 9319;       // %d: the channel
// Here %d comes before %s, and a translation cannot put the time first. LoadFile compares the
// conversions in order ("d,s," against "s,d,") and would fall back to English.
inline constexpr std::uint32_t kNotifyBody = 9320;        // %d: the alarm; %s: the time
inline constexpr std::uint32_t kNotifyShowViewer = 9321;  // the notification's action
inline constexpr std::uint32_t kTrayShow = 9322;
inline constexpr std::uint32_t kTraySnapshot = 9323;
inline constexpr std::uint32_t kTrayRecord = 9324;
inline constexpr std::uint32_t kTrayQuit = 9325;
inline constexpr std::uint32_t kTrayConnected = 9326;
inline constexpr std::uint32_t kTrayReconnecting = 9327;
inline constexpr std::uint32_t kTrayDisconnected = 9328;
// Both numbers are %d, alarm first. Swapping them in a translation still passes the placeholder
// check, since "d,d," matches itself, but it would show the channel where the alarm belongs.
inline constexpr std::uint32_t kTrayAlarm = 9329;  // %d: the alarm, %d: the channel
inline constexpr std::uint32_t kDesktopNotificationsMenu = 9330;

// Main window tool tips carry the number of their control: 1001, 1047, 1048, 1049,
// 1122..1124, 8200..8203, 8210, 8211, 8311; popup menu items that of their command:
// 32773, 32781, 32782.

}  // namespace travik::msg
