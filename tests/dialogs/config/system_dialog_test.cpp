// The configuration sheet through its real pages against recorder-sim: what
// APPLY sends and in which order, the field rules and their messages, the
// list rules of the mail and account pages, the pages per device type, REBOOT,
// and no sheet when the configuration can't be read.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <thread>

#include "control_commands.h"
#include "dialogs/config/file_path_page.h"
#include "dialogs/config/ip_address_edit.h"
#include "dialogs/config/mail_account_edit_dialog.h"
#include "dialogs/config/sheet_fixture.h"
#include "protocol/config_fields.h"

namespace travik::dialogs::config {
namespace {

using P = travik::config::ConfigPage;
using test::WaitUntil;

// Reads the text at offset 1040 of the block. It stops at the first NUL or after 32 bytes,
// whichever comes first, so a full 32-byte field with no terminator still yields 32 characters.
std::string FtpDirectoryOf(const std::array<std::uint8_t, 1360>& block) {
    const auto* text = reinterpret_cast<const char*>(block.data() + 1040);
    return std::string(text, ::strnlen(text, 32));
}

// Walks 10 slots of 16 bytes starting at offset 56 (slot 3 starts at 56 + 48 = 104). Slots whose
// first byte is NUL are skipped, so the result keeps slot order but not slot positions.
std::vector<std::string> AccountNamesOf(const std::array<std::uint8_t, 1360>& block) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 10; ++i) {
        const auto* text = reinterpret_cast<const char*>(block.data() + 56 + 16 * i);
        if (text[0] != '\0') {
            names.emplace_back(text, ::strnlen(text, 16));
        }
    }
    return names;
}

TEST_F(SheetTest, ApplyWithNothingChangedSendsNothing) {
    StartRecorder();
    OpenSheet();
    // Every page offered for device type '2' is opened and loaded first; opening a page alone must
    // not count as a change.
    for (const P page : travik::config::PagesFor('2')) {
        ASSERT_TRUE(GoTo(page));
    }
    ClickSheetButton(MySystemDialog::kIdApply);
    EXPECT_TRUE(SectionsWritten().empty());
    EXPECT_EQ(recorder->rebootCount(), 0u);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0], "Nothing was changed on the recorder.");
    EXPECT_FALSE(summaryTrouble);
    // Even with nothing to send, APPLY accepts the sheet.
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(SheetTest, ApplySendsTheChangedSectionsInOrderThenRestartsTheRecorder) {
    StartRecorder();
    OpenSheet();
    // The new port differs from whichever free port the recorder got: 65000, or 65001 when the
    // recorder already listens on 65000.
    const std::uint16_t newPort = recorder->commandPort() == 65000 ? 65001 : 65000;
    // One change on every page, visited in an order unlike the sending order.
    ASSERT_TRUE(GoTo(P::Peripheral));
    Field<QSpinBox>(P::Peripheral, "id1")->setValue(7);
    ASSERT_TRUE(GoTo(P::Alarm));
    Field<QComboBox>(P::Alarm, "duration")->setCurrentIndex(3);  // 30 s
    ASSERT_TRUE(GoTo(P::Account));
    Field(P::Account, "maxUsers")->setText("4");
    ASSERT_TRUE(GoTo(P::Ftp));
    Field(P::Ftp, "user")->setText("camera");
    ASSERT_TRUE(GoTo(P::Mail));
    Field(P::Mail, "user")->setText("alarms");
    ASSERT_TRUE(GoTo(P::Network));
    Field<CIpAddressEdit>(P::Network, "dns")->SetAddress({127, 0, 0, 53});
    Field(P::Network, "webPort")->setText(QString::number(newPort));

    ClickSheetButton(MySystemDialog::kIdApply);
    // The order is the sheet's own, not the order the pages were visited. Read against the summary
    // below, the eight sections pair with its eight names in turn; 2, 4 and 7 come from the
    // Network page's two edits, and 12 comes from Peripheral.
    EXPECT_EQ(SectionsWritten(), (std::vector<int>{2, 4, 5, 6, 3, 7, 14, 12}));
    // The restart follows APPLY rather than happening inside it, so the test polls for it.
    EXPECT_TRUE(WaitUntil([&] { return recorder->rebootCount() == 1; }));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // The port used for the next connection becomes the new web port, matching the address the
    // summary announces.
    EXPECT_EQ(g_wPortNumber.load(), newPort);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].toStdString(),
              "Sent to the recorder: Network addresses, DNS server, Mail, FTP, Account, Web port, "
              "Alarm, Peripheral\n"
              "The recorder restarts now.\n"
              "After the restart the program connects to 127.0.0.1:" +
                  std::to_string(newPort) + ".");

    // Two bytes are spot-checked in the stored block: 1338 must hold the ID typed on the
    // Peripheral page, and 1354 the value of duration entry 3.
    const auto block = recorder->configBlock();
    EXPECT_EQ(block[1338], 7) << "channel 1 device ID";
    EXPECT_EQ(block[1354], 30) << "alarm duration";
}

