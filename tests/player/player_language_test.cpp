// The player in the language of the locale, from the program's own string
// tables: its window, the export dialog and a damaged file's notice, every
// character drawn by a face the player asked for (no missing glyphs). With
// TRAVIK_SCREENSHOT_DIR set, each language's window, dialog and notice are
// saved as pictures to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QRawFont>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "platform/system.h"
#include "resources/string_table.h"
#include "sample_recording.h"
#include "support/fakes.h"
#include "widgets/export_dialog.h"
#include "widgets/player_style.h"
#include "widgets/player_window.h"

namespace travik::player {
namespace {

using testing::Sample;
using testing::WriteSample;

// Does nothing unless TRAVIK_SCREENSHOT_DIR is set; pending events are processed before the grab
// so the picture shows the current texts.
void Shot(QWidget& widget, const std::string& name) {
    const QByteArray dir = qgetenv("TRAVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QCoreApplication::processEvents();
        widget.grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
    }
}

// Characters of `text` that none of the application font's faces has (each
// face alone, without the system's fallback).
QString Missing(const QString& text) {
    // One raw font per family of the application font, so a character counts only if some listed
    // face has it itself.
    std::vector<QRawFont> faces;
    for (const QString& family : QApplication::font().families()) {
        faces.push_back(QRawFont::fromFont(QFont(family)));
    }
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        // Spaces and line breaks are not checked.
        if (c == ' ' || c == '\n') {
            continue;
        }
        const bool drawn = std::any_of(faces.begin(), faces.end(), [&](const QRawFont& f) {
            // A family that yields no valid raw font draws nothing.
            return f.isValid() && f.supportsCharacter(static_cast<uint>(c));
        });
        if (!drawn) {
            // Each missing occurrence is added, so a character absent several times appears
            // several times.
            missing += QString::fromUcs4(&c, 1);
        }
    }
    return missing;
}

// Every text a widget shows: labels, buttons, tool tips, titles.
QStringList Texts(QWidget& root) {
    QStringList texts{root.windowTitle()};
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->toolTip().isEmpty()) {
            texts << w->toolTip();
        }
        // Other widget kinds add only their tool tips.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            texts << button->text();
        } else if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            texts << dock->windowTitle();
        }
    }
    return texts;
}

// One language's expected strings for the window, banner and dialog; tag names the screenshots,
// and face is checked only when it is non-empty.
struct Language {
    const char* locale;
    const char* tag;
    const char* playTip;
    const char* damaged;
    const char* exportTitle;
    const char* face;  // a face the language needs, besides the Latin one
};

TEST(PlayerLanguage, ThePlayerSpeaksTheLanguageOfTheLocaleWithEveryGlyph) {
    test::TempDir dir;
    Sample s;
    s.frames = 30;
    ASSERT_TRUE(WriteSample(dir.File("261213T040506.vsr"), s));
    std::string bytes = test::ReadFile(dir.File("261213T040506.vsr"));
    // The second file is the first with its last 3000 bytes cut off, so opening it shows the
    // cut-off notice.
    bytes.resize(bytes.size() - 3000);
    test::WriteFile(dir.File("261213T050000.vsr"), bytes);
    // Kept so it can be restored at the end, since applying a language may change the application
    // font.
    const QFont font = QApplication::font();

    const Language languages[] = {
        {"en_US.UTF-8", "en", "Play or pause (Space)", "The recording was cut off: the last ",
         "Export to a video file", ""},
        {"de_DE.UTF-8", "de", "Abspielen oder anhalten (Leertaste)",
         "Die Aufnahme wurde abgeschnitten: Die letzten ", "Als Videodatei exportieren", ""},
        {"ja_JP.UTF-8", "ja", "再生または一時停止 (スペース)", "録画が途中で切れています: 最後の ",
         "動画ファイルに書き出す", "CJK JP"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.locale);
        // Uses the language id from the locale, with string tables read from the shipped data
        // directory.
        ApplyPlayerLanguage(platform::LanguageIdFromLocale(language.locale),
                            TRAVIK_SHIPPED_DATA_DIR);
        // A language needing another face must have it among the application font's families.
        if (*language.face != '\0') {
            EXPECT_TRUE(QApplication::font().families().join(',').contains(language.face))
                << QApplication::font().families().join(',').toStdString();
        }
        PlayerWindow window;
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.OpenFile(QString::fromStdString(dir.File("261213T040506.vsr")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Reading(); }, 5000));
        // The play button's tool tip shows that the language's table was applied.
        EXPECT_EQ(window.findChild<QToolButton*>("play")->toolTip(),
                  QString::fromUtf8(language.playTip));
        // Picture 12 is put on show, matching the onShow index given to the dialog below.
        window.SeekTo(12);
        Shot(window, std::string("player-") + language.tag + "-main");
        QStringList texts = Texts(window);

        // Parented to the window and given picture 12 as the one on show.
        ExportDialog dialog(QString::fromStdString(window.session().file().path()),
                            window.session().file().index(), window.session().playback().timeline(),
                            12, &window);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(language.exportTitle));
        Shot(dialog, std::string("player-") + language.tag + "-export");
        texts << Texts(dialog);
        dialog.close();

        // OpenNeighbour(1) is expected to reach the cut file, as the banner check shows.
        window.OpenNeighbour(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Reading(); }, 5000));
        EXPECT_TRUE(window.bannerText().startsWith(QString::fromUtf8(language.damaged)))
            << window.bannerText().toStdString();
        Shot(window, std::string("player-") + language.tag + "-damaged");
        // The status bar message is checked for glyphs too.
        texts << Texts(window) << window.statusBar()->currentMessage();

        for (const QString& text : texts) {
            // Missing is run a second time only to name the characters in the failure message.
            EXPECT_TRUE(Missing(text).isEmpty())
                << text.toStdString() << ": " << Missing(text).toStdString();
        }
    }
    // English strings and the saved font are put back so later tests do not inherit the last
    // language.
    resources::SetCurrent(resources::StringTable::English());
    QApplication::setFont(font);
}

}  // namespace
}  // namespace travik::player
