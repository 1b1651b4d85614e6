// The tray under a desktop that hosts StatusNotifierItems, on X11 (Xvfb):
// on a private session bus a fake host owns the watcher's name, the tray
// registers an item with it, and the item's menu, read over D-Bus as a
// host reads it, holds the window's commands in the language of the
// program. Also screenshots of the tray menu and of the viewer's popup
// menu in English, German and Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "qt/tray_status.h"
#include "resources/string_table.h"
#include "ui/support/fake_status_notifier_watcher.h"
#include "ui/support/private_bus.h"
#include "ui/support/ui_fixture.h"
#include "viewer/pallad_dlg.h"
#include "widgets/language_font.h"

namespace travik::ui {
namespace {

constexpr int kWaitMs = 10000;

struct Language {
    std::uint16_t id;
    const char* suffix;
    QStringList menu;  // the menu's entries, separators left out
};
const std::vector<Language>& Languages() {
    static const std::vector<Language> languages = {
        {1033, "en", {"Show", "Snapshot", "Record", "Desktop notifications", "Quit"}},
        {1031,
         "de",
         {"Anzeigen", "Schnappschuss", "Aufnehmen", "Desktop-Benachrichtigungen", "Beenden"}},
        {1041, "ja", {"表示", "スナップショット", "録画", "デスクトップ通知", "終了"}},
    };
    return languages;
}

// The language's table and the fonts the program would draw it in.
class InLanguage {
  public:
    explicit InLanguage(std::uint16_t id) : font_(QApplication::font()) {
        resources::SetCurrent(resources::ChooseLanguage(id, test::BinaryDirectory()).table);
        QFont font = font_;
        font.setFamilies(LanguageFontFamilies(id));
        QApplication::setFont(font);
    }
    ~InLanguage() {
        resources::SetCurrent(resources::StringTable::English());
        QApplication::setFont(font_);
    }

  private:
    QFont font_;
};

class TrayUnderAHost : public test::UiKernelTest {};

TEST_F(TrayUnderAHost, TheTrayRegistersAnItemWhoseMenuHoldsTheCommandsInTheLanguage) {
    ON_PRIVATE_BUS();
    // The host is there before the program looks for it, as on a desktop.
    test::WatcherOnItsThread host;
    ASSERT_TRUE(host.Register());
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.suffix);
        InLanguage in(language.id);
        TrayStatus tray({});
        tray.SetNotificationsChecked(true);
        const qsizetype before = host.items().size();
        tray.Show();
        EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
        ASSERT_TRUE(test::WaitUntil([&] { return host.items().size() > before; }, kWaitMs))
            << "no item registered with the host";
        const QString item = host.items().back();
        // A bus name (the item's own connection), where its objects are.
        ASSERT_FALSE(item.contains(QLatin1Char('/'))) << item.toStdString();

        // The menu as the host shows it.
        const auto entries = test::ReadItemMenu(host.bus(), item);
        ASSERT_TRUE(entries.has_value()) << "the item's menu can't be read";
        QStringList labels;
        for (const test::TrayMenuEntry& e : *entries) {
            labels << e.label;
        }
        EXPECT_EQ(labels, language.menu);
        ASSERT_EQ(entries->size(), 5u);
        EXPECT_EQ((*entries)[3].toggleType, QStringLiteral("checkmark"));
        EXPECT_EQ((*entries)[3].toggleState, 1) << "the switch shows the setting";

        // The tool tip follows the state there too.
        tray.SetAlarm(2, 3);
        EXPECT_EQ(test::ReadItemToolTip(host.bus(), item), tray.toolTip());
    }
}

class DesktopMenusOnScreen : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        std::filesystem::copy_file(test::BinaryDirectory() + "CtrlFile.ini",
                                   dir.File("CtrlFile.ini"));
    }
};

// For a person to look at: each menu whole, in each language.
TEST_F(DesktopMenusOnScreen, TheTrayMenuAndThePopupMenuWithTheNotificationSwitch) {
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.suffix);
        InLanguage in(language.id);

        TrayStatus tray({});
        tray.SetNotificationsChecked(true);
        QMenu& menu = tray.menu();
        menu.popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::qWait(100);
        const QImage trayShot = menu.grab().toImage();
        test::SaveScreenshot(trayShot, std::string("tray-menu-") + language.suffix);
        // Each separator shows as a line that stands out from the menu.
        const QColor background = trayShot.pixelColor(2, 2);
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) {
                continue;
            }
            const QRect r = menu.actionGeometry(action);
            int lit = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c = trayShot.pixelColor(r.center().x(), y);
                lit += std::abs(c.lightness() - background.lightness()) >= 20 ? 1 : 0;
            }
            EXPECT_GE(lit, 1) << "an invisible separator at y " << r.top();
        }
        // Every entry's text fits the menu.
        for (const QAction* action : menu.actions()) {
            EXPECT_LE(menu.fontMetrics().horizontalAdvance(action->text()),
                      menu.actionGeometry(const_cast<QAction*>(action)).width())
                << action->text().toStdString();
        }
        menu.hide();

        kernel().b_DeviceType = '2';
        kernel().b_ChannelDevice[0] = 15;
        kernel().b_ChannelDevice[1] = 15;
        g_Globals.serverName = "127.0.0.1";
        CPalladDlg window;
        window.SetNotificationSwitch({[] { return true; }, [](bool) {}});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QStringList popupTexts;
        QTimer::singleShot(100, &window, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr) {
                return;
            }
            for (const QAction* action : popup->actions()) {
                popupTexts << action->text();
            }
            test::SaveScreenshot(popup->grab().toImage(),
                                 std::string("popup-menu-") + language.suffix);
            popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 40),
                                window.mapToGlobal(QPoint(40, 40)));
        QApplication::sendEvent(&window, &event);
        ASSERT_FALSE(popupTexts.isEmpty()) << "the popup menu never showed";
        EXPECT_EQ(popupTexts.last(), language.menu.value(3));
    }
}

}  // namespace
}  // namespace travik::ui
