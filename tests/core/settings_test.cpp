/*
 * Tests for Setting.ini. EnsureSettingsFile creates the file with every key at its default, taking
 * values from an application profile only when it creates the file. LoadSettings reads the file
 * into g_Globals and the kernel object, filling in defaults, cutting numbers and texts to size,
 * and creating folders. SaveSettings writes the values back without the password. The fixture
 * points HOME at a temporary folder and unsets XDG_CONFIG_HOME, so the desktop default is always
 * HOME/Desktop.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/globals.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "support/fakes.h"
#include "support/process_state.h"

namespace travik {
namespace {

class SettingsTest : public test::KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        // Record Path and Snapshot Path default to this folder, and it exists only if something
        // creates it.
        desktop = home.path() + "/Desktop";
    }
    std::string Settings() { return test::ReadFile(SettingsFilePath()); }
    void WriteProfile(const std::string& text) {
        // The profile path is used without checking that it has a value. Its folder is created
        // because a fresh HOME has none.
        const auto path = *platform::ApplicationProfilePath();
        platform::MakeDirectories(std::filesystem::path(path).parent_path());
        test::WriteFile(path, text);
    }

    test::TempDir home;
    // Given back after each test.
    test::ScopedEnv homeVariable{"HOME", home.path()};
    const test::ScopedEnv configHome{"XDG_CONFIG_HOME", std::nullopt};
    std::string desktop;
};

// The expected file is exact: one section, keys in creation order, desktop defaults for the two
// paths, and the alarm sound inside the test's folder. No password key is written.
TEST_F(SettingsTest, FreshFileHoldsEveryKeyWithItsDefaultInCreationOrder) {
    ASSERT_TRUE(EnsureSettingsFile());
    const std::string expected =
        "[QXC519s]\n"
        "brightness=0\n"
        "contrast=96\n"
        "saturation=0\n"
        "Image Resolution=2\n"
        "Username=admin\n"
        "ServerIP=192.168.1.10\n"
        "ServerPort=80\n"
        "Sub Port Number=8888\n"
        "Server Name=192.168.1.10\n"
        "Image Width=320\n"
        "Image Height=240\n"
        "Zoom Ratio=100\n"
        "Frame Rate=30\n"
        "Target Bit Rate=400\n"
        "Peak Bit Rate=450\n"
        "Control Bit Rate Type=1\n"
        "Resolution Type=3\n"
        "Image Quility=1\n"
        "Selected Channel=1\n"
        "Channel 1 Device=0\n"
        "Channel 2 Device=0\n"
        "Last Connection MAC1=255\n"
        "Last Connection MAC2=255\n"
        "Alarm Trigger Record=1\n"
        "QXC519s Alarm trigger record=1\n"
        "Alarm Enable Button=3\n"
        "Alarm Trigger Quality=1\n"
        "Alarm Trigger Resolution=1\n"
        "Trigger Wav Path=0\n"
        "Trigger Wav Path LOWORD=0\n"
        "Trigger Close Time Hour=0\n"
        "Trigger Close Time Min=0\n"
        "Trigger Close Time date=1\n"
        "Record Path=" +
        desktop +
        "\n"
        "Snapshot Path=" +
        desktop +
        "\n"
        "Upgrade Path=UnKnown\n"
        "Alarm Audio New Path III=" +
        dir.path() +
        "alarm.wav\n"
        "Turbo Step=1\n";
    EXPECT_EQ(Settings(), expected);
    // With HOME set, creating the file shows no message.
    EXPECT_TRUE(messages.Shown().empty());
    // An existing file is left alone.
    ASSERT_TRUE(EnsureSettingsFile());
    EXPECT_EQ(Settings(), expected);
}

// The profile's values feed both the globals and the new Setting.ini. Missing profile keys keep
// their defaults.
TEST_F(SettingsTest, ApplicationProfileGivesTheValuesOnCreationOnly) {
    WriteProfile(
        "[QXC519s]\n"
        "contrast=50\n"
        "Username=operator\n"
        "ServerPort=8080\n"
        "Trigger Wav Path=16909060\n"
        "Record Path=/srv/records\n");
    ASSERT_TRUE(EnsureSettingsFile());
    EXPECT_EQ(g_Globals.contrast.load(), 50);
    EXPECT_EQ(g_Globals.userName.Get(), "operator");
    EXPECT_EQ(g_Globals.serverPort.load(), 8080);
    // Both keys land in the connection-check address; LOWORD (absent: 0) wins.
    EXPECT_EQ(kernel().dw_ConnectionCheckAddress.load(), 0u);
    const auto path = SettingsFilePath();
    // The file keeps the profile's Trigger Wav Path, even though the loaded address came from
    // LOWORD.
    EXPECT_EQ(platform::GetProfileInt(path, kSettingsSection, "Trigger Wav Path", -1), 16909060u);
    EXPECT_EQ(platform::GetProfileText(path, kSettingsSection, "Record Path", ""), "/srv/records");
    EXPECT_EQ(platform::GetProfileInt(path, kSettingsSection, "contrast", -1), 50u);
}

TEST_F(SettingsTest, UpgradePathMissingGivesDesktopEmptyGivesUnknown) {
    // The two paths treat "empty" and "missing" differently. An empty Record Path becomes the
    // desktop, and a missing Upgrade Path becomes the desktop too, but an empty Upgrade Path gives
    // "UnKnown".
    test::WriteFile(SettingsFilePath(), "[QXC519s]\nRecord Path=\n");
    LoadSettings();
    EXPECT_EQ(kernel().s_UpgradePath.Get(), desktop);
    EXPECT_EQ(kernel().s_RecordPath.Get(), desktop);  // empty becomes the desktop
    test::WriteFile(SettingsFilePath(), "[QXC519s]\nUpgrade Path=\n");
    LoadSettings();
    EXPECT_EQ(kernel().s_UpgradePath.Get(), "UnKnown");
}

TEST_F(SettingsTest, LoadTakesValuesCutsTextsAndCreatesFolders) {
    const std::string records = dir.path() + "rec/deep";
    // Bad values on purpose: a port with no digits, a zoom above 16 bits, a 300-character user
    // name, and a record folder that does not exist yet.
    test::WriteFile(SettingsFilePath(),
                    "[QXC519s]\n"
                    "ServerPort=abc\n"    // no digits: 0
                    "Zoom Ratio=70000\n"  // cut to 16 bits
                    "Selected Channel=2\n"
                    "Alarm Trigger Record=0\n"
                    "Trigger Wav Path LOWORD=3232235777\n"
                    "Username=" +
                        std::string(300, 'u') +
                        "\n"
                        "Record Path=" +
                        records + "\n");
    LoadSettings();
    EXPECT_EQ(g_Globals.serverPort.load(), 0);
    // 70000 keeps only its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(kernel().w_ZoomRatio.load(), static_cast<std::uint16_t>(70000));
    EXPECT_EQ(kernel().b_SelectedChannel.load(), 2);
    EXPECT_EQ(kernel().b_AlarmRecordEnable.load(), 0);
    EXPECT_EQ(kernel().b_AlarmAudioEnable.load(), 0);  // the working copy follows
    EXPECT_EQ(kernel().dw_ConnectionCheckAddress.load(), 3232235777u);
    // Texts are cut to 255 characters.
    EXPECT_EQ(g_Globals.userName.Get(), std::string(255, 'u'));
    EXPECT_EQ(g_Globals.contrast.load(), 96);  // missing key: default
    EXPECT_TRUE(std::filesystem::is_directory(records));
    // Snapshot Path is missing from the file, so it falls back to the desktop, and that folder is
    // created as well.
    EXPECT_TRUE(std::filesystem::is_directory(desktop));  // the snapshot folder
}

TEST_F(SettingsTest, SaveRoundTripsAndNeverWritesThePassword) {
    ASSERT_TRUE(EnsureSettingsFile());
    LoadSettings();
    g_Globals.password = "s3cret-word";
    g_Globals.userName = "viewer";
    kernel().dw_ConnectionCheckAddress = 0xC0A80101u;  // 192.168.1.1
    kernel().b_TriggerCloseDay = 9;
    kernel().b_TurboStep = 7;
    // The password was set just before saving, so its absence proves it is left out.
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(Settings().find("s3cret-word"), std::string::npos);

    // ResetGlobals clears g_Globals only. The kernel fields are put back by hand so that the
    // values checked below can only have come from the file.
    ResetGlobals();
    kernel().dw_ConnectionCheckAddress = 0;
    kernel().b_TriggerCloseDay = 1;
    kernel().b_TurboStep = 1;
    LoadSettings();
    EXPECT_EQ(g_Globals.userName.Get(), "viewer");
    EXPECT_EQ(kernel().dw_ConnectionCheckAddress.load(), 0xC0A80101u);
    EXPECT_EQ(kernel().b_TriggerCloseDay.load(), 9);
    EXPECT_EQ(kernel().b_TurboStep.load(), 7) << "the turbo step of the last run";
}

TEST_F(SettingsTest, NoHomeShowsTheDesktopMessageAndGoesOn) {
    // Without HOME there is no desktop, yet the file is still created. Message 4056 is shown once
    // and Record Path stays empty.
    homeVariable.Set(std::nullopt);
    ASSERT_TRUE(EnsureSettingsFile());
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4056});
    LoadSettings();
    EXPECT_EQ(kernel().s_RecordPath.Get(), "");
}

TEST_F(SettingsTest, UnwritableFolderFailsStartUp) {
    // A module folder under /proc cannot be written, so creating the file fails and start-up must
    // stop.
    kernel().s_ModuleDirectory = "/proc/travik-no-such-folder/";
    EXPECT_FALSE(EnsureSettingsFile());
}

}  // namespace
}  // namespace travik