// Reads `width` bytes little-endian. For example, bytes 0xB0 0x04 0x00 0x00 at 1344 give 0x04B0 =
// 1200.
std::uint32_t ValueAt(const std::array<std::uint8_t, 1360>& block, std::size_t offset,
                      std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= std::uint32_t{block[offset + i]} << (8 * i);
    }
    return value;
}

// Values the recorder holds that the pages' lists and buttons lack (left by
// another client or the recorder's own menu). Opening the pages and APPLY
// with nothing changed writes nothing; a page shows such a value as it is,
// and the user's own pick replaces it.
struct StoredValueCase {
    const char* what;
    std::uint8_t deviceType;
    // These are where the control command writes `stored`, and where `picked` must land after the
    // user's choice.
    std::size_t offset, width;
    std::uint32_t stored;
    P page;
    const char* control;  // a list (its first entry is picked) or a button to click
    const char* shown;    // the list's current text; "" for buttons: none checked
    // This is what the block must hold at `offset` once the control is picked or clicked.
    std::uint32_t picked;
    // This is the only section APPLY may write after the user's pick.
    int section;
};

TEST_F(SheetTest, StoredValuesOutsideThePageListsAreKeptUntilTheUserPicksAnother) {
    const StoredValueCase cases[] = {
        {"channel-1 baud rate", '2', 1344, 4, 1200, P::Peripheral, "baud1", "1200 (not in list)",
         2400, 12},
        {"channel-2 baud rate", '2', 1348, 4, 0, P::Peripheral, "baud2", "0 (not in list)", 2400,
         12},
        {"alarm duration", '2', 1354, 2, 10, P::Alarm, "duration", "10 (not in list)", 5, 14},
        {"R.E.T.R. alarm duration", 0x84, 1354, 2, 10, P::Retr, "duration", "10 (not in list)", 5,
         14},
        {"post-alarm pictures, one-channel device", 'A', 1356, 1, 3, P::Alarm, "postImages", "3", 1,
         14},
        {"post-alarm pictures 0", '2', 1356, 1, 0, P::Alarm, "postImages", "0 (not in list)", 1,
         14},
        {"post-alarm pictures 12", '2', 1356, 1, 12, P::Alarm, "postImages", "12 (not in list)", 1,
         14},
        {"picture size 0", '2', 1359, 1, 0, P::Alarm, "size2", "", 1, 14},
        {"picture size 4", 'A', 1359, 1, 4, P::Alarm, "size0", "", 3, 14},
        {"trigger 2", '2', 1358, 1, 2, P::Alarm, "triggerOff", "", 0, 14},
        {"record method 3", '2', 1357, 1, 3, P::Alarm, "ftp", "", 1, 14},
        {"channel-2 model", '2', 1342, 2, 99, P::Peripheral, "model2", "99 (not in list)", 0, 12},
    };
    for (const StoredValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own recorder of its device type, because the pages and their lists
        // differ by type.
        StartRecorder(RecorderOptions(c.deviceType));
        // The sheet builds its pages from the kernel's device type, which is why it is set to
        // match the recorder.
        kernel().b_DeviceType = c.deviceType;
        // This forms, for example, "config 1344 4 1200" for the first case.
        const std::string command = "config " + std::to_string(c.offset) + " " +
                                    std::to_string(c.width) + " " + std::to_string(c.stored);
        ASSERT_TRUE(sim::ExecuteControlCommand(*recorder, command).ok);
        const auto before = recorder->configBlock();
        // Confirms the simulator stored the value little-endian before any page reads it.
        ASSERT_EQ(ValueAt(before, c.offset, c.width), c.stored);

        OpenSheet();
        // Every page is opened first, so loading any of them cannot count as a change in the APPLY
        // below.
        for (const P page : travik::config::PagesFor(c.deviceType)) {
            ASSERT_TRUE(GoTo(page));
        }
        ASSERT_TRUE(GoTo(c.page));
        QWidget* control = sheet->Page(c.page)->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        auto* list = qobject_cast<QComboBox*>(control);
        if (list != nullptr) {
            EXPECT_EQ(list->currentText().toStdString(), c.shown);
        } else {
            // None of the control's own group is checked.
            const QString control = QString::fromLatin1(c.control);
            // Size and trigger buttons share a name prefix. The record-method buttons do not, so
            // an empty group stands for the "email" and "ftp" pair.
            const QString group = control.startsWith("size")      ? QStringLiteral("size")
                                  : control.startsWith("trigger") ? QStringLiteral("trigger")
                                                                  : QString();
            for (auto* button : sheet->Page(c.page)->findChildren<QAbstractButton*>()) {
                const QString name = button->objectName();
                const bool inGroup =
                    group.isEmpty() ? (name == "email" || name == "ftp") : name.startsWith(group);
                if (inGroup) {
                    EXPECT_FALSE(button->isChecked()) << name.toStdString();
                }
            }
        }
        ClickSheetButton(MySystemDialog::kIdApply);
        EXPECT_TRUE(SectionsWritten().empty());
        // The whole block must match byte for byte, not just the tested field.
        EXPECT_EQ(recorder->configBlock(), before);
        ASSERT_EQ(summaries.size(), 1u);
        EXPECT_EQ(summaries[0], "Nothing was changed on the recorder.");

        // The user's pick goes, and nothing else of the section changes.
        OpenSheet();
        ASSERT_TRUE(GoTo(c.page));
        control = sheet->Page(c.page)->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        if (auto* pickList = qobject_cast<QComboBox*>(control)) {
            // The first entry is picked; the value it stands for is the case's `picked`.
            pickList->setCurrentIndex(0);
        } else {
            // Clicking a button checks it, which is the user's pick here.
            QTest::mouseClick(static_cast<QAbstractButton*>(control), Qt::LeftButton);
        }
        ClickSheetButton(MySystemDialog::kIdApply);
        EXPECT_EQ(SectionsWritten(), std::vector<int>{c.section});
        // Only the `width` bytes at `offset` change, little-endian. For example, 2400 = 0x0960 at
        // 1344 becomes 0x60 0x09 0x00 0x00.
        auto expected = before;
        for (std::size_t i = 0; i < c.width; ++i) {
            expected[c.offset + i] = static_cast<std::uint8_t>(c.picked >> (8 * i));
        }
        EXPECT_EQ(recorder->configBlock(), expected);

        // Teardown happens per case because the next case starts a new recorder. The sheet goes
        // first, then the recorder, as in TearDown. Summaries are cleared because each case
        // expects exactly one.
        sheet.reset();
        recorder->Stop();
        recorder.reset();
        summaries.clear();
    }
}

