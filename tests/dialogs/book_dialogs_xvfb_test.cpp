// The address book, search, authority, copy, application information and
// alarm list dialogs on a real X server: the rounded corners are cut out of the window,
// the frame and the skin show at chosen points, and each dialog is saved as a
// screenshot, in English, German and Japanese, for a person to look at.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "capture/alarm_log.h"
#include "core/globals.h"
#include "dialogs/address_book_dialog.h"
#include "dialogs/alarm_list_dialog.h"
#include "dialogs/application_info_dialog.h"
#include "dialogs/confirm_authority_dialog.h"
#include "dialogs/copy_program_dialog.h"
#include "dialogs/device_search_dialog.h"
#include "platform/clock.h"
#include "recorder_sim.h"
#include "resources/string_table.h"
#include "support/free_port.h"
#include "ui/support/ui_fixture.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"

namespace travik::dialogs {
namespace {

using test::SaveScreenshot;
using test::WaitUntil;

// The backdrop window is filled with this colour. Screen pixels outside the dialog's cut-out shape
// then read exactly this value.
const QColor kBackdrop(255, 0, 255);

// Grabs the screen area the dialog covers, not the widget itself, so whatever shows through the
// cut corners is captured. RGB32 drops alpha, so pixels compare as opaque colours.
QImage Screen(const QWidget& w) {
    const QRect r(w.mapToGlobal(QPoint(0, 0)), w.size());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Compares each channel separately, within tolerance. For example, (0x14,0x17,0x1B) against
// (0x18,0x17,0x1B) differs by 4 in red and passes at the default. Alpha is ignored.
bool Near(QColor a, QColor b, int tolerance = 4) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

struct Language {
    std::uint16_t id;
    const char* suffix;
};
// The id goes to ChooseLanguage, and the suffix is appended to each screenshot name. The first
// entry has an empty suffix, so its names carry none.
const Language kLanguages[] = {{1033, ""}, {1031, "-de"}, {1041, "-ja"}};

// Every text-bearing control shows its whole text: a caption or label that
// needed more room than it has is cut off on the screen.
void ExpectTextsFit(const QWidget& dialog, const std::string& where) {
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->isVisible()) {
            // Six pixels of the button width are kept free for its frame.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 6)
                << where << ": " << b->text().toStdString();
        }
    }
    for (const QLabel* l : dialog.findChildren<QLabel*>()) {
        // Unwrapped labels must fit their text on one line.
        if (l->isVisible() && !l->wordWrap()) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width())
                << where << ": " << l->text().toStdString();
        } else if (l->isVisible()) {  // every wrapped line
            // Wrapped labels must fit the height their text needs at the current width.
            EXPECT_LE(l->heightForWidth(l->width()), l->height())
                << where << ": " << l->text().toStdString();
        }
    }
}

class BookDialogsOnScreen : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        // A shaped window and a screen grab need a real X server. Any other platform stops the
        // test with a hint.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "run under xvfb-run -a";
        // The 700×500 backdrop lies behind each dialog, so its colour appears wherever the
        // dialog's shape leaves a hole.
        ASSERT_TRUE(test::ShowBackdrop(backdrop, kBackdrop, QSize(700, 500)));
    }
    void TearDown() override {
        // Resets the string table so a language chosen by one test does not carry into the next.
        resources::SetCurrent(resources::StringTable::English());
        UiKernelTest::TearDown();
    }
    static void UseLanguage(std::uint16_t id) {
        resources::SetCurrent(resources::ChooseLanguage(id, test::BinaryDirectory()).table);
    }
    // Shows `dialog`, saves it as NAME and checks its frame.
    QImage Shoot(QWidget& dialog, const std::string& name) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(200);  // let the X server draw it
        const QImage shot = Screen(dialog);
        SaveScreenshot(shot, name);
        const int w = shot.width(), h = shot.height();
        // Both corners must show the backdrop exactly, which means the window shape cuts them out.
        EXPECT_EQ(shot.pixelColor(0, 0), kBackdrop) << name << ": rounded corner";
        EXPECT_EQ(shot.pixelColor(w - 1, h - 1), kBackdrop) << name << ": rounded corner";
        // The middle of the bottom edge must not be backdrop, so the frame reaches the window's
        // edge there.
        EXPECT_NE(shot.pixelColor(w / 2, h - 1), kBackdrop) << name;
        ExpectTextsFit(dialog, name);
        return shot;
    }
    void WriteBook(std::size_t entries) {
        std::vector<session::AddressBookEntry> book;
        const char* users[] = {"admin", "guard", "operator", "night shift", "viewer"};
        for (std::size_t i = 0; i < entries; ++i) {
            book.push_back({users[i % 5], "192.168.1." + std::to_string(20 + i),
                            i % 3 == 0 ? "Entrance hall, camera block A" : "Car park",
                            static_cast<std::uint16_t>(i % 2 ? 80 : 8080)});
        }
        ASSERT_TRUE(session::SaveAddressBookFile(dir.File("IPRecord.dat"), book));
    }

    QWidget backdrop;
};

