/*
 * Sheet page showing the recorder's firmware version and MAC address, a firmware file field with a
 * file picker, an upgrade button that cancels while an upload runs, a progress bar, and the turbo
 * step list. `Load` fills the fields from `LoadToolBoxPage` and the remote's current step. An
 * upload sets `uploading_`, is started through `runner_`, and reports from its own thread by
 * queued calls to the window thread that are guarded by a `QPointer`. `uploading_` is what makes
 * late reports after a cancel be ignored. `Save` adds no edits: the path and the turbo step are
 * stored as soon as they change.
 */
#include "dialogs/config/toolbox_page.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "config/config_sheet.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "protocol/config_transfer.h"
#include "remote/key_dispatch.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

namespace {

// "Upgrade_Firmware" is one word in the table so that the button's two
// captions split at white space; it reads better with a blank.
QString Caption(bool uploading) {
    // Table text for the upgrade button in its idle or uploading state, with underscores turned
    // into blanks.
    return QString::fromStdString(cfg::UpgradeButtonCaption(uploading)).replace('_', ' ');
}

}  // namespace

ToolBoxPropertyPage::ToolBoxPropertyPage(remote::RemoteControl* remote, QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::ToolBox, parent), remote_(remote) {
    QGridLayout* grid = MakeGrid(this);
    AddLabel(grid, Text(msg::sheet::kFirmwareVersion), 0);
    // Shows "Unknown" until `Load` puts the recorder's version in place.
    version_ = new QLabel(QStringLiteral("Unknown"), this);
    version_->setObjectName(QStringLiteral("version"));
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(version_, 0, 1, 1, 2);

    AddLabel(grid, Text(msg::sheet::kFirmwareFile), 1);
    // The path field shares row 1 with the Find button in column 2.
    path_ = MakeEdit(this, "firmwarePath");
    grid->addWidget(path_, 1, 1);
    auto* find = MakeButton(this, Text(msg::sheet::kFind), "find");
    grid->addWidget(find, 1, 2);
    connect(find, &QPushButton::clicked, this, [this] { OnFind(); });

    upgrade_ = MakeButton(this, Caption(false), "upgrade");
    // Tooltip from another table text, with underscores turned into blanks like the caption.
    upgrade_->setToolTip(Text(msg::kUpgradeWords).replace('_', ' '));
    upgrade_->setMinimumWidth(130);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // The bar holds a percentage, 0 to 100. `OnProgress` sets it directly from the upload's
    // reports.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    auto* upgradeRow = new QHBoxLayout;
    upgradeRow->setSpacing(8);
    upgradeRow->addWidget(upgrade_);
    // Stretch factor 1 lets the bar take the row's remaining width beside the upgrade button.
    upgradeRow->addWidget(progress_, 1);
    grid->addLayout(upgradeRow, 2, 1, 1, 2);
    connect(upgrade_, &QPushButton::clicked, this, [this] { OnUpgradeButton(); });

    AddLabel(grid, Text(msg::sheet::kTurboStep), 3);
    turbo_ = new QComboBox(this);
    turbo_->setObjectName(QStringLiteral("turboStep"));
    // Item i shows `TurboStepAt(i)`, so a combo index is a step position and `TurboStepPosition`
    // maps back to it.
    for (int position = 0; position < cfg::kTurboStepCount; ++position) {
        turbo_->addItem(QString::number(cfg::TurboStepAt(position)));
    }
    // Without a remote the list stays disabled, and both `Load` and the change handler leave it
    // alone.
    turbo_->setEnabled(remote_ != nullptr);
    grid->addWidget(turbo_, 3, 1, Qt::AlignLeft);
    // Each change is sent to the remote at once, not through `Save`. Index -1 (no selection) is
    // skipped. The index `Load` sets may emit this too, sending the remote's own step back to it.
    connect(turbo_, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (remote_ != nullptr && position >= 0) {
            remote_->SetTurboStep(static_cast<std::uint8_t>(cfg::TurboStepAt(position)));
        }
    });

    AddLabel(grid, Text(msg::sheet::kMacAddress), 4);
    mac_ = new QLabel(this);
    mac_->setObjectName(QStringLiteral("mac"));
    mac_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(mac_, 4, 1, 1, 2);

    // Column 1 takes the spare width, and empty row 5 takes the spare height so the rows stay at
    // the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
}

// The cancel goes through `runner_` and captures nothing of the page, so it can run after the page
// is gone.
ToolBoxPropertyPage::~ToolBoxPropertyPage() {
    // The sheet closing ends an upload nobody watches any more.
    if (uploading_) {
        Cancel();
    }
}

