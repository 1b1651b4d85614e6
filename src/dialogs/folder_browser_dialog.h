// CDlgGetPath, "Destination Path": a tree of the places a user saves to
// (home, the root, removable media, other disks, and "Network Neighborhood"
// with the mounted shares), each folder's sub-folders listed when it is first
// expanded; OK gives the chosen folder.
#pragma once

#include <QDialog>
#include <QIcon>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_tree.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace travik::ui {
class CVtxButton;
}

namespace travik::dialogs {

// Opens the folder browser on `initialPath` (nothing selected when it is
// empty or lies nowhere in the tree); the chosen folder after OK (the
// initial path when nothing is selected), nothing after CANCEL.
std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& initialPath);

class CDlgGetPath : public QDialog {
  public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr const char* kTreeName = "Tree1";
    // Item data: the folder's path (empty for "Network Neighborhood").
    static constexpr int kPathRole = Qt::UserRole;

    // `sources` names the mount table and the home folder (tests give their own).
    explicit CDlgGetPath(QWidget* parent = nullptr, FolderSources sources = {});
    ~CDlgGetPath() override;

    // Before the dialog runs: the folder to open on.
    void SetPath(const std::string& path);
    // After OK: the chosen folder.
    const std::string& GetPath() const { return path_; }

    QTreeWidget* tree() const { return tree_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QTreeWidgetItem* InsertItem(const FolderNode& node, QTreeWidgetItem* parent);
    // Fills an item's children on its first expansion; true if any was added.
    bool PopulateTree(QTreeWidgetItem* item);
    void OnExpanded(QTreeWidgetItem* item);
    void OnCollapsed(QTreeWidgetItem* item);
    void OnSelectionChanged();
    void OnOk();
    QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const std::string& label);
    ui::CVtxButton* AddButton(int id, std::uint32_t firstBitmap);
    void SetPicture(QTreeWidgetItem* item, int picture);

    std::vector<QIcon> icons_;  // the tree's image strip, one icon per picture
    std::vector<FolderNode> roots_;
    std::string path_;
    QTreeWidget* tree_ = nullptr;
    QLineEdit* chosen_ = nullptr;
    ui::CVtxButton* ok_ = nullptr;
};

}  // namespace travik::dialogs
