// Numbers of TravikPlayer's texts in the string tables: the player speaks
// the language the viewer speaks, from the same tables.
#pragma once

#include <cstdint>

namespace travik::msg {

// Every number in this file lies in one unbroken run from 9001 to 9094, each used once. A line in
// a language file that starts with one of these numbers can replace the English text kept under
// the same number, so renumbering a constant pairs it with a different text in every language
// file.
inline constexpr std::uint32_t kPlayerKeysHint = 9001;
inline constexpr std::uint32_t kPlayerHighQuality = 9002;
inline constexpr std::uint32_t kPlayerMiddleQuality = 9003;
inline constexpr std::uint32_t kPlayerLowQuality = 9004;
inline constexpr std::uint32_t kPlayerQualityNumber = 9005;
inline constexpr std::uint32_t kPlayerOpenHint = 9006;
inline constexpr std::uint32_t kPlayerOpenTip = 9007;
inline constexpr std::uint32_t kPlayerPreviousFileTip = 9008;
inline constexpr std::uint32_t kPlayerStepBackTip = 9009;
inline constexpr std::uint32_t kPlayerReverseTip = 9010;
inline constexpr std::uint32_t kPlayerPlayTip = 9011;
inline constexpr std::uint32_t kPlayerStepForwardTip = 9012;
inline constexpr std::uint32_t kPlayerNextFileTip = 9013;
inline constexpr std::uint32_t kPlayerSpeedTip = 9014;
inline constexpr std::uint32_t kPlayerTimeOnPicture = 9015;
inline constexpr std::uint32_t kPlayerSnapshotTip = 9016;
inline constexpr std::uint32_t kPlayerSnapshot = 9017;
inline constexpr std::uint32_t kPlayerExportTip = 9018;
inline constexpr std::uint32_t kPlayerExportButton = 9019;
inline constexpr std::uint32_t kPlayerFilesTip = 9020;
inline constexpr std::uint32_t kPlayerFiles = 9021;
inline constexpr std::uint32_t kPlayerRecordFiles = 9022;
inline constexpr std::uint32_t kPlayerReading = 9023;
inline constexpr std::uint32_t kPlayerResolutionCode = 9024;
inline constexpr std::uint32_t kPlayerDetails = 9025;
inline constexpr std::uint32_t kPlayerPictureAt = 9026;
inline constexpr std::uint32_t kPlayerPictureCount = 9027;
inline constexpr std::uint32_t kPlayerUndecodable = 9028;
inline constexpr std::uint32_t kPlayerLastFile = 9029;
inline constexpr std::uint32_t kPlayerFirstFile = 9030;
inline constexpr std::uint32_t kPlayerSaved = 9031;
inline constexpr std::uint32_t kPlayerNotSaved = 9032;
inline constexpr std::uint32_t kPlayerOpenTitle = 9033;
inline constexpr std::uint32_t kPlayerOpenFilter = 9034;
inline constexpr std::uint32_t kPlayerSnapshotTitle = 9035;
inline constexpr std::uint32_t kPlayerSnapshotFilter = 9036;
inline constexpr std::uint32_t kPlayerSeconds = 9037;
// From here to 9077 the export texts continue the same run. They are looked up in the same table
// as the player's texts.
inline constexpr std::uint32_t kExportTitle = 9038;
inline constexpr std::uint32_t kExportHelp = 9039;
inline constexpr std::uint32_t kExportPictureOnShow = 9040;
inline constexpr std::uint32_t kExportFromHereTip = 9041;
inline constexpr std::uint32_t kExportToHereTip = 9042;
inline constexpr std::uint32_t kExportFrom = 9043;
inline constexpr std::uint32_t kExportTo = 9044;
inline constexpr std::uint32_t kExportContinueOne = 9045;
inline constexpr std::uint32_t kExportItsEnd = 9046;
inline constexpr std::uint32_t kExportContinueMany = 9047;
inline constexpr std::uint32_t kExportTheirEnd = 9048;
// Changing any of these numbers needs the same change in the compiled English table and in every
// language file, since all three are matched only by number.
inline constexpr std::uint32_t kExportMkv = 9049;
inline constexpr std::uint32_t kExportMp4 = 9050;
inline constexpr std::uint32_t kExportFormat = 9051;
inline constexpr std::uint32_t kExportMkvCaption = 9052;
inline constexpr std::uint32_t kExportMp4Caption = 9053;
inline constexpr std::uint32_t kExportNoH264 = 9054;
inline constexpr std::uint32_t kExportSaveAs = 9055;
inline constexpr std::uint32_t kExportBrowse = 9056;
inline constexpr std::uint32_t kExportButton = 9057;
inline constexpr std::uint32_t kExportClose = 9058;
inline constexpr std::uint32_t kExportPictureOf = 9059;
inline constexpr std::uint32_t kExportEndOfRecording = 9060;
inline constexpr std::uint32_t kExportSummary = 9061;
inline constexpr std::uint32_t kExportUnknown = 9062;
inline constexpr std::uint32_t kExportManifestNote = 9063;
// The two filters come in the opposite order to the format names above (MP4 first here); only
// their values pair each filter with its format.
inline constexpr std::uint32_t kExportMp4Filter = 9064;
inline constexpr std::uint32_t kExportMkvFilter = 9065;
inline constexpr std::uint32_t kExportChooseTitle = 9066;
inline constexpr std::uint32_t kExportChooseWhere = 9067;
inline constexpr std::uint32_t kExportReplaceTitle = 9068;
inline constexpr std::uint32_t kExportReplaceText = 9069;
inline constexpr std::uint32_t kExportReading = 9070;
inline constexpr std::uint32_t kExportWriting = 9071;
inline constexpr std::uint32_t kExportChecksums = 9072;
inline constexpr std::uint32_t kExportDone = 9073;
inline constexpr std::uint32_t kExportLeftOut = 9074;
inline constexpr std::uint32_t kExportCancelled = 9075;
inline constexpr std::uint32_t kExportCancel = 9076;
inline constexpr std::uint32_t kExportCancelling = 9077;
// The kList names break the kPlayer/kExport prefixes but continue the same run of numbers,
// 9078..9083.
inline constexpr std::uint32_t kListCut = 9078;
inline constexpr std::uint32_t kListFile = 9079;
inline constexpr std::uint32_t kListStart = 9080;
inline constexpr std::uint32_t kListEnd = 9081;
inline constexpr std::uint32_t kListPictures = 9082;
inline constexpr std::uint32_t kListNotRecordFile = 9083;
// kExportRangeName sits after the list texts at 9084 rather than beside the other export numbers,
// so the range 9038..9077 does not include it.
inline constexpr std::uint32_t kExportRangeName = 9084;
inline constexpr std::uint32_t kPlayerCutOff = 9085;
// kPlayerDamagedOnePlace and kPlayerDamagedPlaces are separate numbers, so each language chooses
// its own wording for one place and for several.
inline constexpr std::uint32_t kPlayerDamagedOnePlace = 9086;
inline constexpr std::uint32_t kPlayerDamagedPlaces = 9087;
inline constexpr std::uint32_t kPlayerNotClosed = 9088;
inline constexpr std::uint32_t kPlayerCannotPlay = 9089;
inline constexpr std::uint32_t kPlayerNoCompletePicture = 9090;
inline constexpr std::uint32_t kPlayerUnreadableRest = 9091;
inline constexpr std::uint32_t kPlayerCannotRead = 9092;
// This is the last number before kPlayerDigitGroup. A new text needs 9095 or later, because
// reusing a number from this run would give two constants the same text.
inline constexpr std::uint32_t kPlayerNotRecordFile = 9093;
// Between groups of three digits in large numbers ("13,104").
inline constexpr std::uint32_t kPlayerDigitGroup = 9094;

}  // namespace travik::msg