// "Modify" on the File Path page stores the sound's folder at once; an APPLY
// afterwards leaves it, though the Alarm page (opened before) still shows the
// old path. A file chosen on the Alarm page after that goes with APPLY.
TEST_F(SheetTest, TheAlarmSoundPathTheUserChangedLastWins) {
    // The path is set before the sheet opens, so the Alarm page loads the old path.
    kernel().s_AlarmAudioPath = "/old/place/siren.wav";
    StartRecorder();
    OpenSheet();
    ASSERT_TRUE(GoTo(P::Alarm));
    EXPECT_EQ(Field(P::Alarm, "soundPath")->text(), "/old/place/siren.wav");
    ASSERT_TRUE(GoTo(P::FilePath));
    auto* files = static_cast<RecordPage*>(sheet->Page(P::FilePath));
    // The chooser returns a fixed folder without showing any folder dialog.
    files->SetFolderChooser(
        [](QWidget*, const std::string&) { return std::optional<std::string>("/new/place"); });
    Click(P::FilePath, "audioModify");
    // Modify replaces only the folder and keeps the file name; it takes effect before any APPLY.
    EXPECT_EQ(kernel().s_AlarmAudioPath.Get(), "/new/place/siren.wav");
    ClickSheetButton(MySystemDialog::kIdApply);
    // The Alarm page's stale text does not overwrite the newer path on APPLY.
    EXPECT_EQ(kernel().s_AlarmAudioPath.Get(), "/new/place/siren.wav");
}

