// The login dialog: its port rules, OK, its skinned buttons, and its texts
// from the string table (French with a French system).
#include "dialogs/login_dialog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <utility>

#include "resources/string_table.h"
#include "support/file_time.h"
#include "ui/support/ui_fixture.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

using test::WaitUntil;

class LoginDialogTest : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        dialog = std::make_unique<RDlgLgoin>();
        dialog->SetFields({"admin", "", "127.0.0.1", 8080});
        dialog->show();
        port = Edit(RDlgLgoin::kIdWebPort);
    }
    QLineEdit* Edit(int id) { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    ui::CVtxButton* Button(int id) {
        return dialog->findChild<ui::CVtxButton*>(QString::number(id));
    }
    void ClickOk() { QTest::mouseClick(Button(RDlgLgoin::kIdOk), Qt::LeftButton); }

    std::unique_ptr<RDlgLgoin> dialog;
    QLineEdit* port = nullptr;
};

// One port case: the text typed, the text the edit must show afterwards, and whether exactly one
// message 4054 must follow.
struct PortCase {
    std::string typed;
    std::string shown;
    bool wrong;
};

TEST_F(LoginDialogTest, PortTextIsReducedToDigitsAndCheckedOnEveryChange) {
    const std::string longText(300, 'x');
    const PortCase cases[] = {
        {"80", "80", false},
        {"8a0", "80", false},  // the digit 8, a letter and the digit 0
        {" 8 0 8 0 ", "8080", false},
        {"65535", "65535", false},
        {"00080", "00080", false},
        {"70000", "80", true},
        {"65536", "80", true},
        {"0", "80", true},
        {"99999999999999999999", "80", true},
        {"", "", false},
        {"abc", "", false},
        {longText, longText, false},  // 256 characters and more are left alone
    };
    for (const PortCase& c : cases) {
        // Each case starts from the same in-range port, so an earlier case's text or fallback
        // never carries over.
        port->setText("443");
        // The count is taken after the reset, so only messages caused by the case's own text are
        // checked.
        const std::size_t before = messages.Shown().size();
        port->setText(QString::fromStdString(c.typed));
        EXPECT_EQ(port->text().toStdString(), c.shown) << c.typed;
        const auto shown = messages.Shown();
        if (c.wrong) {
            ASSERT_EQ(shown.size(), before + 1) << c.typed;
            EXPECT_EQ(shown.back(), 4054u) << c.typed;
        } else {
            EXPECT_EQ(shown.size(), before) << c.typed;
        }
    }
}

// keyClicks types one key at a time: 7, 70, 700 and 7000 are all within 65535, and only the fifth
// key gives 70000. So exactly one message is expected, and the edit falls back to 80.
TEST_F(LoginDialogTest, TypingPastTheLastPortShowsOneMessage) {
    port->clear();
    QTest::keyClicks(port, "70000");
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4054});
    EXPECT_EQ(port->text(), QStringLiteral("80"));
}

TEST_F(LoginDialogTest, OkWithAnEmptyPortKeepsTheDialogOpen) {
    port->clear();
    ClickOk();
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4055});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);

    // 260 characters are kept as typed while editing, like the 300-character case, but OK still
    // finds no port: 4054 follows 4055 and the edit is set to 80.
    port->setText(QString(260, 'x'));  // left as typed, but no port
    ClickOk();
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4055, 4054}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(port->text(), QStringLiteral("80"));
}

TEST_F(LoginDialogTest, OkTakesTheFieldsOver) {
    Edit(RDlgLgoin::kIdUserName)->setText("guard");
    Edit(RDlgLgoin::kIdPassword)->setText("pw;1");
    Edit(RDlgLgoin::kIdServerAddress)->setText("10.0.0.9");
    // The letter is dropped, leaving 81, which is what Fields() must report.
    port->setText("8a1");
    ClickOk();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const LoginFields& f = dialog->Fields();
    EXPECT_EQ(f.userName, "guard");
    EXPECT_EQ(f.password, "pw;1");
    EXPECT_EQ(f.serverName, "10.0.0.9");
    EXPECT_EQ(f.port, 81);
}

