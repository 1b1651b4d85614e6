// The generated skin: every bitmap the windows ask for is there, loads, has
// its button's size and is a 24-bit BMP; the generator's output is the same
// bytes on every run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <map>
#include <string>

#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/layout_geometry.h"
#include "rules/panel_layout.h"
#include "support/fakes.h"
#include "ui/support/ui_fixture.h"
#include "widgets/skin_names.h"

namespace travik::ui {
namespace {

// Every name the windows load, with the size it must have (0 x 0: any).
std::map<std::string, ImageSize> NamesTheProgramAsksFor() {
    // One entry per name: a name added twice keeps the size from its last add.
    std::map<std::string, ImageSize> names;
    // Empty names are skipped, so an image that a layout or button does not have adds nothing.
    auto add = [&](std::string_view name, ImageSize size) {
        if (!name.empty()) {
            names[std::string(name)] = size;
        }
    };
    // For each layout: the two backgrounds and the status strip at any size (checked exactly in
    // the first test), the panel open and close buttons in both hover states at their rectangles,
    // and all seven images of every slot at that slot's rectangle.
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        const auto& g = kLayouts[layout];
        add(CompactBackgroundName(layout), {0, 0});
        add(ExtendedBackgroundName(layout), {0, 0});
        add(StatusStripName(layout), {0, 0});
        for (bool over : {false, true}) {
            add(OpenPanelName(layout, over), {g.openPanel.Width(), g.openPanel.Height()});
            add(ClosePanelName(layout, over), {g.closePanel.Width(), g.closePanel.Height()});
        }
        for (const auto& slot : kPanelSlots) {
            const PixelRect r = SlotRect(slot, layout);
            for (SlotImage image :
                 {SlotImage::Normal, SlotImage::Over, SlotImage::Unavailable, SlotImage::On,
                  SlotImage::OnOver, SlotImage::Turbo, SlotImage::TurboOver}) {
                add(SlotImageName(slot, layout, image), {r.Width(), r.Height()});
            }
        }
    }
    // Title, channel, tool and sheet buttons have one fixed size per kind, the same in every
    // layout.
    for (const auto& b : kTitleButtons) {
        add(b.normal, kTitleButtonSize);
        add(b.over, kTitleButtonSize);
    }
    for (const auto& b : kChannelButtons) {
        for (auto name : {b.enable, b.enableOver, b.disable, b.disableOver}) {
            add(name, kChannelButtonSize);
        }
    }
    for (const auto& b : kToolButtons) {
        for (auto name : b.images) {
            add(name, kToolButtonSize);
        }
        for (auto name : b.unavailable) {
            add(name, kToolButtonSize);
        }
    }
    for (const auto& b : kSheetButtons) {
        for (auto name : {b.normal, b.over, b.held}) {
            add(name, kSheetButtonSize);
        }
    }
    add(kOnlineUserIcon, kStatusIconSize);
    add(kAlarmIcon, kStatusIconSize);
    add(kApplicationIcon, kApplicationIconSize);
    add(kLoginBackground, kLoginDialogSize);
    add(kLogo, kLogoSize);
    // The folder tree images form a single strip of kFolderTreeImageCount squares side by side, so
    // its width is the side times the count.
    add(kFolderTreeImages, {kFolderTreeImageSide * kFolderTreeImageCount, kFolderTreeImageSide});
    // The login dialog's buttons, by the string table, at the dialog's sizes.
    constexpr ImageSize kLoginButtons[] = {{36, 25}, {62, 25}, {62, 25},
                                           {83, 25}, {26, 24}, {26, 23}};
    // The string table holds the login button bitmaps in consecutive ids. i / 3 gives each group
    // of three one size: bitmaps 0 to 2 get {36, 25}, bitmaps 3 to 5 get {62, 25}, and so on.
    for (std::uint32_t i = 0; i < msg::kLoginButtonBitmapCount; ++i) {
        std::string name = resources::LoadString(msg::kLoginButtonBitmapsFirst + i);
        // Keeps the part after the last backslash. With no backslash, find_last_of returns npos,
        // npos + 1 wraps to 0, and the whole string is kept.
        name = name.substr(name.find_last_of('\\') + 1);
        add(name, kLoginButtons[i / 3]);
    }
    return names;
}

// The skin is the BMP folder beside the test binary; BinaryDirectory already ends with a slash.
std::string SkinDirectory() {
    return test::BinaryDirectory() + "BMP/";
}

TEST(Skin, EveryBitmapTheProgramAsksForExistsLoadsAndHasItsSize) {
    const auto names = NamesTheProgramAsksFor();
    // A lower bound on the count keeps a name list that came out nearly empty from passing with
    // nothing checked.
    EXPECT_GT(names.size(), 300u);
    for (const auto& [name, size] : names) {
        const QImage image(QString::fromStdString(SkinDirectory() + name));
        // ASSERT stops at the first file that does not load, instead of going on to report its
        // size.
        ASSERT_FALSE(image.isNull()) << name;
        // A width of 0 marks "any size", so only sized names have their dimensions compared.
        if (size.width != 0) {
            EXPECT_EQ(image.width(), size.width) << name;
            EXPECT_EQ(image.height(), size.height) << name;
        }
    }
    // Backgrounds and strips are drawn at their target size: never scaled.
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        // The backgrounds and the strip were entered at {0, 0} above; here their sizes are
        // compared with the layout's window and strip rectangles.
        const auto& g = kLayouts[layout];
        const QImage compact(
            QString::fromStdString(SkinDirectory() + CompactBackgroundName(layout)));
        const QImage extended(
            QString::fromStdString(SkinDirectory() + ExtendedBackgroundName(layout)));
        const QImage strip(QString::fromStdString(SkinDirectory() + StatusStripName(layout)));
        EXPECT_EQ(compact.size(), QSize(g.compactWindow.Width(), g.compactWindow.Height()));
        EXPECT_EQ(extended.size(), QSize(g.extendedWindow.Width(), g.extendedWindow.Height()));
        EXPECT_EQ(strip.size(), QSize(g.statusStrip.Width(), g.statusStrip.Height()));
    }
}