struct PortCase {
    P page;
    const char* typed;
    const char* shown;
    // A value of 0 means no message is expected.
    std::uint32_t message;
};

TEST_F(SheetTest, PortFieldsAreDigitsInRangeAndNeverLeftEmpty) {
    StartRecorder();
    OpenSheet();
    // The cases show out-of-range values such as 0, 65536 and 70000 giving 4054 and a fallback to
    // 80 (web) or 21 (FTP), not the 443 set before. Non-digits are dropped silently, so "8a0"
    // becomes "80" and "2x1" becomes "21".
    const PortCase cases[] = {
        {P::Network, "0", "80", 4054},     {P::Network, "8a0", "80", 0},
        {P::Network, "70000", "80", 4054}, {P::Network, "8080", "8080", 0},
        {P::Ftp, "0", "21", 4054},         {P::Ftp, "2x1", "21", 0},
        {P::Ftp, "65536", "21", 4054},     {P::Ftp, "2121", "2121", 0},
    };
    for (const PortCase& c : cases) {
        ASSERT_TRUE(GoTo(c.page));
        const char* name = c.page == P::Network ? "webPort" : "port";
        QLineEdit* port = Field(c.page, name);
        // Each case starts from the same valid value.
        port->setText("443");
        const auto before = messages.Shown().size();
        port->setText(c.typed);
        EXPECT_EQ(port->text().toStdString(), c.shown) << c.typed;
        const auto shown = messages.Shown();
        // Exactly one new message is allowed when one is expected, and none otherwise.
        ASSERT_EQ(shown.size(), before + (c.message ? 1 : 0)) << c.typed;
        if (c.message) {
            EXPECT_EQ(shown.back(), c.message) << c.typed;
        }
    }
    // Empty: 4090, and the page stays, for another page and for APPLY alike.
    for (const P page : {P::Network, P::Ftp}) {
        ASSERT_TRUE(GoTo(page));
        Field(page, page == P::Network ? "webPort" : "port")->clear();
        // Leaving the page with the field empty is refused, and the sheet stays on that page.
        EXPECT_FALSE(GoTo(P::Account));
        EXPECT_EQ(messages.Shown().back(), 4090u);
        EXPECT_EQ(sheet->tabs()->currentWidget(), sheet->Page(page));
        ClickSheetButton(MySystemDialog::kIdApply);
        EXPECT_EQ(messages.Shown().back(), 4090u);
        EXPECT_TRUE(sheet->isVisible());
        // The field is made valid again so the next page's round and the final check are not
        // blocked.
        Field(page, page == P::Network ? "webPort" : "port")->setText("8080");
    }
    // None of the rejected edits reached the recorder.
    EXPECT_TRUE(SectionsWritten().empty());
}

