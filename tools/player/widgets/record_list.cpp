/*
 * Fills a four-column list from ListRecordFolder with each record file's name, first and last
 * time, and picture count. Files that aren't record files are still listed, greyed and marked.
 * Each row keeps the file's path in column 0's user data, and activating the row sends that path
 * out through openRequested.
 */
#include "record_list.h"

#include <QHeaderView>

#include "capture/record_verify.h"
#include "model/record_folder.h"
#include "player_text.h"

namespace travik::player {
namespace {

// An absent time shows the cut-list text instead. A present one is formatted in local time and cut
// to its first 19 characters.
QString TimeText(const std::optional<capture::SystemTime>& t) {
    if (!t) {
        return Text(msg::kListCut);
    }
    return QString::fromStdString(capture::FormatLocalTime(*t)).left(19);
}

}  // namespace

RecordList::RecordList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(4);
    setHeaderLabels({Text(msg::kListFile), Text(msg::kListStart), Text(msg::kListEnd),
                     Text(msg::kListPictures)});
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Activating any row emits its stored path, including a row for a file that isn't a record
    // file.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        emit openRequested(item->data(0, Qt::UserRole).toString());
    });
}

void RecordList::ShowFolder(const QString& folder, const QString& current) {
    clear();
    for (const auto& file : ListRecordFolder(folder.toStdString())) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(file.name));
        item->setData(0, Qt::UserRole, QString::fromStdString(file.path));
        // Non-record files get no times or count and are never selected, even when their path
        // equals current.
        if (!file.recordFile) {
            item->setText(1, Text(msg::kListNotRecordFile));
            item->setForeground(0, QColor("#5C6570"));
            continue;
        }
        item->setText(1, TimeText(file.first));
        item->setText(2, TimeText(file.last));
        item->setText(3, QString::number(file.headerPictures));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        if (QString::fromStdString(file.path) == current) {
            setCurrentItem(item);
        }
    }
}

}  // namespace travik::player