// Screens at twice the density get "name@2x.bmp": the same picture drawn at
// twice the size.
TEST(Skin, EveryBitmapAlsoComesAtTwiceTheSize) {
    for (const auto& [name, size] : NamesTheProgramAsksFor()) {
        const QImage plain(QString::fromStdString(SkinDirectory() + name));
        const std::string large = name.substr(0, name.rfind('.')) + "@2x.bmp";
        const QImage twice(QString::fromStdString(SkinDirectory() + large));
        ASSERT_FALSE(twice.isNull()) << large;
        // QSize * 2 doubles both sides, so a 36 x 25 image needs a 72 x 50 twin.
        EXPECT_EQ(twice.size(), plain.size() * 2) << large;
    }
}

TEST(Skin, EveryGeneratedFileIsA24BitBmp) {
    const QDir dir(QString::fromStdString(SkinDirectory()));
    // Lists every .bmp in the folder, including the @2x files and any file that is not in the
    // asked-for list.
    const auto files = dir.entryList({"*.bmp"}, QDir::Files);
    ASSERT_GT(files.size(), 300);
    for (const QString& file : files) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        // 30 bytes cover the 14-byte file header and the first 16 bytes of the info header, which
        // end with the bits-per-pixel field at bytes 28 and 29.
        const QByteArray head = f.read(30);
        ASSERT_EQ(head.size(), 30) << file.toStdString();
        EXPECT_EQ(head.left(2), QByteArray("BM")) << file.toStdString();
        // Builds the little-endian 16-bit value from the low byte at 28 and the high byte at 29;
        // the uint8_t casts keep bytes of 128 or more from being sign-extended.
        EXPECT_EQ(static_cast<std::uint8_t>(head[28]) | static_cast<std::uint8_t>(head[29]) << 8,
                  24)
            << file.toStdString();
    }
}

// The bytes of every file of a folder, by name.
std::map<QString, QByteArray> ReadAll(const std::string& path) {
    // A file that fails to open is left out of the map, and the caller's count and name checks
    // then report the difference.
    std::map<QString, QByteArray> files;
    const QDir dir(QString::fromStdString(path));
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            files[name] = f.readAll();
        }
    }
    return files;
}

TEST(Skin, TheGeneratorWritesTheSameBytesOnEveryRun) {
    test::TempDir dir;
    // Runs the generator twice, into folders "a" and "b" of one temporary directory; its output is
    // discarded and only its exit status is checked.
    for (const char* run : {"a", "b"}) {
        // Leak detection is turned off in the child, so a sanitizer leak report cannot make the
        // exit status nonzero.
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TRAVIK_SKIN_GEN +
                                    " " + dir.File(run) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const auto a = ReadAll(dir.File("a")), b = ReadAll(dir.File("b"));
    ASSERT_GT(a.size(), 300u);
    // Equal counts, together with every name of `a` being found in `b`, mean both folders hold the
    // same names.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name.toStdString();
        // Compares the whole contents of each file, byte for byte.
        EXPECT_TRUE(bytes == other->second) << name.toStdString() << " differs between runs";
    }
}

}  // namespace
}  // namespace travik::ui
