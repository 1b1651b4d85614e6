// The folder browser over a fake mount table and a temporary folder tree: the
// places at the top, sub-folders listed only on expansion, empty and
// unreadable folders without an expand button (and without a message), the
// initial folder opened and selected, and what OK and CANCEL give back.
#include "dialogs/folder_browser_dialog.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "dialogs/folder_browser_fixture.h"
#include "ui/support/ui_fixture.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;

// Root reads every folder; for the length of a test the calling thread gives
// up that right (its other rights stay), so that a folder of mode 000 is
// unreadable as it is for any user. A test run by a user needs nothing.
class WithoutReadOverride {
  public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (dropped_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

QStringList Labels(QTreeWidget* tree, QTreeWidgetItem* parent) {
    QStringList labels;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        labels << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    }
    return labels;
}

bool HasExpandButton(QTreeWidgetItem* item) {
    return item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || item->childCount() > 0;
}

class FolderBrowserTest : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        dialog = std::make_unique<CDlgGetPath>(nullptr, fixture.Sources());
        tree = dialog->tree();
        dialog->show();
    }
    ui::CVtxButton* Button(int id) {
        return dialog->findChild<ui::CVtxButton*>(QString::number(id));
    }
    QTreeWidgetItem* Top(const char* label) { return ItemNamed(tree, nullptr, label); }

    test::FolderBrowserFixture fixture;
    std::unique_ptr<CDlgGetPath> dialog;
    QTreeWidget* tree = nullptr;
};

TEST_F(FolderBrowserTest, TopLevelIsHomeTheRootTheDisksAndTheMountedShares) {
    EXPECT_EQ(dialog->windowTitle(), "Destination Path");
    EXPECT_EQ(Labels(tree, nullptr),
              (QStringList{"Home", "/", "CAMERA CARD", QString::fromStdString(fixture.Path("disk")),
                           "Network Neighborhood"}));
    EXPECT_EQ(tree->selectedItems().size(), 0);
    EXPECT_FALSE(Button(CDlgGetPath::kIdOk)->isEnabled()) << "nothing chosen yet";

    // The shares appear when the network is opened; choosing one gives the
    // folder it is mounted on.
    QTreeWidgetItem* network = Top("Network Neighborhood");
    EXPECT_EQ(network->childCount(), 0);
    network->setExpanded(true);
    ASSERT_EQ(Labels(tree, network), QStringList{"//nas/video"});
    network->setSelected(true);
    EXPECT_FALSE(Button(CDlgGetPath::kIdOk)->isEnabled()) << "the network itself is no folder";
    network->setSelected(false);
    network->child(0)->setSelected(true);
    QTest::mouseClick(Button(CDlgGetPath::kIdOk), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetPath(), fixture.Path("nas"));
}

TEST_F(FolderBrowserTest, SubfoldersAreListedWhenAFolderIsFirstOpened) {
    QTreeWidgetItem* home = Top("Home");
    EXPECT_TRUE(HasExpandButton(home));
    EXPECT_EQ(home->childCount(), 0) << "nothing listed before it is opened";
    home->setExpanded(true);
    // Folders only, in name order, hidden ones left out.
    EXPECT_EQ(Labels(tree, home), (QStringList{"Empty", "Pictures", "Videos"}));
    QTreeWidgetItem* videos = ItemNamed(tree, home, "Videos");
    EXPECT_EQ(videos->childCount(), 0);
    videos->setExpanded(true);
    EXPECT_EQ(Labels(tree, videos), (QStringList{"2024", "2025"}));

    // An empty folder loses its expand button the first time it is opened.
    QTreeWidgetItem* empty = ItemNamed(tree, home, "Empty");
    EXPECT_TRUE(HasExpandButton(empty));
    empty->setExpanded(true);
    EXPECT_FALSE(HasExpandButton(empty));
    EXPECT_FALSE(empty->isExpanded());

    // Choosing a folder: the line below the tree shows it, OK gives it.
    videos->child(0)->setSelected(true);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("chosen")->text().toStdString(),
              fixture.Path("home/Videos/2024"));
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetPath(), fixture.Path("home/Videos/2024"));
}