TEST_F(BookDialogsOnScreen, AddressBook) {
    WriteBook(12);
    for (const Language& language : kLanguages) {
        UseLanguage(language.id);
        // A fresh editor and dialog are built per language, so each picks up the current string
        // table.
        session::AddressBookEditor editor(dir.File("IPRecord.dat"));
        CAddressBookDialog dialog(editor);
        const QImage shot = Shoot(dialog, std::string("address-book") + language.suffix);
        // The title band, the card, the body.
        EXPECT_TRUE(Near(shot.pixelColor(300, 5), QColor(0x14, 0x17, 0x1B)));
        EXPECT_TRUE(Near(shot.pixelColor(515, 300), QColor(0xDA, 0xDF, 0xE5), 12));
        // The edit button's object name is the number of kIdEdit.
        QTest::mouseClick(
            dialog.findChild<QPushButton*>(QString::number(CAddressBookDialog::kIdEdit)),
            Qt::LeftButton);
        QTest::qWait(150);
        // This second screenshot gets no frame checks, only the text-fit check below.
        SaveScreenshot(Screen(dialog), std::string("address-book-edit") + language.suffix);
        ExpectTextsFit(dialog, "address book, editing");
    }
}

TEST_F(BookDialogsOnScreen, SearchAndAuthority) {
    const test::ReservedPort sendPort(test::ReservedPort::kUdp);
    const test::ReservedPort answerPort(test::ReservedPort::kUdp);
    sim::Options o;
    o.commandPort = 0;
    o.discoveryPort = 0;
    // Command and discovery ports are 0, so the real discovery port is read back from the recorder
    // after Start.
    o.discoveryAnswerPort = answerPort.port();
    o.accounts = {{"admin", "s3cret", 0}};
    sim::Recorder recorder(o);
    ASSERT_TRUE(recorder.Start());
    // Discovery is sent to and answered on loopback, using the reserved UDP ports.
    g_Globals.localAddress = "127.0.0.1";
    g_Globals.discoveryTarget = "127.0.0.1";
    g_Globals.discoveryDevicePort = recorder.discoveryPort();
    g_Globals.discoverySendPort = sendPort.port();
    g_Globals.discoveryAnswerPort = o.discoveryAnswerPort;
    kernel().w_LastConnectionMac1 = 0x20;
    kernel().w_LastConnectionMac2 = 0x30;
    platform::ScopedTimeScale fast(0.1);
    for (const Language& language : kLanguages) {
        UseLanguage(language.id);
        CDeviceSearchDialog dialog;
        dialog.show();
        // The list is only complete once the search has stopped. Exactly one device, the
        // simulator, must then appear.
        ASSERT_TRUE(WaitUntil([&] { return !dialog.Searching(); }, 5000));
        auto* list = dialog.findChild<QTreeWidget*>(CDeviceSearchDialog::kList);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        Shoot(dialog, std::string("device-search") + language.suffix);

        dialog.hide();  // its corners show the backdrop
        CConfirmAuthorityDialog authority;
        Shoot(authority, std::string("confirm-authority") + language.suffix);
    }
    recorder.Stop();
}

TEST_F(BookDialogsOnScreen, CopyProgram) {
    test::TempDir source, target;
    // Each file holds its own name as its content. Forty bitmaps fill the BMP folder.
    for (const char* name :
         {"IPRecord.dat", "Setting.ini", "alarm.wav", "CtrlFile.ini", "Travik", "TravikPlayer"}) {
        test::WriteFile(source.File(name), name);
    }
    std::filesystem::create_directory(source.File("BMP"));
    for (int i = 0; i < 40; ++i) {
        test::WriteFile(source.File("BMP/skin" + std::to_string(i) + ".bmp"), "BM");
    }
    // Two pieces that can't be copied: a folder in place of a file, a missing one.
    std::filesystem::remove(source.File("alarm.wav"));
    std::filesystem::create_directory(source.File("alarm.wav"));
    std::filesystem::remove(source.File("TravikPlayer"));
    for (const Language& language : kLanguages) {
        UseLanguage(language.id);
        // The copy runs on its own. The test waits for a result and takes the screenshot after the
        // copy has failed.
        CCopyProgramDialog dialog(source.path(), target.path() + "a rather long folder name/");
        ASSERT_TRUE(WaitUntil([&] { return dialog.Result().has_value(); }, 5000));
        Shoot(dialog, std::string("copy-program-failed") + language.suffix);
    }
    // A whole copy, in the language with the longest texts.
    std::filesystem::remove(source.File("alarm.wav"));
    test::WriteFile(source.File("alarm.wav"), "RIFF");
    test::WriteFile(source.File("TravikPlayer"), "player");
    // The same id as the "-de" entry of kLanguages.
    UseLanguage(1031);
    CCopyProgramDialog dialog(source.path(), target.path() + "a rather long folder name/");
    ASSERT_TRUE(WaitUntil([&] { return dialog.Result().has_value(); }, 5000));
    ASSERT_EQ(dialog.Result()->status, ProgramCopyResult::Status::Done);
    Shoot(dialog, "copy-program-done-de");
}

