// The alarm list: the alarms of the alarm log, newest first, narrowed to a
// day and a channel; a double-click or Enter plays the alarm's record file
// from its first picture. A row whose file is gone says so and plays nothing.
#pragma once

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "capture/alarm_list.h"
#include "dialogs/player_start.h"
#include "dialogs/skinned_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace travik::dialogs {

class AlarmListDialog : public SkinnedDialog {
  public:
    static constexpr const char* kList = "alarms";
    static constexpr const char* kDayFilter = "day";
    static constexpr const char* kChannelFilter = "channel";
    static constexpr const char* kNote = "note";
    static constexpr const char* kPlay = "play";

    // Plays a row; false when it could not.
    using Play = std::function<bool(const capture::AlarmRow& row)>;

    // Reads the log at `logPath` now; `play` plays the chosen row.
    AlarmListDialog(std::string logPath, Play play, QWidget* parent = nullptr);

    // Reads the log again, keeping the filters where they can be kept.
    void Reload();
    // Plays the current row unless its file is gone.
    void PlayCurrent();
    // The rows on show.
    const std::vector<capture::AlarmListEntry>& entries() const { return entries_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillFilters();
    void FillList();

    std::string logPath_;
    Play play_;
    capture::FileExists exists_ = capture::RecordFileExists;
    std::vector<capture::AlarmRow> rows_;
    std::vector<capture::AlarmListEntry> entries_;
    QComboBox* day_ = nullptr;
    QComboBox* channel_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* playButton_ = nullptr;
    bool filling_ = false;
};

// The record player and its arguments that play `row`: `program` with the
// row's file and its first picture.
PlayerCommand PlayerCommandFor(const QString& program, const capture::AlarmRow& row);

// Starts the record player beside this program on `row`.
bool LaunchPlayer(const capture::AlarmRow& row, const StartPlayer& start = StartPlayerDetached);

// The viewer's alarm list: the program's alarm log, each row played in a new
// record player started through `start`.
void ShowAlarmList(QWidget* parent, const StartPlayer& start = StartPlayerDetached);

}  // namespace travik::dialogs