TEST_F(SheetTest, MaxUserIsOneToFiveAndNeverLeftEmpty) {
    StartRecorder();
    OpenSheet();
    ASSERT_TRUE(GoTo(P::Account));
    QLineEdit* maxUsers = Field(P::Account, "maxUsers");
    EXPECT_EQ(maxUsers->text(), "5");
    const struct {
        const char* typed;
        const char* shown;
        bool message;
    } cases[] = {{"6", "5", true}, {"0", "3", true}, {"2", "2", false}, {"x4", "4", false}};
    for (const auto& c : cases) {
        const auto before = messages.Shown().size();
        maxUsers->setText(c.typed);
        EXPECT_EQ(maxUsers->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(messages.Shown().size(), before + (c.message ? 1 : 0)) << c.typed;
        if (c.message) {
            EXPECT_EQ(messages.Shown().back(), 4043u) << c.typed;
        }
    }
    maxUsers->clear();
    // An empty field blocks leaving the page, with a message of its own.
    EXPECT_FALSE(GoTo(P::Mail));
    EXPECT_EQ(messages.Shown().back(), 4042u);
}

TEST_F(SheetTest, AnFtpDirectoryOf32CharactersIsNotAppliedAndTheSheetSaysSo) {
    StartRecorder();
    // Both rounds use the same recorder, so the second round starts from the 31-character
    // directory the first one wrote.
    for (const std::size_t length : {31u, 32u}) {
        OpenSheet();
        summaries.clear();
        ASSERT_TRUE(GoTo(P::Ftp));
        QLineEdit* directory = Field(P::Ftp, "directory");
        const std::string typed(length, 'd');
        directory->setText(QString::fromStdString(typed));
        // The field never cuts the text; it only marks it as too long.
        EXPECT_EQ(directory->text().size(), static_cast<int>(length)) << "never cut";
        EXPECT_EQ(directory->property("tooLong").toBool(), length > 31);
        const auto sectionsBefore = SectionsWritten().size();
        ClickSheetButton(MySystemDialog::kIdApply);
        ASSERT_EQ(summaries.size(), 1u);
        if (length == 31) {
            EXPECT_EQ(SectionsWritten().size(), sectionsBefore + 1);
            EXPECT_EQ(FtpDirectoryOf(recorder->configBlock()), typed);
        } else {
            EXPECT_EQ(SectionsWritten().size(), sectionsBefore) << "nothing else changed";
            // The block still holds the first round's 31 characters, and no section was written.
            EXPECT_EQ(FtpDirectoryOf(recorder->configBlock()), std::string(31, 'd'));
            EXPECT_TRUE(summaryTrouble);
            EXPECT_EQ(summaries[0], "Too long for the recorder, not applied: FTP - Directory");
        }
    }
}

TEST_F(SheetTest, AccountRules) {
    StartRecorder();
    OpenSheet();
    ASSERT_TRUE(GoTo(P::Account));
    auto* list = Field<QTreeWidget>(P::Account, "accounts");
    // The two accounts come from RecorderOptions: admin with level 0 shows as SUPERVISOR, and
    // guest with level 600 shows as GUEST.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "SUPERVISOR");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "GUEST");

    // With nothing selected, delete and edit each show their own message.
    Click(P::Account, "delete");
    EXPECT_EQ(messages.Shown().back(), 4086u);
    Click(P::Account, "edit");
    EXPECT_EQ(messages.Shown().back(), 4087u);
    // The logged-in account cannot be deleted.
    list->topLevelItem(0)->setSelected(true);  // "admin": the user logged in
    Click(P::Account, "delete");
    EXPECT_EQ(messages.Shown().back(), 4069u);

    // This fills the account editor and presses ok. After a refusal the editor stays open, so the
    // caller presses "exit".
    auto add = [&](const QString& name, const QString& password) {
        Click(P::Account, "add");
        Field(P::Account, "name")->setText(name);
        Field(P::Account, "password")->setText(password);
        Field<QComboBox>(P::Account, "level")->setCurrentIndex(2);     // NORMAL USER
        Field<QComboBox>(P::Account, "lifeTime")->setCurrentIndex(3);  // 1 HOUR
        Click(P::Account, "ok");
    };
    // An empty password is refused.
    add("nopass", "");
    EXPECT_EQ(messages.Shown().back(), 4002u);
    Click(P::Account, "exit");
    // This adds user3 to user10, which brings the list to 10 entries.
    for (int i = 3; i <= 10; ++i) {
        add(QStringLiteral("user%1").arg(i), "pw");
    }
    ASSERT_EQ(list->topLevelItemCount(), 10);
    EXPECT_EQ(list->topLevelItem(9)->text(2), "1 HOUR");
    const auto before = messages.Shown().size();
    // An eleventh account is refused with exactly one message.
    add("eleventh", "pw");
    EXPECT_EQ(messages.Shown().size(), before + 1);
    EXPECT_EQ(messages.Shown().back(), 4001u);
    Click(P::Account, "exit");

    ClickSheetButton(MySystemDialog::kIdApply);
    // All account changes go in section 3 alone.
    EXPECT_EQ(SectionsWritten(), std::vector<int>{3});
    const auto names = AccountNamesOf(recorder->configBlock());
    // Ten slots are filled in list order, with admin first and user10 last.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "admin");
    EXPECT_EQ(names.back(), "user10");
}

// Answers the next "Mail Account Edit" dialog with `address`.
void AnswerMailDialog(const QString& address) {
    // The zero-delay call runs inside the event loop of the dialog that the next Click opens. The
    // ASSERT only ends this lambda.
    QTimer::singleShot(0, [address] {
        auto* dialog = test::VisibleTopLevel<CMailAccountEditDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->edit()->setText(address);
        dialog->accept();
    });
}

TEST_F(SheetTest, MailAddressListRules) {
    StartRecorder();
    OpenSheet();
    ASSERT_TRUE(GoTo(P::Mail));
    auto* list = Field<QListWidget>(P::Mail, "addresses");
    // Since RecorderOptions sets no mail addresses, the list starts empty here.
    ASSERT_EQ(list->count(), 0);
    // On an empty list, delete and edit each show their own message.
    Click(P::Mail, "delete");
    EXPECT_EQ(messages.Shown().back(), 4045u);
    Click(P::Mail, "edit");
    EXPECT_EQ(messages.Shown().back(), 4046u);
    for (int i = 1; i <= 5; ++i) {
        AnswerMailDialog(QStringLiteral("guard%1@example.org").arg(i));
        Click(P::Mail, "add");
    }
    ASSERT_EQ(list->count(), 5);
    const auto before = messages.Shown().size();
    // The sixth add shows 4041 and opens no dialog, so no answer is queued for it.
    Click(P::Mail, "add");  // no dialog: the list is full
    EXPECT_EQ(messages.Shown().size(), before + 1);
    EXPECT_EQ(messages.Shown().back(), 4041u);
    // With entries present but none selected, delete and edit show messages different from the
    // empty-list ones.
    list->clearSelection();
    Click(P::Mail, "delete");
    EXPECT_EQ(messages.Shown().back(), 4088u);
    Click(P::Mail, "edit");
    EXPECT_EQ(messages.Shown().back(), 4089u);

    // Row 1 is edited, then row 4 (the fifth entry) is deleted, leaving 4 entries.
    list->setCurrentRow(1);
    AnswerMailDialog("night@example.org");
    Click(P::Mail, "edit");
    list->setCurrentRow(4);
    Click(P::Mail, "delete");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text(), "night@example.org");

    ClickSheetButton(MySystemDialog::kIdApply);
    EXPECT_EQ(SectionsWritten(), std::vector<int>{5});
    const auto block = recorder->configBlock();
    // Addresses sit in 64-byte slots from offset 580, so slot 1 starts at 644.
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 580 + 64), "night@example.org");
    // Slot 4 starts at 580 + 256 = 836; its first byte must be zero after the delete.
    EXPECT_EQ(block[580 + 4 * 64], 0) << "the fifth address cleared";
}

