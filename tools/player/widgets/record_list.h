// The record files of the open file's folder with their start and end times;
// activating one opens it.
#pragma once

#include <QTreeWidget>

namespace travik::player {

class RecordList : public QTreeWidget {
    Q_OBJECT
  public:
    explicit RecordList(QWidget* parent = nullptr);
    // Lists `folder` and selects `current`.
    void ShowFolder(const QString& folder, const QString& current);

  signals:
    void openRequested(const QString& path);
};

}  // namespace travik::player
