/*
 * Shows a folder tree for choosing a destination path. The constructor builds the top-level nodes
 * from FolderRoots. A node's children are listed only when it is first expanded, by PopulateTree,
 * which reads either the network root's stored shares or Subfolders for the node's path. SetPath
 * records a starting folder and opens the tree down to it along the trail from LocateFolder. OnOk
 * then accepts the selected node's path or, with nothing selected, that starting folder.
 */
#include "dialogs/folder_browser_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "dialogs/card_style.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 400;
constexpr int kMargin = 10;

// Pictures of the tree's image strip.
enum Picture {
    // Positions of tiles in the image strip, counted from the left; positions not named here are
    // not used.
    kClosedFolder = 0,
    kOpenFolder = 1,
    kRemovable = 2,
    kFixedDisk = 3,
    kCdRom = 5,
    kNetworkRoot = 7,
    kShare = 9,
    kHome = 10,
};

// Root and Disk share the fixed-disk picture. Folder, and any value not listed, gets the closed
// folder.
Picture PictureOf(FolderKind kind) {
    switch (kind) {
        case FolderKind::Home:
            return kHome;
        case FolderKind::Root:
        case FolderKind::Disk:
            return kFixedDisk;
        case FolderKind::Removable:
            return kRemovable;
        case FolderKind::Optical:
            return kCdRom;
        case FolderKind::Network:
            return kNetworkRoot;
        case FolderKind::Share:
            return kShare;
        case FolderKind::Folder:
            break;
    }
    return kClosedFolder;
}

// The strip's pictures with white as the mask colour; none when the file is
// missing (the tree then shows names only).
std::vector<QIcon> TreeIcons() {
    std::vector<QIcon> icons;
    const QImage strip = ui::LoadSkinImage(ui::kFolderTreeImages);
    const int side = ui::kFolderTreeImageSide;
    // The strip must hold kFolderTreeImageCount square tiles side by side. A smaller or missing
    // image gives an empty list, and SetPicture then sets no icons.
    if (strip.width() < side * ui::kFolderTreeImageCount || strip.height() < side) {
        return icons;
    }
    for (int i = 0; i < ui::kFolderTreeImageCount; ++i) {
        // Tile i is cut at x = i * side, so its index in icons matches the Picture numbers.
        QPixmap picture = QPixmap::fromImage(strip.copy(i * side, 0, side, side));
        picture.setMask(picture.createMaskFromColor(Qt::white));
        icons.emplace_back(picture);
    }
    return icons;
}

// Item data beside the path: what the item is, and whether its children were listed.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kListedRole = Qt::UserRole + 2;
// Set only on top-level items, in the constructor. PopulateTree reads it for the network root to
// find that root's entry in roots_.
constexpr int kRootIndexRole = Qt::UserRole + 3;  // the top-level node it shows

}  // namespace

std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& initialPath) {
    // The starting folder is set before exec(), so the tree opens at it.
    CDlgGetPath dialog(parent);
    dialog.SetPath(initialPath);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.GetPath();
}

CDlgGetPath::CDlgGetPath(QWidget* parent, FolderSources sources) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(resources::LoadString(msg::kDestinationPath)));
    setFixedSize(kWidth, kHeight);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::fromLatin1(kTreeName));
    tree_->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, 306);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setIconSize(QSize(ui::kFolderTreeImageSide, ui::kFolderTreeImageSide));
    tree_->setStyleSheet(CardListStyle());
    // Rows as wide as the tree (the selection too); long names scroll sideways.
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(true);

    chosen_ = new QLineEdit(this);
    chosen_->setObjectName(QStringLiteral("chosen"));
    chosen_->setGeometry(kMargin, 324, kWidth - 2 * kMargin, 25);
    chosen_->setReadOnly(true);
    chosen_->setFocusPolicy(Qt::NoFocus);
    chosen_->setStyleSheet(CardEditStyle());

    // Each button takes three consecutive string-table entries for its images: OK uses
    // kLoginButtonBitmapsFirst to +2, and CANCEL uses +3 to +5.
    ok_ = AddButton(kIdOk, msg::kLoginButtonBitmapsFirst);
    auto* cancel = AddButton(kIdCancel, msg::kLoginButtonBitmapsFirst + 3);
    // Cancel sits in the bottom-right corner and OK 10 pixels to its left, using the sizes
    // AddButton gave them.
    cancel->move(kWidth - kMargin - cancel->width(), kHeight - kMargin - cancel->height());
    ok_->move(cancel->x() - 10 - ok_->width(), cancel->y());
    ok_->setEnabled(false);
    connect(ok_, &QAbstractButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);

    icons_ = TreeIcons();
    roots_ = FolderRoots(sources);
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        QTreeWidgetItem* item = InsertItem(roots_[i], nullptr);
        item->setData(0, kRootIndexRole, static_cast<int>(i));
    }
    // Connected only after the roots are inserted, so building the tree calls none of these
    // handlers.
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](auto* item) { OnExpanded(item); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](auto* item) { OnCollapsed(item); });
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

CDlgGetPath::~CDlgGetPath() = default;

ui::CVtxButton* CDlgGetPath::AddButton(int id, std::uint32_t firstBitmap) {
    // The login dialog's OK and CANCEL images, so both dialogs look alike.
    auto* button = new ui::CVtxButton(this);
    button->setObjectName(QString::number(id));
    auto file = [&](std::uint32_t i) {
        return ui::SkinFile(resources::LoadString(firstBitmap + i));
    };
    button->LoadButtonBitmap(file(0), file(1), file(2), ui::CVtxButton::kStylePush);
    const QImage face(file(0));
    // Sized to the normal-state image, or 62 by 25 when that image does not load.
    button->resize(face.isNull() ? QSize(62, 25) : face.size());
    return button;
}

