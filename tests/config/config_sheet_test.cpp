/*
 * Checks the configuration sheet's load and store helpers against shared kernel state: folder
 * choices on the file path page, the tool box page's version, MAC and captions, pages opened from
 * the raw system config block, and the account deletion rule. Each test first writes kernel fields
 * or the block through protocol::ConfigBlock, then reads them back through the page loaders. The
 * loaders and the block accessors must therefore agree on the block's layout.
 */
#include "config/config_sheet.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "protocol/config_fields.h"
#include "support/fakes.h"

namespace travik::config {
namespace {

class ConfigSheetTest : public test::KernelTest {};

TEST_F(ConfigSheetTest, FilePathModifyKeepsTheSoundFileName) {
    kernel().s_AlarmAudioPath = "/opt/travik/siren.wav";
    EXPECT_EQ(StoreChosenFolder(PathKind::Record, "/data/rec"), "/data/rec");
    EXPECT_EQ(StoreChosenFolder(PathKind::Snapshot, "/data/snap"), "/data/snap");
    // The setting names a file: the folder takes the file's name along.
    EXPECT_EQ(StoreChosenFolder(PathKind::Audio, "/data/sounds"), "/data/sounds/siren.wav");
    const FilePaths paths = LoadFilePaths();
    EXPECT_EQ(paths.record, "/data/rec");
    EXPECT_EQ(paths.snapshot, "/data/snap");
    EXPECT_EQ(paths.audio, "/data/sounds/siren.wav");
    // With no sound file set, the name alarm.wav is used instead, so /s becomes /s/alarm.wav.
    kernel().s_AlarmAudioPath = "";
    EXPECT_EQ(StoreChosenFolder(PathKind::Audio, "/s"), "/s/alarm.wav");
}

TEST_F(ConfigSheetTest, ToolBoxShowsVersionMacAndCaptions) {
    // Before any version is set, the page shows Unknown.
    EXPECT_EQ(LoadToolBoxPage().firmwareVersion, "Unknown");
    kernel().s_FirmwareVersion = "1.0.4.2";
    auto& block = kernel().ab_SystemConfig;
    const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // The six MAC bytes sit from offset 2 of the block. They come back as lowercase hex pairs
    // joined by colons.
    std::copy(std::begin(mac), std::end(mac), block.begin() + 2);
    StoreFirmwarePath("/tmp/fw.bin");
    const ToolBoxInfo info = LoadToolBoxPage();
    EXPECT_EQ(info.firmwareVersion, "1.0.4.2");
    EXPECT_EQ(info.macAddress, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(info.firmwarePath, "/tmp/fw.bin");
    EXPECT_EQ(UpgradeButtonCaption(false), "Upgrade_Firmware");
    EXPECT_EQ(UpgradeButtonCaption(true), "Cancel");
}

TEST_F(ConfigSheetTest, PagesOpenOnTheBlockAndTheClientSettings) {
    // b writes straight into the kernel's block, so the loaders below see these values.
    protocol::ConfigBlock b(kernel().ab_SystemConfig);
    b.Alarm().SetDurationSeconds(1800);
    b.Alarm().SetPostAlarmPictures(4);
    b.Peripherals().SetBaudRate(0, 57600);
    b.Peripherals().SetBaudRate(1, 1234);  // not in the list: kept as it is
    kernel().b_DeviceType = '2';
    kernel().b_TriggerCloseDay = 2;
    // Stored as one number, the check address reads back most significant byte first: 0x0A000001
    // gives 10.0.0.1.
    kernel().dw_ConnectionCheckAddress = 0x0A000001;

    const AlarmEdit alarm = LoadAlarmPage();
    EXPECT_EQ(alarm.durationSeconds, 1800);
    EXPECT_EQ(alarm.postPictures, 4);
    // Device type '2' sets the two-channel flag.
    EXPECT_TRUE(alarm.twoChannelDevice);
    EXPECT_EQ(LoadPeripheralPage().baudRate, (std::array<std::uint32_t, 2>{57600, 1234}));
    // The R.E.T.R. duration is read from the same alarm duration field.
    EXPECT_EQ(LoadRetrDuration(), 1800);
    const RetrEdit retr = LoadRetrPage();
    EXPECT_FALSE(retr.timeLimitOn);
    EXPECT_EQ(retr.connectionCheck, (protocol::Ipv4Address{10, 0, 0, 1}));

    // Opened and applied unchanged, the pages mark nothing.
    ConfigEdits e;
    e.alarm = alarm;
    e.peripherals = LoadPeripheralPage();
    e.mail = LoadMailPage();
    e.ftp = LoadFtpPage();
    e.network = LoadNetworkPage();
    e.accounts = AccountsEdit{LoadAccountPage().ToEntries(), LoadMaxUsers()};
    const auto plan = PrepareApply(kernel().ab_SystemConfig, e, "1.0.4.1");
    // The unknown rate stays; accounts are rewritten whole.
    EXPECT_EQ(plan.sections, (std::vector<int>{3}));
    EXPECT_EQ(b.Peripherals().BaudRate(1), 1234u);
    // Nothing here asks for a reboot.
    EXPECT_FALSE(plan.reboot);
}

TEST_F(ConfigSheetTest, TheLoggedInAccountCannotBeDeleted) {
    protocol::ConfigBlock b(kernel().ab_SystemConfig);
    b.Accounts().SetUserName(0, "admin");
    b.Accounts().SetUserName(1, "op");
    g_Globals.userName = "op";
    auto table = LoadAccountPage();
    // Row 1 is the logged-in op, so deleting it is refused with 4069, while admin in row 0 may go.
    EXPECT_EQ(DeleteAccount(table, 1), 4069u);
    EXPECT_EQ(DeleteAccount(table, 0), 0u);
}

}  // namespace
}  // namespace travik::config
