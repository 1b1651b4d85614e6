// The configuration sheet on a real X server, in English, German and
// Japanese: every page, the picture adjustment dialog and an upgrade in
// progress, saved for a person to look at. The checks look for what a person
// would see first: a text cut off by its widget, a field pushed off its page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>

#include "dialogs/config/mail_account_edit_dialog.h"
#include "dialogs/config/picture_adjust_dialog.h"
#include "dialogs/config/sheet_fixture.h"
#include "dialogs/config/toolbox_page.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_table.h"

namespace travik::dialogs::config {
namespace {

using P = travik::config::ConfigPage;
using test::SaveScreenshot;
using test::WaitUntil;

// Visible labels and buttons of `root` whose text needs more room than they
// have, and children that reach past `root`'s edge.
std::string CutOrOutside(QWidget* root) {
    QStringList found;
    const QRect inside = root->rect();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) {
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
        }
        if (!text.isEmpty() && w->sizeHint().width() > w->width() + 1) {
            found << QStringLiteral("cut: ") + text;
        }
        const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!inside.contains(r)) {
            found << QStringLiteral("outside: ") + w->objectName() + QLatin1Char(' ') + text;
        }
    }
    return found.join(QStringLiteral("; ")).toStdString();
}

class SheetOnScreen : public SheetTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        const std::string file = GetParam();
        if (!file.empty()) {
            auto table = resources::StringTable::LoadFile(test::BinaryDirectory() + "/" + file);
            ASSERT_TRUE(table.has_value()) << file;
            resources::SetCurrent(std::move(*table));
        }
    }
    void TearDown() override {
        resources::SetCurrent(resources::StringTable::English());
        SheetTest::TearDown();
    }
    std::string Name(const std::string& what) const {
        std::string language = GetParam();
        language = language.empty() ? "ENG" : language.substr(language.size() - 7, 3);
        return "sheet_" + language + "_" + what;
    }
    QImage Shot(QWidget& window, const std::string& what) {
        EXPECT_TRUE(
            WaitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        QTest::qWait(50);
        const QImage image = window.grab().toImage();
        SaveScreenshot(image, Name(what));
        return image;
    }
    // The page's name in file names, the same in every language.
    static std::string PageName(P page) {
        static const char* const kNames[] = {"network", "mail",    "ftp",        "file_path",
                                             "account", "toolbox", "peripheral", "online_user",
                                             "alarm",   "retr"};
        return kNames[static_cast<int>(page)];
    }
    void ShootEveryPage(std::uint8_t deviceType, const std::string& prefix) {
        kernel().b_DeviceType = deviceType;
        MySystemDialog& dialog = OpenSheet();
        QTabWidget* tabs = dialog.tabs();
        auto page = [&](int i) { return static_cast<ConfigPageWidget*>(tabs->widget(i))->page(); };
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            ASSERT_EQ(tabs->currentIndex(), i);
            Shot(dialog, prefix + std::to_string(i) + "_" + PageName(page(i)));
            EXPECT_EQ(CutOrOutside(tabs->currentWidget()), "") << tabs->tabText(i).toStdString();
        }
        EXPECT_EQ(CutOrOutside(&dialog), "") << "the sheet's own buttons";
        // Every tab in sight: no scroll arrows hiding a page.
        for (const QToolButton* arrow : tabs->tabBar()->findChildren<QToolButton*>()) {
            EXPECT_FALSE(arrow->isVisible()) << "tabs scroll";
        }
        dialog.reject();
    }
};

TEST_P(SheetOnScreen, EveryPageFits) {
    StartRecorder();
    ShootEveryPage('2', "");
    recorder->Stop();
    StartRecorder(RecorderOptions(0x84));
    ShootEveryPage(0x84, "retr_");
}

// Values the recorder holds that no list of the pages has: shown as they are.
TEST_P(SheetOnScreen, ValuesOutsideTheListsFit) {
    StartRecorder();
    ASSERT_TRUE(recorder->StoreConfigValue(1344, 4, 1200));  // channel-1 baud rate
    ASSERT_TRUE(recorder->StoreConfigValue(1354, 2, 10));    // alarm duration
    ASSERT_TRUE(recorder->StoreConfigValue(1358, 1, 2));     // alarm trigger
    kernel().b_DeviceType = '2';
    MySystemDialog& sheet = OpenSheet();
    for (const P page : {P::Peripheral, P::Alarm}) {
        sheet.tabs()->setCurrentWidget(sheet.Page(page));
        Shot(sheet, "not_in_list_" + PageName(page));
        EXPECT_EQ(CutOrOutside(sheet.Page(page)), "") << PageName(page);
    }
    // In the sheet's language.
    const std::string file = GetParam();
    const QString expected = file.empty() ? QStringLiteral("1200 (not in list)")
                             : file == "KorvexGER.lng"
                                 ? QStringLiteral("1200 (nicht in der Liste)")
                                 : QStringLiteral("1200 (リストにありません)");
    EXPECT_EQ(Field<QComboBox>(P::Peripheral, "baud1")->currentText(), expected);
    sheet.reject();
}

TEST_P(SheetOnScreen, SmallDialogsAndUpgradeInProgress) {
    StartRecorder();
    CPictureAdjustDialog adjust({50, 64, 38});
    adjust.show();
    Shot(adjust, "picture_adjustment");
    EXPECT_EQ(CutOrOutside(&adjust), "");
    adjust.reject();

    CMailAccountEditDialog mail(msg::sheet::kAddPrompt, "guard@example.org");
    mail.show();
    Shot(mail, "mail_account_edit");
    EXPECT_EQ(CutOrOutside(&mail), "");
    mail.reject();

    MySystemDialog& sheet = OpenSheet();
    sheet.tabs()->setCurrentWidget(sheet.Page(P::ToolBox));
    std::string firmware = "KORVEX;1042;QX519S;";
    firmware.resize(8 * 1024 * 1024, '\x5a');
    test::WriteFile(dir.File("firmware.bin"), firmware);
    Field(P::ToolBox, "firmwarePath")->setText(QString::fromStdString(dir.File("firmware.bin")));
    auto* upgrade = Field<QPushButton>(P::ToolBox, "upgrade");
    auto* progress = Field<QProgressBar>(P::ToolBox, "progress");
    QTest::mouseClick(upgrade, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return progress->value() >= 5; }, 20000));
    Shot(sheet, "upgrade_in_progress");
    EXPECT_EQ(CutOrOutside(sheet.Page(P::ToolBox)), "");
    // Cancelled to end it, unless it finished while the screenshot was taken
    // (a press would start another). The cancel itself is checked in
    // firmware_upgrade_test.cpp.
    if (static_cast<ToolBoxPropertyPage*>(sheet.Page(P::ToolBox))->uploading()) {
        QTest::mouseClick(upgrade, Qt::LeftButton);
    }
    EXPECT_TRUE(
        WaitUntil([&] { return CancelReached(*recorder) || recorder->firmware().complete; }));
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetOnScreen,
                         ::testing::Values("", "KorvexGER.lng", "KorvexJPN.lng"));

}  // namespace
}  // namespace travik::dialogs::config
