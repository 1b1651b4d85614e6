/*
 * Builds the File Path page as three rows: a read-only path field and a Modify button each for the
 * record, snapshot and audio paths. Load fills the fields from LoadFilePaths. Modify asks the
 * folder chooser, stores the choice through StoreChosenFolder and shows the text that call
 * returns. Save adds nothing to the edits.
 */
#include "dialogs/config/file_path_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "dialogs/folder_browser_dialog.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

namespace {

// The PathKind value is used directly as the slot in paths_, which has three entries.
std::size_t Index(cfg::PathKind kind) {
    return static_cast<std::size_t>(kind);
}

}  // namespace

RecordPage::RecordPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::FilePath, parent), choose_(&BrowseForFolder) {
    QGridLayout* grid = MakeGrid(this);
    const struct {
        cfg::PathKind kind;
        std::uint32_t label;
        const char* name;
    } rows[] = {
        {cfg::PathKind::Record, msg::sheet::kRecordPath, "record"},
        {cfg::PathKind::Snapshot, msg::sheet::kSnapshotPath, "snapshot"},
        {cfg::PathKind::Audio, msg::sheet::kAudioPath, "audio"},
    };
    int row = 0;
    for (const auto& r : rows) {
        AddLabel(grid, Text(r.label), row);
        QLineEdit* path = MakeEdit(this, r.name);
        // Read-only, so a path changes only through Modify.
        path->setReadOnly(true);
        paths_[Index(r.kind)] = path;
        grid->addWidget(path, row, 1);
        auto* modify =
            MakeButton(this, Text(msg::sheet::kModify), (std::string(r.name) + "Modify").c_str());
        // The kind is copied out because rows is local to the constructor and is gone by the time
        // a click runs the lambda.
        const cfg::PathKind kind = r.kind;
        connect(modify, &QPushButton::clicked, this, [this, kind] { OnModify(kind); });
        grid->addWidget(modify, row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void RecordPage::Load() {
    const cfg::FilePaths p = cfg::LoadFilePaths();
    for (const auto& [kind, text] : {std::pair{cfg::PathKind::Record, p.record},
                                     std::pair{cfg::PathKind::Snapshot, p.snapshot},
                                     std::pair{cfg::PathKind::Audio, p.audio}}) {
        QLineEdit* path = paths_[Index(kind)];
        path->setText(QString::fromStdString(text));
        path->setToolTip(path->text());
        // The tooltip holds the whole path, and cursor position 0 shows the start of a path too
        // long for the field.
        path->setCursorPosition(0);
    }
}

void RecordPage::OnModify(cfg::PathKind kind) {
    QLineEdit* path = paths_[Index(kind)];
    std::string start = path->text().toStdString();
    if (kind == cfg::PathKind::Audio) {
        // The audio entry is a file, so the browser starts in its folder: "/a/b/alarm.wav" starts
        // at "/a/b".
        start = std::filesystem::path(start).parent_path().string();  // the sound file's folder
    }
    const auto folder = choose_(this, start);
    if (!folder) {
        return;
    }
    // Shows what StoreChosenFolder returns, not the raw choice, so the field matches what was
    // stored.
    path->setText(QString::fromStdString(cfg::StoreChosenFolder(kind, *folder)));
    path->setToolTip(path->text());
    path->setCursorPosition(0);
}

}  // namespace travik::dialogs::config