// The dialog is built without a recorder; only the kernel's device type decides the tabs.
TEST_F(SheetTest, PagesOfferedPerDeviceType) {
    const struct {
        std::uint8_t deviceType;
        QStringList tabs;
    } cases[] = {
        {'2',
         {"Network", "Mail", "FTP", "File Path", "Account", "ToolBox", "Peripheral", "Online User",
          "Alarm"}},
        {0x84,
         {"R.E.T.R.", "Mail", "FTP", "File Path", "Account", "ToolBox", "Online User", "Alarm"}},
        {'1', {"Mail", "FTP", "File Path", "Account", "ToolBox", "Online User", "Alarm"}},
    };
    for (const auto& c : cases) {
        // The device type is read when the dialog is constructed, so it is set before.
        kernel().b_DeviceType = c.deviceType;
        MySystemDialog dialog;
        QStringList tabs;
        for (int i = 0; i < dialog.tabs()->count(); ++i) {
            tabs << dialog.tabs()->tabText(i);
        }
        EXPECT_EQ(tabs, c.tabs) << int(c.deviceType);
    }
}

TEST_F(SheetTest, PasswordsAreShownMasked) {
    kernel().b_DeviceType = '2';
    MySystemDialog dialog;
    for (const P page : {P::Mail, P::Ftp, P::Account}) {
        // Each of these pages has a field named "password".
        auto* password = dialog.Page(page)->findChild<QLineEdit*>("password");
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password) << static_cast<int>(page);
    }
}

