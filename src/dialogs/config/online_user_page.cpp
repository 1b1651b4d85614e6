/*
 * Builds the Online User page: a six-column, view-only table of connected users and a refresh
 * button. Load and the button both call Refresh, which clears the table and adds one row per user
 * returned by RefreshOnlineUsers.
 */
#include "dialogs/config/online_user_page.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "config/config_sheet.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

COnlineUserPage::COnlineUserPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::OnlineUser, parent) {
    QGridLayout* grid = MakeGrid(this);
    AddLabel(grid, Text(msg::sheet::kOnlineUsers), 0);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("users"));
    list_->setRootIsDecorated(false);
    list_->setAlternatingRowColors(true);
    // Rows can't be selected; the table is for viewing only.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHeaderLabels({Text(msg::sheet::kNameColumn), Text(msg::sheet::kAddressColumn),
                            Text(msg::sheet::kLevelColumn), Text(msg::sheet::kChannelColumn),
                            Text(msg::sheet::kResolutionColumn), Text(msg::sheet::kQualityColumn)});
    // Columns fit their contents, and the last column takes the remaining width.
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    grid->addWidget(list_, 1, 0, 1, 2);
    auto* refresh = MakeButton(this, Text(msg::sheet::kInfoRefresh), "refresh");
    grid->addWidget(refresh, 2, 1, Qt::AlignRight);
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
}

void COnlineUserPage::Load() {
    // Each first showing queries the users anew; there is nothing else to load.
    Refresh();
}

void COnlineUserPage::Refresh() {
    // A failed query has shown 4032; the table then holds what it held.
    list_->clear();
    // Each row follows the header order: name, address, level, channel, resolution, quality.
    for (const auto& user : cfg::RefreshOnlineUsers()) {
        // The level goes through LevelText, and qualityText is used as a string number for Text.
        list_->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(user.name), QString::fromStdString(user.address),
             QString::fromStdString(cfg::LevelText(user.level)),
             QString::fromStdString(user.channel), QString::fromStdString(user.resolution),
             Text(static_cast<std::uint32_t>(user.qualityText))}));
    }
}

}  // namespace travik::dialogs::config