// Runs when the page is opened. The turbo list is set only when a remote exists.
void ToolBoxPropertyPage::Load() {
    const cfg::ToolBoxInfo info = cfg::LoadToolBoxPage();
    version_->setText(QString::fromStdString(info.firmwareVersion));
    mac_->setText(QString::fromStdString(info.macAddress));
    path_->setText(QString::fromStdString(info.firmwarePath));
    if (remote_ != nullptr) {
        turbo_->setCurrentIndex(cfg::TurboStepPosition(remote_->turboStep()));
    }
}

void ToolBoxPropertyPage::OnFind() {
    // The file dialog opens in the folder of the current path, or in its own default when the
    // field is empty.
    const QString start = path_->text().isEmpty() ? QString() : QFileInfo(path_->text()).path();
    const QString file = QFileDialog::getOpenFileName(this, Text(msg::sheet::kFirmwareFile), start,
                                                      Text(msg::sheet::kFirmwareFilter));
    // An empty result means the picker was dismissed; the field and the stored path stay as they
    // were.
    if (file.isEmpty()) {
        return;
    }
    path_->setText(file);
    // The chosen path is stored right away, not through `Save`.
    cfg::StoreFirmwarePath(file.toStdString());
}

void ToolBoxPropertyPage::OnUpgradeButton() {
    // While uploading, the button cancels. `ShowIdle` resets the page at once, so a later finished
    // report finds `uploading_` false and is dropped.
    if (uploading_) {
        Cancel();
        ShowIdle();
        return;
    }
    const std::string path = path_->text().toStdString();
    // Stores the path typed into the field by hand too, before the upload starts.
    cfg::StoreFirmwarePath(path);
    // The upload reports on its own thread: each report goes to the window
    // thread, and is dropped when the page is gone.
    QPointer<ToolBoxPropertyPage> page(this);
    protocol::FirmwareCallbacks callbacks;
    // Each report is posted to `qApp` as a queued call that runs on the window thread, and the
    // `QPointer` check drops it once the page is deleted.
    callbacks.progress = [page](int percent) {
        QMetaObject::invokeMethod(
            qApp,
            [page, percent] {
                if (page)
                    page->OnProgress(percent);
            },
            Qt::QueuedConnection);
    };
    callbacks.finished = [page](bool ok) {
        QMetaObject::invokeMethod(
            qApp,
            [page, ok] {
                if (page)
                    page->OnFinished(ok);
            },
            Qt::QueuedConnection);
    };
    // Clears the bar left at 100 by an earlier upload.
    progress_->setValue(0);
    // The button offers the cancel at once; the start reads the whole file,
    // so it runs away from the window thread. A cancel clicked meanwhile
    // runs after it, in order.
    uploading_ = true;
    // The button shows its cancel caption from here on, although the start has not yet run.
    upgrade_->setText(Caption(true));
    // The work takes the path and the callbacks by move and returns whether the upload started.
    // The completion resets the page only when nothing started; otherwise the page stays in the
    // uploading state until `OnFinished`.
    remote::RunCommand(
        runner_,
        [path, callbacks = std::move(callbacks)]() mutable {
            return protocol::StartFirmwareUpgrade(path, std::move(callbacks));
        },
        [page](bool started) {
            // The file checks (4047, 4057, 4028, 4078) have shown their
            // message when nothing started.
            if (page && !started) {
                page->ShowIdle();
            }
        });
}

// Fire and forget: the completion is empty and the page's state is not touched. Callers reset it
// themselves when they need to.
void ToolBoxPropertyPage::Cancel() {
    remote::RunCommand(runner_,
                       [] {
                           protocol::CancelFirmwareUpgrade();
                           return true;
                       },
                       {});
}

// Reports that arrive after a cancel are dropped.
void ToolBoxPropertyPage::OnProgress(int percent) {
    if (uploading_) {
        progress_->setValue(percent);
    }
}

// On success the bar shows 100, and `uploading_` is cleared before `upgradeDone_` runs, so the
// sheet closing does not make the destructor cancel a finished upload. On failure the bar drops
// back to 0 and the sheet stays open.
void ToolBoxPropertyPage::OnFinished(bool ok) {
    if (!uploading_) {
        return;  // cancelled meanwhile
    }
    if (ok) {
        progress_->setValue(100);
    }
    uploading_ = false;
    upgrade_->setText(Caption(false));
    if (!ok) {
        progress_->setValue(0);
        return;
    }
    if (upgradeDone_) {
        upgradeDone_();
    }
}

// Puts the button and the bar back in their idle state and clears `uploading_`.
void ToolBoxPropertyPage::ShowIdle() {
    uploading_ = false;
    upgrade_->setText(Caption(false));
    progress_->setValue(0);
}

}  // namespace travik::dialogs::config