TEST_F(SheetTest, NoSheetWhenTheConfigurationCannotBeRead) {
    StartRecorder();
    // The refusal lands on the configuration read, so no sheet should open.
    recorder->RefuseCommands(1);
    // Should a sheet open after all, its event loop runs this: the sheet is
    // noted and closed so that the test ends. The timer goes with the test.
    bool sheetSeen = false;
    // The guard polls every 20 ms. It is destroyed with the test, which also stops it.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&sheetSeen] {
        if (auto* open = test::VisibleTopLevel<MySystemDialog>()) {
            sheetSeen = true;
            open->reject();
        }
    });
    guard.start(20);
    RunConfigurationSheet(nullptr);
    // The failed read shows exactly one message.
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4029});
    EXPECT_FALSE(sheetSeen);
}

TEST_F(SheetTest, RebootClosesTheSheetOrShows4058) {
    StartRecorder();
    OpenSheet();
    // The first REBOOT is refused; the sheet stays and shows 4058.
    recorder->RefuseCommands(1);
    ClickSheetButton(MySystemDialog::kIdReboot);
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4058});
    EXPECT_TRUE(sheet->isVisible());
    // The second REBOOT goes through. It restarts the recorder asynchronously and closes the sheet
    // as accepted.
    ClickSheetButton(MySystemDialog::kIdReboot);
    EXPECT_TRUE(WaitUntil([&] { return recorder->rebootCount() == 1; }));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(SheetTest, ApplyAndRebootRunThroughTheRunnerWithTheSheetBusyMeanwhile) {
    StartRecorder();
    for (const int button : {MySystemDialog::kIdApply, MySystemDialog::kIdReboot}) {
        SCOPED_TRACE(button);
        OpenSheet();
        std::function<bool()> work;
        std::function<void(bool)> done;
        sheet->SetRunner([&](std::function<bool()> w, std::function<void(bool)> d) {
            work = std::move(w);
            done = std::move(d);
        });
        ASSERT_TRUE(GoTo(P::Peripheral));
        // One change is made so that APPLY has a section to send.
        Field<QSpinBox>(P::Peripheral, "id1")->setValue(7);
        // These counts are taken before the click, so the checks below show that nothing ran yet.
        const std::size_t written = SectionsWritten().size();
        const auto reboots = recorder->rebootCount();
        ClickSheetButton(button);
        ASSERT_TRUE(work) << "the command ran on the window thread";
        // While the work is pending, the sheet reports busy and takes no input.
        EXPECT_TRUE(sheet->busy());
        EXPECT_FALSE(sheet->isEnabled());
        EXPECT_EQ(SectionsWritten().size(), written);
        EXPECT_EQ(recorder->rebootCount(), reboots);
        // Exit does nothing while the sheet is busy, so the sheet stays visible.
        ClickSheetButton(MySystemDialog::kIdExit);  // taken by nobody while busy
        EXPECT_TRUE(sheet->isVisible());
        // The worker's part, then its result on the window thread.
        bool result = false;
        std::thread worker([&] { result = work(); });
        worker.join();
        // The summary appears only once done runs, not when work finishes.
        EXPECT_TRUE(summaries.empty());
        done(result);
        EXPECT_FALSE(sheet->busy());
        // Done closes the sheet as accepted for both buttons.
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        if (button == MySystemDialog::kIdApply) {
            EXPECT_EQ(SectionsWritten().size(), written + 1) << "the peripheral section";
            EXPECT_EQ(summaries.size(), 1u);
        } else {
            // The reboot itself happens after done, so the test polls for it.
            EXPECT_TRUE(WaitUntil([&] { return recorder->rebootCount() == reboots + 1; }));
            EXPECT_TRUE(summaries.empty());
        }
        summaries.clear();
    }
}