TEST_F(BookDialogsOnScreen, ApplicationInformation) {
    CApplicationInfoDialog dialog;
    const QImage shot = Shoot(dialog, "application-info");
    const QImage logo = ui::LoadSkinImage(ui::kLogo);
    const QImage background = ui::LoadSkinImage(ui::kLoginBackground);
    ASSERT_FALSE(logo.isNull());
    ASSERT_FALSE(background.isNull());
    // The logo is expected unscaled at offset (12,38) in the dialog. Three of its pixels are
    // compared with the skin image.
    for (QPoint p : {QPoint(35, 30), QPoint(47, 69), QPoint(5, 70)}) {
        EXPECT_TRUE(Near(shot.pixelColor(QPoint(12, 38) + p), logo.pixelColor(p)))
            << "logo at " << p.x() << "," << p.y();
    }
    // The background is expected unscaled from the dialog's origin.
    for (QPoint p : {QPoint(150, 8), QPoint(200, 150), QPoint(100, 232)}) {
        EXPECT_TRUE(Near(shot.pixelColor(p), background.pixelColor(p)))
            << "background at " << p.x() << "," << p.y();
    }
    // The version in black on the card.
    int dark = 0;
    // The version is checked by counting pixels darker than grey 80 in a 100×14 area. More than 40
    // must be dark.
    for (int x = 160; x < 260; ++x) {
        for (int y = 50; y < 64; ++y) {
            dark += qGray(shot.pixel(x, y)) < 80;
        }
    }
    EXPECT_GT(dark, 40);
}

TEST_F(BookDialogsOnScreen, AlarmList) {
    // Two days' alarms: one whose file is gone, one not recorded, one still open.
    const std::string logPath = dir.File("alarms.db");
    {
        capture::AlarmLog log(capture::AlarmLog::Options{logPath, 64, 2000, {}});
        const std::int64_t morning = 1'797'156'000'000;  // 2026-12-13 10:00 UTC
        // i/7 picks the day (13th or 14th) and i%7 the hour. Channels alternate between 1 and 2,
        // and detail cycles from 1 to 4. For example, i=9 would be "Alarm261214T120000.vsr" on
        // channel 2.
        for (int i = 0; i < 14; ++i) {
            capture::AlarmStartInfo info;
            info.channel = static_cast<std::uint8_t>(1 + i % 2);
            info.detail = static_cast<std::uint8_t>(1 + i % 4);
            info.recordFile = dir.File("Alarm2612" + std::to_string(13 + i / 7) + "T1" +
                                       std::to_string(i % 7) + "0000.vsr");
            // Alarm 9 has no file (not recorded). The file of alarm 11 is never written (gone).
            // Alarm 13 is never ended (open).
            if (i == 9) {
                info.recordFile.clear();  // recording was off
            } else if (i != 11) {
                test::WriteFile(info.recordFile, "x");
            }
            // For example, i=8 starts one day plus 3,600,000 ms after morning.
            const std::int64_t at = morning + (i / 7) * 86'400'000 + (i % 7) * 3'600'000;
            const auto key = log.Start(info, {at, 3600});
            if (i != 13) {
                // The length grows by 17,000 ms per alarm, so i=0 lasts 17 s and i=12 lasts 221 s.
                log.End(key, 40, {at + (i + 1) * 17'000, 3600});
            }
        }
    }
    for (const Language& language : kLanguages) {
        UseLanguage(language.id);
        AlarmListDialog dialog(logPath, [](const capture::AlarmRow&) { return true; });
        auto* list = dialog.findChild<QTreeWidget*>(AlarmListDialog::kList);
        ASSERT_EQ(list->topLevelItemCount(), 14);
        list->setCurrentItem(list->topLevelItem(2));  // the gone file
        // Trying to play the gone file puts its note on the dialog before the screenshot is taken.
        dialog.PlayCurrent();
        const QImage shot = Shoot(dialog, std::string("alarm-list") + language.suffix);
        EXPECT_TRUE(Near(shot.pixelColor(300, 5), QColor(0x14, 0x17, 0x1B)));  // title band
    }
}

}  // namespace
}  // namespace travik::dialogs
