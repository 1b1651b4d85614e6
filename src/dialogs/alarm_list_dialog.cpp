/*
 * Lists the alarm log's rows in a tree, with day and channel filters, and plays a chosen row
 * through a function the caller supplies. Reload reads the log into rows_, FillFilters rebuilds
 * both combo boxes from those rows and keeps earlier choices where it can, and FillList gets the
 * filtered entries from capture::AlarmListEntries and shows them. Each tree item keeps its index
 * into entries_. PlayCurrent maps the current item back to its entry, checks that it was recorded
 * and that its file still exists, and then calls play_. The free functions build the record
 * player's command line and start it for ShowAlarmList.
 */
#include "dialogs/alarm_list_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <array>

#include "capture/player_launch.h"
#include "dialogs/card_style.h"
#include "dialogs/dialog_widgets.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace travik::dialogs {
namespace {

constexpr QSize kSize{640, 440};
// This item data role holds the row's index into entries_, which PlayCurrent reads back.
constexpr int kEntryRole = Qt::UserRole;

struct ListColumn {
    std::uint32_t header;
    int width;
};
constexpr std::array<ListColumn, 5> kColumns = {{
    {msg::kAlarmListTime, 150},
    {msg::kAlarmListChannel, 80},
    {msg::kAlarmListDetail, 96},
    {msg::kAlarmListDuration, 70},
    {msg::kAlarmListFile, 180},
}};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A text with its one "%s" filled in.
QString Filled(std::uint32_t id, const QString& value) {
    // Both the format and the value pass through UTF-8, so a path with non-ASCII characters keeps
    // them.
    return QString::asprintf(LoadText(id).toUtf8().constData(), value.toUtf8().constData());
}

// "2026-12-13 20:23:21": the local time without its offset, which the tool
// tip gives.
QString StartText(const capture::AlarmLogTime& time) {
    // section keeps the first two space-separated fields and drops whatever follows.
    return Q(capture::LocalText(time)).section(' ', 0, 1);
}

}  // namespace

AlarmListDialog::AlarmListDialog(std::string logPath, Play play, QWidget* parent)
    : SkinnedDialog(parent, kSize), logPath_(std::move(logPath)), play_(std::move(play)) {
    SetTitle(LoadText(msg::kAlarmListTitle));
    AddCard(QRect(12, 38, kSize.width() - 24, kSize.height() - 38 - 48));

    MakeCardLabel(this, LoadText(msg::kAlarmListDay), QRect(22, 46, 70, 25), true);
    day_ = new QComboBox(this);
    day_->setObjectName(kDayFilter);
    day_->setGeometry(94, 46, 150, 25);
    day_->setStyleSheet(CardEditStyle());
    MakeCardLabel(this, LoadText(msg::kAlarmListChannel), QRect(262, 46, 80, 25), true);
    channel_ = new QComboBox(this);
    channel_->setObjectName(kChannelFilter);
    channel_->setGeometry(344, 46, 90, 25);
    channel_->setStyleSheet(CardEditStyle());
    for (QComboBox* box : {day_, channel_}) {
        // While FillFilters clears and refills the boxes, filling_ suppresses these signals, so
        // the list is filled once at the end of Reload instead of once per change.
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) {
                FillList();
            }
        });
    }

    list_ = new QTreeWidget(this);
    list_->setObjectName(kList);
    list_->setGeometry(20, 80, kSize.width() - 40, kSize.height() - 80 - 48 - 34);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setColumnCount(static_cast<int>(kColumns.size()));
    QStringList headers;
    for (const ListColumn& c : kColumns) {
        headers << LoadText(c.header);
    }
    list_->setHeaderLabels(headers);
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        list_->setColumnWidth(static_cast<int>(i), kColumns[i].width);
    }
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionsMovable(false);
    StyleCardList(*list_);
    // A double-click plays the row, and so does Enter (eventFilter): not
    // itemActivated, which styles give to a single click.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { PlayCurrent(); });
    // The filter watches the tree itself, where key presses arrive, unlike a viewport filter.
    list_->installEventFilter(this);

    note_ =
        MakeCardLabel(this, QString(), QRect(22, kSize.height() - 48 - 30, kSize.width() - 44, 22));
    note_->setObjectName(kNote);
    note_->setWordWrap(true);

    const int bandY = kSize.height() - 36;
    playButton_ = MakeButton(this, LoadText(msg::kAlarmListPlay),
                             QRect(kSize.width() - 172, bandY, 74, 25), ButtonFace::Primary);
    playButton_->setObjectName(kPlay);
    auto* close = MakeButton(this, LoadText(msg::kAlarmListClose),
                             QRect(kSize.width() - 92, bandY, 74, 25), ButtonFace::Dark);
    connect(playButton_, &QPushButton::clicked, this, [this] { PlayCurrent(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    Reload();
}

bool AlarmListDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PlayCurrent();
            return true;
        }
    }
    return SkinnedDialog::eventFilter(watched, event);
}

void AlarmListDialog::Reload() {
    auto rows = capture::ReadAlarmLog(logPath_);
    // A failed read leaves rows_ empty, but FillFilters and FillList still run, so stale filters
    // and rows are cleared.
    rows_ = rows ? std::move(*rows) : std::vector<capture::AlarmRow>();
    FillFilters();
    FillList();
    // This note is set after FillList, replacing the empty-list text it has just written.
    if (!rows) {
        // A log not written yet is an empty list, not a fault.
        note_->setText(QFileInfo::exists(Q(logPath_))
                           ? Filled(msg::kAlarmListCannotRead, Q(logPath_))
                           : LoadText(msg::kAlarmListEmpty));
    }
}

