// The folder browser on a real X server: collapsed, opened down to a folder,
// and with a network share chosen. The screenshots are for a person to look
// at; the checks look at chosen points only (the tree's white, the selection's
// accent, the folder pictures drawn).
#include <gtest/gtest.h>

#include <QTest>

#include "dialogs/folder_browser_dialog.h"
#include "dialogs/folder_browser_fixture.h"
#include "ui/support/ui_fixture.h"

namespace travik::dialogs {
namespace {

using test::ItemNamed;
using test::SaveScreenshot;
using test::WaitUntil;

// Pixels of `image` inside `r` within `tolerance` of `colour`.
int CountNear(const QImage& image, const QRect& r, QColor colour, int tolerance = 12) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance &&
                 std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return n;
}

class FolderBrowserOnScreen : public test::UiKernelTest {
  protected:
    QImage Shot(CDlgGetPath& dialog, const std::string& name) {
        QTest::qWait(50);
        const QImage image = dialog.grab().toImage();
        SaveScreenshot(image, name);
        return image;
    }
    // Where `item` is drawn, in the dialog's coordinates.
    static QRect RowOf(CDlgGetPath& dialog, QTreeWidgetItem* item) {
        QTreeWidget* tree = dialog.tree();
        const QRect r = tree->visualItemRect(item);
        return QRect(tree->viewport()->mapTo(&dialog, r.topLeft()), r.size());
    }
    test::FolderBrowserFixture fixture;
};

TEST_F(FolderBrowserOnScreen, CollapsedOpenedAndWithAShare) {
    CDlgGetPath dialog(nullptr, fixture.Sources());
    dialog.show();
    ASSERT_TRUE(
        WaitUntil([&] { return dialog.isVisible() && dialog.windowHandle()->isExposed(); }));

    QImage image = Shot(dialog, "folder_browser_collapsed");
    QTreeWidgetItem* home = ItemNamed(dialog.tree(), nullptr, "Home");
    const QRect homeRow = RowOf(dialog, home);
    // The tree is white, and the home picture is drawn at the row's left.
    EXPECT_GT(CountNear(image, QRect(20, 250, 100, 40), Qt::white), 3500);
    EXPECT_GT(homeRow.height(), 16);
    EXPECT_LT(
        CountNear(image, QRect(homeRow.left(), homeRow.top(), 60, homeRow.height()), Qt::white),
        60 * homeRow.height() - 40)
        << "something besides white: the expand button and the picture";

    dialog.SetPath(fixture.Path("home/Videos/2024"));
    image = Shot(dialog, "folder_browser_opened");
    QTreeWidgetItem* chosen = dialog.tree()->selectedItems().value(0);
    ASSERT_NE(chosen, nullptr);
    const QRect row = RowOf(dialog, chosen);
    EXPECT_GT(CountNear(image, row, QColor(0x3d, 0xa5, 0xff)), row.width() * row.height() / 3)
        << "the chosen folder in the accent colour";

    QTreeWidgetItem* network = ItemNamed(dialog.tree(), nullptr, "Network Neighborhood");
    home->setExpanded(false);
    network->setExpanded(true);
    dialog.tree()->clearSelection();
    network->child(0)->setSelected(true);
    Shot(dialog, "folder_browser_share");
    dialog.reject();
}

}  // namespace
}  // namespace travik::dialogs
