// Numbers of the texts of the configuration sheet, its pages and the picture
// adjustment dialog (6201..6299). Texts that read the same in every language
// ("FTP", "DNS", "VGA", "OK") are not in the table.
#pragma once

#include <cstdint>

namespace travik::msg::sheet {

inline constexpr std::uint32_t kTitle = 6201;

// Page titles ("FTP" and "R.E.T.R." read the same everywhere).
inline constexpr std::uint32_t kNetwork = 6202;
inline constexpr std::uint32_t kMail = 6203;
inline constexpr std::uint32_t kFilePath = 6204;
inline constexpr std::uint32_t kAccount = 6205;
inline constexpr std::uint32_t kToolBox = 6206;
inline constexpr std::uint32_t kPeripheral = 6207;
inline constexpr std::uint32_t kOnlineUser = 6208;
inline constexpr std::uint32_t kAlarm = 6209;

// Network page.
inline constexpr std::uint32_t kStaticIp = 6210;
inline constexpr std::uint32_t kServerIp = 6211;
inline constexpr std::uint32_t kGateway = 6212;
inline constexpr std::uint32_t kNetMask = 6213;
inline constexpr std::uint32_t kWebPort = 6214;

// Mail page and its address editor.
inline constexpr std::uint32_t kServer = 6215;
inline constexpr std::uint32_t kMailFrom = 6216;
inline constexpr std::uint32_t kAlarmAddresses = 6217;
inline constexpr std::uint32_t kVerify = 6218;
inline constexpr std::uint32_t kYes = 6219;
inline constexpr std::uint32_t kNo = 6220;
inline constexpr std::uint32_t kUser = 6221;
inline constexpr std::uint32_t kPassword = 6222;
inline constexpr std::uint32_t kAdd = 6223;
inline constexpr std::uint32_t kDelete = 6224;
inline constexpr std::uint32_t kEdit = 6225;
inline constexpr std::uint32_t kMailAccountEdit = 6226;
inline constexpr std::uint32_t kAddPrompt = 6227;
inline constexpr std::uint32_t kEditPrompt = 6228;

// FTP page.
inline constexpr std::uint32_t kUserName = 6229;
inline constexpr std::uint32_t kPort = 6230;
inline constexpr std::uint32_t kDirectory = 6231;

// Account page.
inline constexpr std::uint32_t kUserNameColumn = 6232;
inline constexpr std::uint32_t kUserLevelColumn = 6233;
inline constexpr std::uint32_t kLifeTimeColumn = 6234;
inline constexpr std::uint32_t kMaxUser = 6235;
inline constexpr std::uint32_t kAccountName = 6236;
inline constexpr std::uint32_t kLifeTime = 6237;
inline constexpr std::uint32_t kUserLevel = 6238;

// Peripheral page.
inline constexpr std::uint32_t kBaudRate = 6239;
inline constexpr std::uint32_t kModel = 6240;

// ToolBox page.
inline constexpr std::uint32_t kFirmwareVersion = 6241;
inline constexpr std::uint32_t kFirmwareFile = 6242;
inline constexpr std::uint32_t kFind = 6243;
inline constexpr std::uint32_t kTurboStep = 6244;
inline constexpr std::uint32_t kMacAddress = 6245;
inline constexpr std::uint32_t kFirmwareFilter = 6246;

// File Path page.
inline constexpr std::uint32_t kRecordPath = 6247;
inline constexpr std::uint32_t kSnapshotPath = 6248;
inline constexpr std::uint32_t kAudioPath = 6249;
inline constexpr std::uint32_t kModify = 6250;

// Alarm page.
inline constexpr std::uint32_t kAlarmTrigger = 6251;
inline constexpr std::uint32_t kEnable = 6252;
inline constexpr std::uint32_t kDisable = 6253;
inline constexpr std::uint32_t kAlarmMethod = 6254;
inline constexpr std::uint32_t kEmail = 6255;
inline constexpr std::uint32_t kImageResolution = 6256;
inline constexpr std::uint32_t kPostImages = 6257;
inline constexpr std::uint32_t kPics = 6258;
inline constexpr std::uint32_t kAlarmDuration = 6259;
inline constexpr std::uint32_t kAlarmRecord = 6260;
inline constexpr std::uint32_t kAlarmSound = 6261;
inline constexpr std::uint32_t kLoad = 6262;
inline constexpr std::uint32_t kAlarmRefresh = 6263;
inline constexpr std::uint32_t kWaveFilter = 6264;
inline constexpr std::uint32_t kSeconds = 6265;  // "%d sec"
inline constexpr std::uint32_t kMinutes = 6266;  // "%d min"

// R.E.T.R. page.
inline constexpr std::uint32_t kRemoteRecord = 6267;
inline constexpr std::uint32_t kQuality = 6268;
inline constexpr std::uint32_t kResolution = 6269;
inline constexpr std::uint32_t kConnectionCheck = 6270;
inline constexpr std::uint32_t kTimeLimit = 6271;
inline constexpr std::uint32_t kEveryDay = 6272;
inline constexpr std::uint32_t kOn = 6273;
inline constexpr std::uint32_t kOff = 6274;

// Online User page.
inline constexpr std::uint32_t kOnlineUsers = 6275;
inline constexpr std::uint32_t kInfoRefresh = 6276;
inline constexpr std::uint32_t kNameColumn = 6277;
inline constexpr std::uint32_t kAddressColumn = 6278;
inline constexpr std::uint32_t kLevelColumn = 6279;
inline constexpr std::uint32_t kChannelColumn = 6280;
inline constexpr std::uint32_t kResolutionColumn = 6281;
inline constexpr std::uint32_t kQualityColumn = 6282;

// Picture adjustment dialog.
inline constexpr std::uint32_t kPictureAdjustment = 6283;
inline constexpr std::uint32_t kBrightness = 6284;
inline constexpr std::uint32_t kContrast = 6285;
inline constexpr std::uint32_t kSaturation = 6286;
inline constexpr std::uint32_t kDefault = 6287;
inline constexpr std::uint32_t kCancel = 6288;

// What APPLY did.
inline constexpr std::uint32_t kSent = 6289;         // "Sent to the recorder: %s"
inline constexpr std::uint32_t kRefused = 6290;      // "Refused by the recorder: %s"
inline constexpr std::uint32_t kNotApplied = 6291;   // "Too long, not applied: %s"
inline constexpr std::uint32_t kRestarting = 6292;   // the reboot was sent
inline constexpr std::uint32_t kReconnectTo = 6293;  // "... connects to %s ..."
inline constexpr std::uint32_t kNothingChanged = 6294;
inline constexpr std::uint32_t kNetworkAddresses = 6295;  // section 2
inline constexpr std::uint32_t kDnsServer = 6296;         // section 4
inline constexpr std::uint32_t kWebPortSection = 6297;    // section 7

// A value the recorder holds that a list lacks: "%d (not in list)".
inline constexpr std::uint32_t kNotInList = 6298;
// A field longer than the recorder takes: "At most %d characters".
inline constexpr std::uint32_t kAtMost = 6299;

}  // namespace travik::msg::sheet