void AlarmListDialog::FillFilters() {
    filling_ = true;
    // The choices are saved by their data before clearing. A day or channel no longer offered
    // gives -1 from findData, which max turns into 0, the "All" entry.
    const QVariant day = day_->currentData();
    const QVariant channel = channel_->currentData();
    day_->clear();
    channel_->clear();
    day_->addItem(LoadText(msg::kAlarmListAll));
    channel_->addItem(LoadText(msg::kAlarmListAll));
    for (const std::string& d : capture::AlarmDays(rows_)) {
        day_->addItem(Q(d), Q(d));
    }
    for (std::uint8_t c : capture::AlarmChannels(rows_)) {
        // The channel is stored as an int so that it compares equal to the saved choice and can be
        // read back with toInt.
        channel_->addItem(QString::number(c), int{c});
    }
    day_->setCurrentIndex(std::max(0, day_->findData(day)));
    channel_->setCurrentIndex(std::max(0, channel_->findData(channel)));
    filling_ = false;
}

void AlarmListDialog::FillList() {
    capture::AlarmListFilter filter;
    // The "All" entries carry no data, so an invalid value means no filter on that field.
    if (day_->currentData().isValid()) {
        filter.day = day_->currentData().toString().toStdString();
    }
    if (channel_->currentData().isValid()) {
        filter.channel = static_cast<std::uint8_t>(channel_->currentData().toInt());
    }
    // exists_ lets the entries mark rows whose record file is gone.
    entries_ = capture::AlarmListEntries(rows_, filter, exists_);
    list_->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const capture::AlarmListEntry& e = entries_[i];
        const QString file = Q(e.row.recordFile);
        auto* item = new QTreeWidgetItem(
            list_,
            {StartText(e.row.start), QString::number(e.row.channel), QString::number(e.row.detail),
             e.durationMs ? Q(capture::DurationText(*e.durationMs)) : LoadText(msg::kAlarmListOpen),
             !e.recorded  ? LoadText(msg::kAlarmListNotRecorded)
             : e.fileGone ? LoadText(msg::kAlarmListGone)
                          : QFileInfo(file).fileName()});
        item->setData(0, kEntryRole, static_cast<int>(i));
        item->setToolTip(0, Q(capture::LocalText(e.row.start)));
        item->setToolTip(4, file);
        // Rows with nothing to play are greyed in every column, but they can still be selected.
        if (e.fileGone || !e.recorded) {
            for (int c = 0; c < item->columnCount(); ++c) {
                item->setForeground(c, QColor(0x88, 0x88, 0x88));
            }
        }
    }
    // The first row is made current, so Enter or Play works at once.
    if (!entries_.empty()) {
        list_->setCurrentItem(list_->topLevelItem(0));
    }
    // A filter that hides every row clears the note and only disables Play. The empty-log text
    // shows only when the log has no rows at all.
    note_->setText(rows_.empty() ? LoadText(msg::kAlarmListEmpty) : QString());
    playButton_->setEnabled(!entries_.empty());
}

void AlarmListDialog::PlayCurrent() {
    const QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    const int i = item->data(0, kEntryRole).toInt();
    // A stale or missing index plays nothing.
    if (i < 0 || static_cast<std::size_t>(i) >= entries_.size()) {
        return;
    }
    const capture::AlarmListEntry& e = entries_[static_cast<std::size_t>(i)];
    if (!e.recorded) {
        note_->setText(LoadText(msg::kAlarmListNothingToPlay));
        return;
    }
    // Looked at again: the file may have gone since the list was filled.
    if (e.fileGone || !exists_(e.row.recordFile)) {
        note_->setText(Filled(msg::kAlarmListFileGone, Q(e.row.recordFile)));
        return;
    }
    note_->clear();
    // With no play_ set, nothing is played and no note is shown.
    if (play_ && !play_(e.row)) {
        note_->setText(LoadText(msg::kStartPlayerFailed));
    }
}

PlayerCommand PlayerCommandFor(const QString& program, const capture::AlarmRow& row) {
    PlayerCommand command{program, {}};
    for (const std::string& argument : capture::PlayerArguments(row)) {
        command.arguments << Q(argument);
    }
    return command;
}

bool StartPlayerDetached(const PlayerCommand& command) {
    return QProcess::startDetached(command.program, command.arguments);
}

bool LaunchPlayer(const capture::AlarmRow& row, const StartPlayer& start) {
    if (!start) {
        return false;
    }
    // The player program is looked up from this program's executable directory.
    return start(PlayerCommandFor(Q(capture::PlayerProgram(platform::ExecutableDirectory())), row));
}

void ShowAlarmList(QWidget* parent, const StartPlayer& start) {
    // start is captured by reference. It outlives the dialog, because exec() returns before this
    // function does.
    AlarmListDialog dialog(
        capture::AlarmLogPath(),
        [&start](const capture::AlarmRow& row) { return LaunchPlayer(row, start); }, parent);
    dialog.exec();
}

}  // namespace travik::dialogs