TEST_F(FolderBrowserTest, UnreadableFoldersAreShownClosedWithoutAMessage) {
    fs::create_directories(fixture.tree.File("home/Private/inside"));
    fs::permissions(fixture.tree.File("home/Private"), fs::perms::none);
    {
        WithoutReadOverride asAnyUser;
        CDlgGetPath browser(nullptr, fixture.Sources());
        browser.show();
        QTreeWidgetItem* home = ItemNamed(browser.tree(), nullptr, "Home");
        home->setExpanded(true);
        QTreeWidgetItem* locked = ItemNamed(browser.tree(), home, "Private");
        ASSERT_NE(locked, nullptr) << "shown";
        EXPECT_FALSE(HasExpandButton(locked));
        locked->setExpanded(true);
        EXPECT_EQ(locked->childCount(), 0);
        // A removable medium that is not there is shown closed too.
        EXPECT_FALSE(HasExpandButton(ItemNamed(browser.tree(), nullptr, "CAMERA CARD")));
    }
    fs::permissions(fixture.tree.File("home/Private"), fs::perms::owner_all);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(FolderBrowserTest, OpensOnTheInitialFolderAsFarAsItExists) {
    struct Case {
        std::string initial;
        std::string selected;  // empty: nothing
    };
    const Case cases[] = {
        {fixture.Path("home/Videos/2024/January"), fixture.Path("home/Videos/2024/January")},
        {fixture.Path("home/Videos/2024/January") + "/", fixture.Path("home/Videos/2024/January")},
        {fixture.Path("home/Videos/gone/deeper"), fixture.Path("home/Videos")},
        {fixture.Path("nas/cam2"), fixture.Path("nas/cam2")},
        {fixture.Path("disk"), fixture.Path("disk")},
        {"", ""},
    };
    for (const Case& c : cases) {
        CDlgGetPath browser(nullptr, fixture.Sources());
        browser.SetPath(c.initial);
        const auto selected = browser.tree()->selectedItems();
        if (c.selected.empty()) {
            EXPECT_TRUE(selected.isEmpty()) << c.initial;
            continue;
        }
        ASSERT_EQ(selected.size(), 1) << c.initial;
        EXPECT_EQ(selected.front()->data(0, CDlgGetPath::kPathRole).toString().toStdString(),
                  c.selected)
            << c.initial;
        for (auto* up = selected.front()->parent(); up; up = up->parent()) {
            EXPECT_TRUE(up->isExpanded()) << c.initial;
        }
    }
}

// OK with no folder selected keeps the folder the browser was opened on: a
// path the tree doesn't show, or a selection the user took away.
TEST_F(FolderBrowserTest, OkWithNothingSelectedGivesTheInitialFolder) {
    const std::string outside = "/no/such/place/for/records";
    const std::string inside = fixture.Path("home/Pictures");
    for (const std::string& initial : {outside, inside}) {
        CDlgGetPath browser(nullptr, fixture.Sources());
        browser.SetPath(initial);
        browser.show();
        browser.tree()->clearSelection();
        auto* ok = browser.findChild<ui::CVtxButton*>(QString::number(CDlgGetPath::kIdOk));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isEnabled()) << initial;
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(browser.result(), QDialog::Accepted) << initial;
        EXPECT_EQ(browser.GetPath(), initial);
    }
}

TEST_F(FolderBrowserTest, CancelGivesNothingAndOkTheChosenFolder) {
    const std::string start = fixture.Path("home/Pictures");
    auto answer = [](int button) {
        QTimer::singleShot(0, [button] {
            auto* shown = test::VisibleTopLevel<CDlgGetPath>();
            ASSERT_NE(shown, nullptr);
            QTest::mouseClick(shown->findChild<ui::CVtxButton*>(QString::number(button)),
                              Qt::LeftButton);
        });
    };
    dialog->hide();
    answer(CDlgGetPath::kIdCancel);
    EXPECT_EQ(BrowseForFolder(nullptr, start), std::nullopt);
    answer(CDlgGetPath::kIdOk);
    // The program's own places (the real mount table and home) hold the temporary folder.
    EXPECT_EQ(BrowseForFolder(nullptr, start), start);
}

}  // namespace
}  // namespace travik::dialogs