TEST_F(LoginDialogTest, OpensWithThePasswordFocusedAndTheFieldsFilled) {
    // Focus is only checked once the window is active, waiting at most 2000 ms.
    ASSERT_TRUE(WaitUntil([&] { return dialog->isActiveWindow(); }, 2000));
    EXPECT_TRUE(Edit(RDlgLgoin::kIdPassword)->hasFocus());
    EXPECT_EQ(Edit(RDlgLgoin::kIdUserName)->text(), QStringLiteral("admin"));
    EXPECT_EQ(Edit(RDlgLgoin::kIdServerAddress)->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(port->text(), QStringLiteral("8080"));
    EXPECT_EQ(Edit(RDlgLgoin::kIdPassword)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog->mask().isEmpty());
    EXPECT_FALSE(dialog->mask().contains(QPoint(0, 0))) << "rounded corner";
}

TEST_F(LoginDialogTest, EveryButtonHasItsSkin) {
    // Each id must name a button, and each must report kStylePush.
    for (int id : {1, 2, 1033, 1240, 1068, 1069}) {
        ui::CVtxButton* b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->Style(), ui::CVtxButton::kStylePush) << id << ": images loaded";
    }
}

TEST_F(LoginDialogTest, PlayStartsThePlayerBesideTheProgramOnTheNewestRecord) {
    // The trailing slash lets records + name form a path inside the folder.
    const std::string records = dir.File("records/");
    std::filesystem::create_directory(records);
    kernel().s_RecordPath = records;
    const std::string player = dir.File("TravikPlayer");
    const std::string args = dir.File("args.txt");
    // Starts the player (when there is one) and returns its arguments, "|" after each.
    const auto play = [&] {
        ::unlink(args.c_str());
        QTest::mouseClick(Button(RDlgLgoin::kIdPlayLastRecord), Qt::LeftButton);
        WaitUntil([&] { return !test::ReadFile(args).empty(); }, 3000);
        return test::ReadFile(args);
    };

    // No player beside the program.
    QTest::mouseClick(Button(RDlgLgoin::kIdPlayLastRecord), Qt::LeftButton);
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4098});

    // The script writes each argument followed by "|". With no arguments, printf still prints its
    // format once, so a run without a record yields "|".
    test::WriteFile(player, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + args + "'\n");
    ::chmod(player.c_str(), 0755);
    EXPECT_EQ(play(), "|") << "no record: no argument";
    // Given mtimes of 1000, 3000, 2000 and 4000 s, d.jpg is newest but not a .vsr file, so b.vsr
    // at 3000 s is the expected argument.
    const std::pair<const char*, std::time_t> files[] = {
        {"a.vsr", 1000}, {"b.vsr", 3000}, {"c.vsr", 2000}, {"d.jpg", 4000}};
    for (const auto& [name, seconds] : files) {
        test::WriteFile(records + name, "x");
        ASSERT_TRUE(test::SetFileTime(records + name, seconds));
    }
    EXPECT_EQ(play(), records + "b.vsr|");
    // Only the earlier 4098 message: neither run showed a message.
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST(LoginDialogLanguage, AFrenchSystemGetsTheFrenchTexts) {
    // Language id 1036 with the test binary's directory must yield a translated table, or the test
    // stops here.
    const auto choice = resources::ChooseLanguage(1036, test::BinaryDirectory());
    ASSERT_TRUE(choice.translated);
    resources::SetCurrent(choice.table);
    RDlgLgoin dialog;
    auto* copy = dialog.findChild<ui::CVtxButton*>(QString::number(RDlgLgoin::kIdCopyProgram));
    auto* play = dialog.findChild<ui::CVtxButton*>(QString::number(RDlgLgoin::kIdPlayLastRecord));
    const QString copyTip = copy->toolTip(), playTip = play->toolTip();
    // The tooltips are read first and English is restored before the checks, so a failing check
    // does not leave the French table current for later tests.
    resources::SetCurrent(resources::StringTable::English());
    EXPECT_EQ(copyTip, QStringLiteral("Copier le programme"));
    EXPECT_EQ(playTip, QStringLiteral("Lire le dernier enregistrement"));
}

}  // namespace
}  // namespace travik::dialogs