QTreeWidgetItem* CDlgGetPath::InsertItem(const FolderNode& node, QTreeWidgetItem* parent) {
    // A null parent makes the item a top-level item of tree_.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, QString::fromStdString(node.label));
    item->setData(0, kPathRole, QString::fromStdString(node.path));
    item->setData(0, kKindRole, static_cast<int>(node.kind));
    item->setToolTip(0, QString::fromStdString(node.path));
    SetPicture(item, PictureOf(node.kind));
    // Every folder that can be listed may have sub-folders: whether it has
    // is found out when it is first opened.
    item->setChildIndicatorPolicy(node.expandable ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicator);
    return item;
}

bool CDlgGetPath::PopulateTree(QTreeWidgetItem* item) {
    // The listed flag is set before listing, so a node is read from disk or from roots_ at most
    // once. Later calls only report whether it has children.
    if (item->data(0, kListedRole).toBool()) {
        return item->childCount() > 0;
    }
    item->setData(0, kListedRole, true);
    const auto kind = static_cast<FolderKind>(item->data(0, kKindRole).toInt());
    // The network root's shares come from roots_ as FolderRoots supplied them, not from listing a
    // path. roots_.at throws if the stored index is out of range.
    if (kind == FolderKind::Network) {
        const auto index = static_cast<std::size_t>(item->data(0, kRootIndexRole).toInt());
        for (const FolderNode& share : roots_.at(index).children) {
            InsertItem(share, item);
        }
    } else {
        for (const FolderNode& folder :
             Subfolders(item->data(0, kPathRole).toString().toStdString())) {
            InsertItem(folder, item);
        }
    }
    return item->childCount() > 0;
}

void CDlgGetPath::OnExpanded(QTreeWidgetItem* item) {
    if (!PopulateTree(item)) {
        // Nothing inside: the expand button goes.
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        item->setExpanded(false);
        return;
    }
    // Only plain folders switch pictures; drives, shares and the home node keep theirs when opened
    // or closed.
    if (item->data(0, kKindRole).toInt() == static_cast<int>(FolderKind::Folder)) {
        SetPicture(item, kOpenFolder);
    }
}

void CDlgGetPath::OnCollapsed(QTreeWidgetItem* item) {
    if (item->data(0, kKindRole).toInt() == static_cast<int>(FolderKind::Folder)) {
        SetPicture(item, kClosedFolder);
    }
}

void CDlgGetPath::SetPicture(QTreeWidgetItem* item, int picture) {
    // A picture out of range leaves the item without an icon; when the strip failed to load, that
    // holds for every picture.
    if (picture >= 0 && static_cast<std::size_t>(picture) < icons_.size()) {
        item->setIcon(0, icons_[static_cast<std::size_t>(picture)]);
    }
}

void CDlgGetPath::keyPressEvent(QKeyEvent* event) {
    // Return and Enter go to OnOk even while OK is disabled, and OnOk decides whether to accept.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOk();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape cancels
}

void CDlgGetPath::OnSelectionChanged() {
    const auto selected = tree_->selectedItems();
    const QString path =
        selected.isEmpty() ? QString() : selected.front()->data(0, kPathRole).toString();
    chosen_->setText(path);
    // Shows the start of a long path rather than its end.
    chosen_->setCursorPosition(0);
    // "Network Neighborhood" itself is no folder to save to; with nothing
    // selected OK keeps the folder the dialog was opened on.
    ok_->setEnabled(selected.isEmpty() ? !path_.empty() : !path.isEmpty());
}

QTreeWidgetItem* CDlgGetPath::ChildNamed(QTreeWidgetItem* parent, const std::string& label) {
    const QString wanted = QString::fromStdString(label);
    for (int i = 0; i < parent->childCount(); ++i) {
        // Matches the displayed label exactly, case included; the first match wins.
        if (parent->child(i)->text(0) == wanted) {
            return parent->child(i);
        }
    }
    return nullptr;
}

void CDlgGetPath::SetPath(const std::string& path) {
    // Set before clearSelection, so if clearing emits a selection change, OnSelectionChanged
    // already sees the new starting folder.
    path_ = path;
    tree_->clearSelection();
    const auto trail = path.empty() ? std::nullopt : LocateFolder(roots_, path);
    if (!trail) {
        return;
    }
    // Open the tree down to the folder, as far as it exists.
    QTreeWidgetItem* item = tree_->topLevelItem(static_cast<int>(trail->root));
    if (trail->share) {
        item->setExpanded(true);
        item = item->child(static_cast<int>(*trail->share));
    }
    for (const std::string& name : trail->below) {
        // Stops at the first name that cannot be found and selects the deepest folder that exists.
        // For names {a, b} where only a exists, a is selected.
        if (item == nullptr || !PopulateTree(item)) {
            break;
        }
        QTreeWidgetItem* child = ChildNamed(item, name);
        if (child == nullptr) {
            break;
        }
        item->setExpanded(true);
        item = child;
    }
    // Null only when the share index named no child, in which case nothing is selected.
    if (item != nullptr) {
        item->setSelected(true);
        tree_->setCurrentItem(item);
        tree_->scrollToItem(item);
    }
}

void CDlgGetPath::OnOk() {
    const auto selected = tree_->selectedItems();
    if (selected.isEmpty()) {
        // Nothing chosen: the folder the dialog was opened on stands.
        if (!path_.empty()) {
            accept();
        }
        return;
    }
    const QString path = selected.front()->data(0, kPathRole).toString();
    // An item without a path, such as the network root, neither accepts nor closes the dialog.
    if (path.isEmpty()) {
        return;
    }
    path_ = path.toStdString();
    accept();
}

}  // namespace travik::dialogs