// The sheet is built directly; a File Path Modify needs no recorder.
TEST_F(SheetTest, FilePathModifyStoresTheChosenFolder) {
    kernel().b_DeviceType = '2';
    kernel().s_AlarmAudioPath = "/old/place/siren.wav";
    MySystemDialog dialog;
    dialog.show();
    dialog.tabs()->setCurrentWidget(dialog.Page(P::FilePath));
    auto* page = static_cast<RecordPage*>(dialog.Page(P::FilePath));
    std::string asked;
    // The chooser records the folder it was started in.
    page->SetFolderChooser([&](QWidget*, const std::string& start) {
        asked = start;
        return std::optional<std::string>("/srv/camera");
    });
    QTest::mouseClick(page->findChild<QAbstractButton*>("recordModify"), Qt::LeftButton);
    EXPECT_EQ(kernel().s_RecordPath.Get(), "/srv/camera");
    QTest::mouseClick(page->findChild<QAbstractButton*>("audioModify"), Qt::LeftButton);
    // The audio chooser starts in the folder of the current sound file, which is its path minus
    // the file name.
    EXPECT_EQ(asked, "/old/place") << "the sound file's folder";
    // The chosen folder replaces the old one, and the file name "siren.wav" is kept.
    EXPECT_EQ(kernel().s_AlarmAudioPath.Get(), "/srv/camera/siren.wav");
    EXPECT_EQ(page->findChild<QLineEdit*>("audio")->text(), "/srv/camera/siren.wav");
    // Returning nullopt stands for the user cancelling the chooser.
    page->SetFolderChooser([](QWidget*, const std::string&) { return std::nullopt; });
    QTest::mouseClick(page->findChild<QAbstractButton*>("snapshotModify"), Qt::LeftButton);
    EXPECT_NE(kernel().s_SnapshotPath.Get(), "/srv/camera") << "cancelled: unchanged";
}

TEST_F(SheetTest, OnlineUserPageListsWhoIsConnected) {
    StartRecorder();
    OpenSheet();
    ASSERT_TRUE(GoTo(P::OnlineUser));
    auto* users = Field<QTreeWidget>(P::OnlineUser, "users");
    // The list holds at least this test's own login.
    ASSERT_GE(users->topLevelItemCount(), 1);
    EXPECT_EQ(users->topLevelItem(0)->text(0), "admin");
    EXPECT_EQ(users->topLevelItem(0)->text(1), "127.0.0.1");
    EXPECT_EQ(users->topLevelItem(0)->text(2), "SUPERVISOR");
    // A refused refresh shows 4032 and keeps the list as it was.
    recorder->RefuseCommands(1);
    Click(P::OnlineUser, "refresh");
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4032});
    EXPECT_GE(users->topLevelItemCount(), 1) << "the list as it was";
}

}  // namespace
}  // namespace travik::dialogs::config
